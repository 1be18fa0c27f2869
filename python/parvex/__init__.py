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

from . import _parvex, errors, image, sim
from ._parvex import Adapter, Eeprom, Epp, I2c, Mem, library_path
from .errors import Error, Interrupted, LibraryNotFound, Nak, NotPlugged, VerifyError

__version__: str = _parvex.__version__

__all__ = [
    "Adapter", "I2c", "Mem", "Epp", "Eeprom", "library_path", "image", "sim",
    "Error", "LibraryNotFound", "NotPlugged", "Nak", "VerifyError", "Interrupted",
    "__version__",
]

# Plug callbacks run on the library's thread: they stop before Python finalizes.
_atexit.register(_parvex._shut_down)
