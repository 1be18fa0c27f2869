# SPDX-License-Identifier: MIT
# Ctrl+C during a long read, as a user presses it: SIGINT reaches a script while the
# library's call runs without the GIL; the read stops at the next chunk and says how far
# it got, and the script goes on.
import signal
import subprocess
import sys
import textwrap

SCRIPT = textwrap.dedent("""
    import sys
    import parvex
    with parvex.Adapter() as a:
        chip = a.eeprom("24C4096")
        def progress(done, total):
            if done == 0:
                print("started", flush=True)
        try:
            chip.read(progress=progress)
        except parvex.Interrupted as e:
            print(e.phase, e.done, e.total, flush=True)
            print(e, flush=True)
            # The adapter still works after the stop.
            print(chip.read(0, 2).hex(), flush=True)
""")


def test_ctrl_c_stops_a_long_read_between_chunks(simulated_adapter):
    simulated_adapter.fit("24C4096")
    # 47 s of wire time: a read that ignored Ctrl+C would be plain to see.
    simulated_adapter.timing(100_000)
    child = subprocess.Popen([sys.executable, "-c", SCRIPT], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True)
    try:
        assert child.stdout.readline() == "started\n"
        child.send_signal(signal.SIGINT)
        out, err = child.communicate(timeout=120)
    finally:
        child.kill()
        child.wait()
    assert child.returncode == 0, err
    progress, message, first = out.splitlines()
    words = progress.split()
    assert words[0] == "read" and words[2] == "524288"
    assert 0 <= int(words[1]) < 524288 and int(words[1]) % 16384 == 0
    assert message == f"read stopped by Ctrl+C after {words[1]} of 524288 bytes"
    assert first == "ffff"
