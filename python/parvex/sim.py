# SPDX-License-Identifier: MIT
"""The simulated adapter, driven from Python: plug it in and out, fit a chip, load and
save the chip's image, inject faults and read the wire trace.

Every call runs the simulator's own control command, ``corvanex-sim``, so a script
changes the state exactly as that command does, with the same number rules and the same
state folder: the one named by ``state_dir``, else by $CORVANEX_SIM_STATE_DIR, else the
default one (see ``corvanex-sim --help``). Programs using the library, this one
included, see each change at once.

    from parvex import sim
    sim.fit("24C256")
    sim.load(bytes(range(256)) * 128)
    sim.nak_address(0x50)          # the chip does not answer
    sim.clear_faults()
    sim.devices(2)                 # a second adapter for parvex.Adapter(1) ...
    sim.Simulator(device=1).fit("24C02")   # ... with a chip of its own

The command is looked for in $CORVANEX_SIM, beside the loaded adapter library, in the
bin folder of the prefix the library is installed under, and on PATH.
"""

# Why the command and not a binding of the simulator's code: the command is the one
# place where the state folder rules, the parsing of every setting and the messages
# live; calling it keeps this module in step with it by construction, works with the
# installed command as with the build tree's, and costs a few milliseconds a call,
# which a test's set-up does not notice. Transfers still go through the library.

from __future__ import annotations

import json
import os
import re
import shutil
import subprocess
import tempfile
from pathlib import Path
from dataclasses import dataclass, field
from typing import Any

from . import _parvex
from .errors import Error

__all__ = ["Simulator", "find_command", "status", "plug", "unplug", "fit", "load", "save",
           "reset", "switches", "timing", "write_cycle", "write_protect", "fail_transfers",
           "fail_open", "short_count", "nak_address", "nak_byte", "clear_faults", "trace",
           "trace_show", "trace_vcd", "devices", "eeprom_types", "TraceEntry"]

# The chips the simulator can fit, by their type numbers 0 ... 12: the engine's table.
eeprom_types: tuple[str, ...] = _parvex.eeprom_types

_COMMAND = "corvanex-sim"


@dataclass
class TraceEntry:
    """One recorded transaction: its number, its bus ("I2C", "EPP data", "MEM 0", ...),
    when it happened, and its lines as the decoder lists them ("A0  address 50H, write
    ACK", ...)."""

    number: int
    bus: str
    time: str
    lines: list[str] = field(default_factory=list)

    def __str__(self) -> str:
        return "\n".join([f"#{self.number}  {self.bus}  {self.time}"] +
                         ["    " + line for line in self.lines])


_HEADER = re.compile(r"#(\d+)\s{2}(.+?)\s{2}(\S+ \S+)$")


def _parse_trace(text: str) -> list[TraceEntry]:
    entries: list[TraceEntry] = []
    for line in text.splitlines():
        header = _HEADER.match(line)
        if header:
            entries.append(TraceEntry(int(header[1]), header[2], header[3]))
        elif line.strip() and entries:
            entries[-1].lines.append(line.strip())
    return entries


def find_command() -> str:
    """The path of ``corvanex-sim``; raises parvex.Error when there is none."""
    named = os.environ.get("CORVANEX_SIM")
    if named:
        if os.access(named, os.X_OK):
            return named
        raise Error(f"CORVANEX_SIM names {named}, which is not a program")
    candidates = []
    try:
        from . import _parvex
        library = _parvex.library_path()
    except ImportError:
        library = ""
    if library:
        folder = Path(library).resolve().parent
        candidates.append(folder / _COMMAND)  # the build tree: build/bin
        candidates.append(folder.parents[2] / "bin" / _COMMAND
                          if len(folder.parents) > 2 else folder / _COMMAND)
    for candidate in candidates:
        if os.access(candidate, os.X_OK):
            return str(candidate)
    found = shutil.which(_COMMAND)
    if found:
        return found
    raise Error(f"{_COMMAND} not found: install parvex, or name it in $CORVANEX_SIM")


