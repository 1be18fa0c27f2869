#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# The Python module against its yardsticks, on the simulated adapter in a private state
# folder: a whole 24C4096 read at 400 kHz beside the bus time (nine clocks a byte), and
# one i2c.transfer of a few bytes with wire timing off beside the same library call made
# from C++ in a loop (parvex_stream_calls, beside the library in the build's bin folder).
# Figures only: nothing passes or fails on them.
#
#   PYTHONPATH=build/python python3 bench/python/parvex_bench.py [RUNS]
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import parvex
from parvex import sim

RUNS = int(sys.argv[1]) if len(sys.argv) > 1 else 3
CALLS = 20000


def whole_chip_read(a):
    sim.fit("24C4096")
    sim.timing(400_000)
    bus = 524288 * 9 / 400_000
    times = []
    for _ in range(RUNS):
        chip = a.eeprom("24C4096")
        start = time.perf_counter()
        image = chip.read()
        times.append(time.perf_counter() - start)
        assert len(image) == 524288
    sim.timing(None)
    fastest, median = min(times), statistics.median(times)
    print(f"24C4096 read at 400 kHz: bus {bus:.3f} s, fastest {fastest:.3f} s, "
          f"median {median:.3f} s, ratio {fastest / bus:.3f} / {median / bus:.3f} "
          f"(target <= 1.02), {RUNS} runs")


def library_call_seconds(count):
    """Seconds one library stream call takes, made from C++ in another process."""
    program = Path(parvex.library_path()).resolve().parent / "parvex_stream_calls"
    done = subprocess.run([str(program), str(count)], capture_output=True, text=True,
                          check=True)
    return float(done.stdout)


def transfer_overhead(a):
    sim.fit("24C02")
    write = b"\x00"
    for _ in range(500):  # the chip image read once, caches warm
        a.i2c.transfer(0x50, write=write, read=4)
    rounds = []
    for _ in range(5):
        start = time.perf_counter()
        for _ in range(CALLS):
            a.i2c.transfer(0x50, write=write, read=4)
        python = (time.perf_counter() - start) / CALLS
        library = library_call_seconds(CALLS)
        rounds.append((python, library))
    # The round with the least noise: the smallest Python time, and its own library time.
    python, library = min(rounds)
    print(f"i2c.transfer, 1 byte written and 4 read, timing off: {python * 1e6:.2f} us a "
          f"call from Python, {library * 1e6:.2f} us the library call alone, "
          f"{(python - library) * 1e6:.2f} us above it (target <= 5 us); "
          f"median of the differences {statistics.median(p - l for p, l in rounds) * 1e6:.2f} us")


def main():
    with tempfile.TemporaryDirectory() as folder:
        os.environ["CORVANEX_SIM_STATE_DIR"] = os.path.join(folder, "state")
        sim.reset()
        print(f"Machine: {os.cpu_count()} cores, load average "
              f"{' '.join(f'{x:.2f}' for x in os.getloadavg())}; Python {sys.version.split()[0]}")
        with parvex.Adapter() as a:
            transfer_overhead(a)
            whole_chip_read(a)


if __name__ == "__main__":
    main()
