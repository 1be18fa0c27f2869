# SPDX-License-Identifier: MIT
# The package itself: its version, where it finds the library, and a library it cannot load.
import ast
import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

import parvex


def test_version_and_library(simulated_adapter):
    assert parvex.__version__.count(".") == 2
    assert Path(parvex.library_path()).name == "libCorvaneX.so"
    assert issubclass(parvex.Nak, parvex.Error) and issubclass(parvex.Interrupted,
                                                                KeyboardInterrupt)


def test_a_library_that_cannot_be_loaded(tmp_path):
    # The package copied where the library is not beside it: the RUNPATH leads nowhere.
    copy = tmp_path / "site" / "parvex"
    shutil.copytree(Path(parvex.__file__).parent, copy)
    env = {k: v for k, v in os.environ.items() if k != "LD_LIBRARY_PATH"}
    env["PYTHONPATH"] = str(copy.parent)
    script = ("import parvex\n"
              "try:\n    parvex.Adapter()\n"
              "except parvex.LibraryNotFound as e:\n    print('LibraryNotFound:', e)\n")
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                          env=env, timeout=60)
    assert done.returncode == 0, done.stderr
    assert done.stdout.startswith("LibraryNotFound: cannot load the adapter library "
                                  "libCorvaneX.so")


def test_a_second_adapter_that_is_not_there(simulated_adapter):
    # The simulated adapter is one adapter: index 1 cannot be opened.
    with pytest.raises(parvex.NotPlugged, match="adapter 1 is not plugged in"):
        parvex.Adapter(1)


@pytest.mark.parametrize("mode", [0o755, 0o750, 0o701])
def test_a_state_folder_open_to_others_is_named_with_its_fix(simulated_adapter, mode):
    # A plain mkdir makes 0755: the library refuses it, and the exception says why and how.
    folder = os.environ["CORVANEX_SIM_STATE_DIR"]
    os.chmod(folder, mode)
    with pytest.raises(parvex.NotPlugged) as caught:
        parvex.Adapter()
    message = str(caught.value)
    assert "adapter 0 cannot be opened" in message
    assert f"{folder} is open to other users (mode 0{mode:o})" in message
    assert f'run "chmod 700 {folder}"' in message
    os.chmod(folder, 0o700)
    with parvex.Adapter() as adapter:  # mended, it opens
        assert adapter.i2c.transfer(0x50, write=b"\x00", read=1) == b"\xFF"


def stub_classes():
    stubs = ast.parse((Path(parvex.__file__).parent / "_parvex.pyi").read_text())
    return {node.name: node for node in stubs.body if isinstance(node, ast.ClassDef)}


def test_the_stubs_name_what_the_module_has():
    for name, node in stub_classes().items():
        for item in node.body:
            if isinstance(item, ast.FunctionDef):
                assert hasattr(getattr(parvex, name), item.name), f"{name}.{item.name}"


@pytest.mark.parametrize("method", ["read", "write"])
def test_a_mem_address_in_a_variable_type_checks(method):
    # LED_PORT = 0; a.mem.write(LED_PORT, ...): a plain int, not Literal[0, 1].
    (function,) = [f for f in stub_classes()["Mem"].body
                   if isinstance(f, ast.FunctionDef) and f.name == method]
    assert ast.unparse(function.args.args[1].annotation) == "int"


def test_the_module_ships_no_benchmark_hook():
    # The private names are those the package itself calls (parvex.testing's clean-up,
    # the exit hook, the image files); the benchmark's yardstick is a program of its own.
    private = {n for n in dir(parvex._parvex) if n.startswith("_") and not n.startswith("__")}
    assert private == {"_close_all", "_shut_down", "_image_load", "_image_save"}


@pytest.mark.parametrize("function", [
    parvex.I2c.write, parvex.I2c.transfer, parvex.Mem.write, parvex.Epp.write,
    parvex.Eeprom.write, parvex.Eeprom.verify, parvex.Eeprom.erase, parvex.I2c.write_to,
])
def test_help_names_the_types_of_data(function):
    signature = function.__doc__.splitlines()[0]
    assert "handle" not in signature and "bytes-like" in signature