def _number(value: int, what: str) -> str:
    if isinstance(value, bool) or not isinstance(value, int):
        raise TypeError(f"{what} must be an int, not {type(value).__name__}")
    if value < 0:
        raise ValueError(f"{what} must not be negative")
    return str(value)


class Simulator:
    """The simulated adapter of one state folder.

    Simulator() follows $CORVANEX_SIM_STATE_DIR (or the default folder) as it is at each
    call, as the library does; Simulator(state_dir) keeps to that folder. ``device``
    is the adapter's index, as parvex.Adapter(index) takes it: 0, or another one the
    count of adapters includes (devices())."""

    def __init__(self, state_dir: str | os.PathLike[str] | None = None,
                 command: str | None = None, device: int = 0):
        self.state_dir = Path(state_dir) if state_dir is not None else None
        self._command = command
        _number(device, "the device index")
        self.device = device

    def adapter(self, device: int) -> Simulator:
        """The Simulator of adapter ``device`` in the same state folder."""
        return Simulator(self.state_dir, self._command, device)

    def run(self, *words: str) -> str:
        """Runs ``corvanex-sim WORDS...`` on this folder and returns what it printed."""
        command = self._command or find_command()
        argv = [command]
        if self.state_dir is not None:
            argv += ["--state-dir", str(self.state_dir)]
        if self.device:
            argv += ["--device", f"{self.device:X}H"]
        argv += list(words)
        done = subprocess.run(argv, stdin=subprocess.DEVNULL, capture_output=True,
                              text=True, check=False)
        if done.returncode != 0:
            message = done.stderr.strip() or f"exit status {done.returncode}"
            raise Error(f"corvanex-sim {' '.join(words)}: {message}")
        return done.stdout

    def status(self) -> dict[str, Any]:
        """The whole state as a dict (``corvanex-sim status --json``)."""
        return json.loads(self.run("status", "--json"))

    def reset(self) -> None:
        """Starts over: plugged in, an erased 24C02, no faults, timing off; adapter 0's
        reset also takes the other adapters away."""
        self.run("reset")

    def devices(self, count: int | None = None) -> int:
        """How many adapters are plugged into the PC (1 ... 16); with ``count``, sets it
        first. Adapters added come in plugged, those taken away are pulled out."""
        if count is not None:
            if isinstance(count, bool) or not isinstance(count, int):
                raise TypeError(f"the count must be an int, not {type(count).__name__}")
            if not 1 <= count <= 16:
                raise ValueError("the count of adapters is 1 ... 16")
            self.run("devices", f"{count:X}H")
        return int(self.status()["devices"])

    def plug(self) -> None:
        """Plugs the adapter in; programs get an attach event."""
        self.run("plug")

    def unplug(self) -> None:
        """Pulls the adapter out, ending every open connection; programs get a removal."""
        self.run("unplug")

    def fit(self, chip: str | int) -> None:
        """Fits an erased chip: "24C01" ... "24C4096", or its type number 0 ... 12."""
        self.run("chip", str(chip))

    def load(self, image: bytes | bytearray | memoryview | str | os.PathLike[str]) -> None:
        """Fills the chip: from bytes (exactly the chip's size), or from an image file
        (binary, Intel HEX or S-record by its extension; bytes it leaves out read FFH)."""
        if isinstance(image, (str, os.PathLike)):
            from . import image as images
            size = self.status()["chip"]["capacity"]
            data = images.load(image, size=size)
            if len(data) > size:
                raise Error(f"{os.fspath(image)} holds {len(data)} bytes, more than the "
                            f"chip's {size}")
        else:
            data = bytes(memoryview(image).cast("B"))
        with tempfile.TemporaryDirectory(prefix="parvex-sim-") as folder:
            path = Path(folder) / "chip.bin"
            path.write_bytes(data)
            self.run("load", str(path))

    def save(self, path: str | os.PathLike[str] | None = None) -> bytes:
        """The chip's whole contents; also written to ``path`` when given (the format by
        its extension: binary, Intel HEX or S-record)."""
        with tempfile.TemporaryDirectory(prefix="parvex-sim-") as folder:
            copy = Path(folder) / "chip.bin"
            self.run("save", str(copy))
            data = copy.read_bytes()
        if path is not None:
            from . import image as images
            images.save(path, data)
        return data

    def switches(self, value: int) -> None:
        """Sets the eight DIP switches read by MEM address 1 (a 0 bit is ON)."""
        if not 0 <= int(_number(value, "the switches")) <= 0xFF:
            raise ValueError("the switches are one byte, 0 ... 0xFF")
        self.run("switches", f"{value:02X}H")

    def timing(self, clock_hz: int | None) -> None:
        """Transfers take as long as on a bus of ``clock_hz`` (e.g. 400_000); None: no
        wire timing."""
        self.run("timing", "off" if clock_hz is None else _number(clock_hz, "the clock"))

    def write_cycle(self, milliseconds: float) -> None:
        """The chip's write cycle time tWR under wire timing, 0 ... 100 ms."""
        self.run("twr", repr(float(milliseconds)))

    def write_protect(self, on: bool = True) -> None:
        """The chip's WP pin: while on, data written is acknowledged but not kept."""
        self.run("wp", "on" if on else "off")

    def fail_transfers(self, count: int) -> None:
        """The next ``count`` transfers fail (0 cancels)."""
        self.run("fail-transfers", _number(count, "the count"))

    def fail_open(self) -> None:
        """The next open of the adapter fails."""
        self.run("fail-open")

    def short_count(self, count: int) -> None:
        """The next EPP or MEM transfer moves at most ``count`` bytes."""
        self.run("short-count", _number(count, "the count"))

    def nak_address(self, address: int | None) -> None:
        """Nobody acknowledges the 7-bit ``address`` (a missing chip); None ends it."""
        if address is None:
            self.run("nak", "off")
        elif not 0 <= int(_number(address, "the address")) <= 0x7F:
            raise ValueError("an I2C address is 7 bits, 0 ... 0x7F")
        else:
            self.run("nak", f"{address:02X}H")

    def nak_byte(self, n: int | None) -> None:
        """The ``n``-th byte (1 is the device address) of the next write is refused;
        None cancels."""
        self.run("nak-byte", "off" if n is None else _number(n, "the byte number"))

    def clear_faults(self) -> None:
        """Cancels every pending fault."""
        self.run("clear-faults")

    def trace(self, on: bool = True) -> None:
        """Records the wire (on starts a new trace; off keeps it for reading)."""
        self.run("trace", "on" if on else "off")

    def trace_show(self, count: int | None = None) -> list[TraceEntry]:
        """The last ``count`` recorded transactions (all by default), oldest first, each
        as a decoder lists it: start, bytes with ACK/NAK, repeated start, stop."""
        words = ["trace", "show"] + ([] if count is None else [_number(count, "the count")])
        return _parse_trace(self.run(*words))

    def trace_vcd(self, path: str | os.PathLike[str]) -> None:
        """Writes the recorded I2C traffic to ``path`` as a Value Change Dump."""
        self.run("trace", "vcd", os.fspath(path))


# The module's functions act on the folder the library uses at the moment of the call.
_default = Simulator()
status = _default.status
reset = _default.reset
plug = _default.plug
unplug = _default.unplug
fit = _default.fit
load = _default.load
save = _default.save
switches = _default.switches
timing = _default.timing
write_cycle = _default.write_cycle
write_protect = _default.write_protect
fail_transfers = _default.fail_transfers
fail_open = _default.fail_open
short_count = _default.short_count
nak_address = _default.nak_address
nak_byte = _default.nak_byte
clear_faults = _default.clear_faults
trace = _default.trace
trace_show = _default.trace_show
trace_vcd = _default.trace_vcd
devices = _default.devices
