# SPDX-License-Identifier: MIT
"""The exceptions of parvex: every failure of the adapter, the library or a chip is one
of these, with a message that names what failed and where.

They are OSErrors, as the failures of smbus2 and pyftdi are, so code that catches
OSError catches them; ``errno`` says what kind of failure it was, as i2c-dev says it
(ENXIO: no acknowledge of the device address, EREMOTEIO: a later byte refused, ENODEV:
no adapter, EIO: the library or the chip failed), and ``str()`` is the message alone.
They pickle whole, so they reach the parent of a worker process with their attributes."""

from __future__ import annotations

import errno as _errno

__all__ = ["Error", "LibraryNotFound", "NotPlugged", "Nak", "VerifyError", "Interrupted"]

class Error(OSError):
    """A transfer, the adapter library or the simulated adapter failed."""

    _errno = _errno.EIO

    def __init__(self, message: str, code: int | None = None):
        super().__init__(self._errno if code is None else code, message)

    def __str__(self) -> str:
        return str(self.strerror)

    def __reduce__(self) -> tuple[object, ...]:
        return type(self), self._arguments(), self.__dict__

    def _arguments(self) -> tuple[object, ...]:
        return (self.strerror, self.errno)

class LibraryNotFound(Error):
    """The adapter library (libCorvaneX.so) cannot be loaded, or lacks an operation."""

    _errno = _errno.ELIBACC

class NotPlugged(Error):
    """The adapter is not plugged in, or cannot be opened."""

    _errno = _errno.ENODEV

class Nak(Error):
    """A byte on the I2C bus was not acknowledged.

    ``address`` is the 7-bit device address; ``byte_index`` is 0 when the device
    address itself was refused (no such device, errno ENXIO) and None when a later byte
    was (errno EREMOTEIO)."""

    def __init__(self, message: str, address: int, byte_index: int | None):
        super().__init__(message, _errno.ENXIO if byte_index == 0 else _errno.EREMOTEIO)
        self.address = address
        self.byte_index = byte_index

    def _arguments(self) -> tuple[object, ...]:
        return (self.strerror, self.address, self.byte_index)

class VerifyError(Error):
    """The chip differs from the image: ``differences`` lists (address, expected, found)."""

    def __init__(self, message: str, differences: list[tuple[int, int, int]]):
        super().__init__(message)
        self.differences = differences

    def _arguments(self) -> tuple[object, ...]:
        return (self.strerror, self.differences)

class Interrupted(KeyboardInterrupt):
    """Ctrl+C stopped a long operation between two chunks.

    A KeyboardInterrupt, so scripts stop as they do on any Ctrl+C; ``done`` bytes of
    ``total`` were transferred in ``phase`` ("read", "write", "verify", ...)."""

    def __init__(self, message: str, done: int, total: int, phase: str):
        super().__init__(message)
        self.done = done
        self.total = total
        self.phase = phase

    def __reduce__(self) -> tuple[object, ...]:
        return type(self), (str(self), self.done, self.total, self.phase)
