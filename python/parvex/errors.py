# SPDX-License-Identifier: MIT
"""The exceptions of parvex: every failure of the adapter, the library or a chip is one
of these, with a message that names what failed and where."""

from __future__ import annotations

__all__ = ["Error", "LibraryNotFound", "NotPlugged", "Nak", "VerifyError", "Interrupted"]


class Error(Exception):
    """A transfer, the adapter library or the simulated adapter failed."""


class LibraryNotFound(Error):
    """The adapter library (libCorvaneX.so) cannot be loaded, or lacks an operation."""


class NotPlugged(Error):
    """The adapter is not plugged in, or cannot be opened."""


class Nak(Error):
    """A byte on the I2C bus was not acknowledged.

    ``address`` is the 7-bit device address; ``byte_index`` is 0 when the device
    address itself was refused (no such device) and None when a later byte was."""

    def __init__(self, message: str, address: int, byte_index: int | None):
        super().__init__(message)
        self.address = address
        self.byte_index = byte_index


class VerifyError(Error):
    """The chip differs from the image: ``differences`` lists (address, expected, found)."""

    def __init__(self, message: str, differences: list[tuple[int, int, int]]):
        super().__init__(message)
        self.differences = differences


class Interrupted(KeyboardInterrupt):
    """Ctrl+C stopped a long operation between two chunks.

    A KeyboardInterrupt, so scripts stop as they do on any Ctrl+C; ``done`` bytes of
    ``total`` were transferred in ``phase`` ("read", "write", "verify", ...)."""

    def __init__(self, message: str, done: int, total: int, phase: str):
        super().__init__(message)
        self.done = done
        self.total = total
        self.phase = phase
