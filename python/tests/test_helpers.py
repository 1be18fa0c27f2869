# SPDX-License-Identifier: MIT
# What smbus2 and pyftdi users look for: a probe and a bus scan, register reads and
# writes under their names, and the list of adapters.
import subprocess
import sys

import pytest

import parvex

CHIP = 0x50


@pytest.fixture
def adapter(simulated_adapter):
    with parvex.Adapter() as a:
        yield a


@pytest.mark.parametrize("chip, answering", [
    ("24C02", [0x50]),
    ("24C16", list(range(0x50, 0x58))),  # its eight 256-byte blocks
])
def test_scan_lists_who_answers(adapter, simulated_adapter, chip, answering):
    simulated_adapter.fit(chip)
    assert adapter.i2c.scan() == answering
    assert adapter.i2c.scan(0x51, 0x52) == [a for a in answering if 0x51 <= a <= 0x52]


def test_probe_tells_a_device_from_silence(adapter, simulated_adapter):
    assert adapter.i2c.probe(CHIP) is True
    assert adapter.i2c.probe(0x51) is False
    simulated_adapter.unplug()
    with pytest.raises(parvex.NotPlugged):
        adapter.i2c.probe(CHIP)


def test_register_helpers_read_and_write_the_chip(adapter, simulated_adapter):
    i2c = adapter.i2c
    i2c.write_byte_data(CHIP, 0x10, 0xA5)
    assert i2c.read_byte_data(CHIP, 0x10) == 0xA5
    i2c.write_i2c_block_data(CHIP, 0x20, [1, 2, 3])
    assert i2c.read_i2c_block_data(CHIP, 0x20, 3) == [1, 2, 3]
    i2c.write_to(CHIP, 0x30, b"\x04\x05")
    assert i2c.read_from(CHIP, 0x30, 2) == b"\x04\x05"
    image = simulated_adapter.save()
    assert (image[0x10], image[0x20:0x23], image[0x30:0x32]) == (0xA5, b"\1\2\3", b"\4\5")


@pytest.mark.parametrize("call, error, message", [
    (lambda i2c: i2c.read_byte_data(CHIP, 0x100), ValueError, "register must be an 8-bit"),
    (lambda i2c: i2c.write_byte_data(CHIP, 0, 256), ValueError, "value must be 0 ... 255"),
    (lambda i2c: i2c.write_i2c_block_data(CHIP, 0, [256]), ValueError, "range"),
    (lambda i2c: i2c.write_to(CHIP, 0, "text"), TypeError, "bytes-like"),
    (lambda i2c: i2c.scan(0x60, 0x50), ValueError, "first must not be above last"),
    (lambda i2c: i2c.probe(True), TypeError, "address must be an int"),
])
def test_helpers_refuse_bad_arguments(adapter, simulated_adapter, call, error, message):
    simulated_adapter.trace(True)
    with pytest.raises(error, match=message):
        call(adapter.i2c)
    assert simulated_adapter.trace_show() == []


def test_adapters_lists_those_that_open(simulated_adapter):
    assert parvex.adapters() == [0]
    simulated_adapter.devices(3)
    simulated_adapter.adapter(1).unplug()
    with parvex.Adapter(2) as held:
        assert parvex.adapters() == [0, 2]
        assert held.i2c.probe(CHIP)  # still open


def test_import_leaves_the_simulator_module_until_used():
    script = ("import sys, parvex\n"
              "print('parvex.sim' in sys.modules)\n"
              "from parvex import sim\n"
              "print('parvex.sim' in sys.modules, sim is parvex.sim)\n")
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                          timeout=60)
    assert done.returncode == 0, done.stderr
    assert done.stdout.split() == ["False", "True", "True"]
