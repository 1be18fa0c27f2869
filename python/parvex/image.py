# SPDX-License-Identifier: MIT
"""Chip images in files: raw binary, Intel HEX and Motorola S-records, the format told by
the file's extension as parvex-cli tells it (.hex/.ihex Intel HEX; .srec, .s19, .s28,
.s37, .mot, .s S-records; anything else binary), or named by ``format``.

    image = chip.read()
    parvex.image.save("chip.hex", image)
    chip.write(parvex.image.load("chip.hex"))

Files are written whole or not at all (a temporary beside the file, renamed over it),
keeping an existing file's mode. A malformed file raises parvex.Error naming the line.
"""

from __future__ import annotations

import os

from . import _parvex
from .errors import Error

__all__ = ["load", "load_segments", "save"]


def load_segments(path: str | os.PathLike[str], *,
                  format: str | None = None) -> list[tuple[int, bytes]]:
    """The runs of bytes the file holds, by address: [(address, bytes), ...], sorted.
    A binary file is one run at address 0."""
    return _parvex._image_load(os.fspath(path), format)

def load(path: str | os.PathLike[str], *, format: str | None = None, fill: int = 0xFF,
         size: int | None = None) -> bytes:
    """The image as the chip would hold it from address 0: the file's bytes at their
    addresses, anything between or before them ``fill`` (FFH, as an erased chip reads).
    With ``size``, bytes past it raise parvex.Error and the image is filled up to it."""
    if not 0 <= fill <= 0xFF:
        raise ValueError("fill is one byte, 0 ... 0xFF")
    segments = load_segments(path, format=format)
    end = segments[-1][0] + len(segments[-1][1]) if segments else 0
    if size is not None:
        if end > size:
            raise Error(f"{os.fspath(path)}: data up to {end:X}H, past the end at {size:X}H")
        end = size
    image = bytearray([fill]) * end
    for address, data in segments:
        image[address:address + len(data)] = data
    return bytes(image)

def save(path: str | os.PathLike[str], data: bytes | bytearray | memoryview, *,
         start: int = 0, format: str | None = None) -> None:
    """Writes ``data`` (from chip address ``start``) to ``path``."""
    if start < 0:
        raise ValueError("start must not be negative")
    _parvex._image_save(os.fspath(path), data, start, format)
