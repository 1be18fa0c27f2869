# SPDX-License-Identifier: MIT
"""parvex: the Corvane USB adapter from Python.

    import parvex
    with parvex.Adapter() as a:
        a.i2c.write(0x50, b"\\x00\\x10")
        data = a.i2c.transfer(0x50, write=b"\\x00\\x10", read=16)
        chip = a.eeprom("24C256")
        image = chip.read()

The adapter library is loaded by name, libCorvaneX.so, as the demo programs load it, so
a script runs against the simulated adapter (parvex.sim, parvex.testing) or any library
of the same interface. Failures raise parvex.Error and its subclasses.
"""

from __future__ import annotations

import atexit as _atexit
import importlib as _importlib

from . import _parvex, errors, image
from ._parvex import Adapter, Eeprom, Epp, I2c, Mem, adapters, library_path
from .errors import Error, Interrupted, LibraryNotFound, Nak, NotPlugged, VerifyError

__version__: str = _parvex.__version__

__all__ = [
    "Adapter", "I2c", "Mem", "Epp", "Eeprom", "adapters", "library_path", "image", "sim",
    "Error", "LibraryNotFound", "NotPlugged", "Nak", "VerifyError", "Interrupted",
    "__version__",
]

def __getattr__(name: str) -> object:
    # parvex.sim, which scripts against real adapters never use, is imported at its first
    # use: it costs more to import than the rest of the package.
    if name == "sim":
        return _importlib.import_module(".sim", __name__)
    raise AttributeError(f"module {__name__!r} has no attribute {name!r}")

# Plug callbacks run on the library's thread: they stop before Python finalizes.
_atexit.register(_parvex._shut_down)
