# SPDX-License-Identifier: MIT
# docs/PYTHON.md's examples run as they stand: its Python blocks in order as one script,
# as a reader pasting them one after the other into one Python session would, against the
# simulated adapter with a 24C256 fitted; the files it shows (conftest.py, test_*.py)
# written out and run by pytest; its shell blocks by the README's own runner.
import os
import re
import subprocess
import sys
from pathlib import Path

import parvex

SOURCE = Path(__file__).resolve().parents[2]
DOCS = SOURCE / "docs" / "PYTHON.md"
PACKAGE_ROOT = Path(parvex.__file__).resolve().parents[1]


def python_blocks():
    """(file name or None, code) of every ```python block, in order."""
    blocks = re.findall(r"^```python\n(.*?)^```", DOCS.read_text(encoding="utf-8"), re.S | re.M)
    named = []
    for code in blocks:
        name = re.match(r"# (\w+\.py)\n", code)
        named.append((name[1] if name else None, code))
    return named


def run(argv, folder):
    env = dict(os.environ, PYTHONPATH=str(PACKAGE_ROOT))
    return subprocess.run(argv, cwd=folder, env=env, capture_output=True, text=True,
                          timeout=240)


def test_the_python_blocks_run_in_order(simulated_adapter, tmp_path):
    simulated_adapter.fit("24C256")
    blocks = python_blocks()
    script = "\n".join(code for name, code in blocks if name is None)
    assert script.count("\n") > 50, "too few Python blocks found in docs/PYTHON.md"
    done = run([sys.executable, "-c", script], tmp_path)
    assert done.returncode == 0, done.stderr
    assert done.stderr == ""
    assert done.stdout.startswith("[0]\n[80]\n")
    files = [name for name, _ in blocks if name]
    assert "conftest.py" in files and any(f.startswith("test_") for f in files)
    for name, code in blocks:
        if name:
            (tmp_path / name).write_text(code, encoding="utf-8")
    done = run([sys.executable, "-m", "pytest", "-q", "-p", "no:cacheprovider"], tmp_path)
    assert done.returncode == 0, done.stdout + done.stderr


def test_the_shell_blocks_run(simulated_adapter):
    build = PACKAGE_ROOT.parent
    done = subprocess.run([str(SOURCE / "tests" / "dist" / "readme-blocks.sh"), str(DOCS),
                           str(build)], capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stdout + done.stderr
    assert "every command block" in done.stdout
