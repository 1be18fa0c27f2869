# SPDX-License-Identifier: MIT
# The evaluation board's parallel port: LEDs and switches by MEM cycles, the RAM by EPP.
import pytest

import parvex


@pytest.fixture
def adapter(simulated_adapter):
    with parvex.Adapter() as a:
        yield a


def test_mem_latches_the_leds_and_reads_the_switches(adapter, simulated_adapter):
    simulated_adapter.switches(0x7E)
    adapter.mem.write(0, b"\x55")
    assert adapter.mem.read(1, 1) == b"\x7E"
    assert simulated_adapter.status()["leds"] == 0x55


def test_epp_ram_behind_its_address_register(adapter):
    adapter.epp.write_address(b"\x10")
    adapter.epp.write(bytearray(b"parvex"))
    adapter.epp.write_address(memoryview(b"\x10"))
    assert adapter.epp.read(6) == b"parvex"
    assert adapter.epp.read_address(1) == b"\x16"


def test_a_short_count_is_an_error_naming_the_count(adapter, simulated_adapter):
    simulated_adapter.short_count(1)
    with pytest.raises(parvex.Error, match="1 of 3 bytes written"):
        adapter.epp.write(b"abc")
    simulated_adapter.short_count(2)
    with pytest.raises(parvex.Error, match="2 of 4 bytes read"):
        adapter.mem.read(1, 4)


def test_failures_and_bad_addresses(adapter, simulated_adapter):
    with pytest.raises(ValueError, match="0 or 1"):
        adapter.mem.write(2, b"\x00")
    simulated_adapter.fail_transfers(1)
    with pytest.raises(parvex.Error, match="MEM write at address 0 failed"):
        adapter.mem.write(0, b"\x01")
    simulated_adapter.unplug()
    with pytest.raises(parvex.NotPlugged):
        adapter.epp.read(1)


@pytest.mark.parametrize("value, error, message", [
    ("7E", TypeError, "the switches must be an int, not str"),
    (True, TypeError, "must be an int, not bool"),
    (0x100, ValueError, "one byte"),
    (-1, ValueError, "must not be negative"),
])
def test_the_simulated_switches_refuse_what_is_not_a_byte(simulated_adapter, value, error,
                                                          message):
    with pytest.raises(error, match=message):
        simulated_adapter.switches(value)
