# SPDX-License-Identifier: MIT
# The README's example script runs as it stands against the simulated adapter.
import os
import re
import subprocess
import sys
from pathlib import Path

import parvex

README = Path(__file__).resolve().parents[2] / "README.md"


def readme_script():
    section = README.read_text(encoding="utf-8").split("## The Python module", 1)[1]
    found = re.search(r"^```python\n(.*?)^```", section, re.S | re.M)
    assert found, "no python block in the README's section on the module"
    return found[1]


def test_the_readme_example(simulated_adapter, tmp_path):
    simulated_adapter.fit("24C256")
    contents = bytes(range(256)) * 128
    simulated_adapter.load(contents)
    # Run elsewhere: the package from where this test imported it.
    env = dict(os.environ, PYTHONPATH=str(Path(parvex.__file__).resolve().parents[1]))
    done = subprocess.run([sys.executable, "-c", readme_script()], cwd=tmp_path, env=env,
                          capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    assert done.stderr == ""
    assert done.stdout.splitlines()[-1] == " 32768/32768"
    saved = parvex.image.load(tmp_path / "chip.hex")
    # The chip as it was, but for the byte the script wrote at 10H.
    assert saved == contents[:0x10] + b"\xA5" + contents[0x11:]
    assert simulated_adapter.save() == saved
    assert simulated_adapter.status()["leds"] == 0x55
