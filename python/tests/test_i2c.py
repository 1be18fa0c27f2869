# SPDX-License-Identifier: MIT
# Raw I2C transfers: the main paths, the bytes they accept and give, and each failure as
# the exception that names it.
import pytest

import parvex

CHIP = 0x50


@pytest.fixture
def adapter(simulated_adapter):
    with parvex.Adapter() as a:
        yield a


@pytest.mark.parametrize("kind", [bytes, bytearray, memoryview])
def test_write_then_random_read(adapter, simulated_adapter, kind):
    adapter.i2c.write(CHIP, kind(b"\x10\xA1\xB2\xC3"))
    assert adapter.i2c.transfer(CHIP, write=kind(b"\x10"), read=3) == b"\xA1\xB2\xC3"
    assert simulated_adapter.save()[0x10:0x13] == b"\xA1\xB2\xC3"


def test_read_goes_on_from_the_chips_address_counter(adapter, simulated_adapter):
    simulated_adapter.load(bytes(range(256)))
    adapter.i2c.transfer(CHIP, write=b"\x20", read=1)
    data = adapter.i2c.read(CHIP, 2)
    assert isinstance(data, bytes) and data == b"\x21\x22"


def test_transfers_longer_than_32_bytes_and_two_address_bytes(adapter, simulated_adapter):
    simulated_adapter.fit("24C256")
    page = bytes(range(64))
    adapter.i2c.write(CHIP, b"\x12\x40" + page)  # one whole 64-byte page at 1240H
    assert adapter.i2c.transfer(CHIP, write=b"\x12\x40", read=64) == page
    assert simulated_adapter.save()[0x1240:0x1280] == page


def test_the_wire_shows_a_repeated_start(adapter, simulated_adapter):
    simulated_adapter.trace(True)
    adapter.i2c.transfer(CHIP, write=b"\x00", read=1)
    (entry,) = simulated_adapter.trace_show()
    starts = [line for line in entry.lines if "start" in line]
    stops = [line for line in entry.lines if "stop" in line]
    assert len(starts) == 2 and len(stops) == 1


def test_a_missing_device_is_a_nak_of_its_address(adapter, simulated_adapter):
    simulated_adapter.nak_address(CHIP)
    with pytest.raises(parvex.Nak) as caught:
        adapter.i2c.write(CHIP, b"\x00\x01")
    assert caught.value.address == CHIP and caught.value.byte_index == 0
    assert "50H" in str(caught.value)
    with pytest.raises(parvex.Nak) as caught:
        adapter.i2c.read(CHIP, 1)
    assert caught.value.byte_index == 0


def test_a_refused_data_byte_is_a_nak_after_the_address(adapter, simulated_adapter):
    simulated_adapter.nak_byte(3)
    with pytest.raises(parvex.Nak) as caught:
        adapter.i2c.write(CHIP, b"\x00\x01\x02")
    assert caught.value.address == CHIP and caught.value.byte_index is None
    assert isinstance(caught.value, parvex.Error)
    # Nothing but the address was written by the probe that told the two apart.
    assert simulated_adapter.save()[:3] == b"\xFF\xFF\xFF"


def test_an_unplugged_adapter(adapter, simulated_adapter):
    simulated_adapter.unplug()
    with pytest.raises(parvex.NotPlugged, match="adapter 0 is not plugged in"):
        adapter.i2c.read(CHIP, 1)
    simulated_adapter.plug()
    assert adapter.i2c.transfer(CHIP, write=b"\x00", read=1) == b"\xFF"


@pytest.mark.parametrize("call", [
    lambda a: a.i2c.read(CHIP, 1),
    lambda a: a.i2c.transfer(CHIP, write=b"", read=2),
    lambda a: a.i2c.write(CHIP, b""),
])
def test_a_library_failure_without_data_is_no_nak(adapter, simulated_adapter, call):
    # The device answers its address, and nothing it could refuse was sent.
    simulated_adapter.fail_transfers(1)
    with pytest.raises(parvex.Error, match="library reported the failure") as caught:
        call(adapter)
    assert type(caught.value) is parvex.Error


def test_a_failed_open_after_a_replug_is_not_plugged(adapter, simulated_adapter, events):
    adapter.on_plug(events)
    simulated_adapter.unplug()
    simulated_adapter.plug()
    assert events.wait_for(2) == [False, True]
    simulated_adapter.fail_open()
    with pytest.raises(parvex.NotPlugged, match="cannot open the adapter again"):
        adapter.i2c.read(CHIP, 1)
    assert adapter.i2c.read(CHIP, 1) == b"\xFF"


def test_a_library_failure_is_an_error(adapter, simulated_adapter):
    simulated_adapter.fail_transfers(1)
    with pytest.raises(parvex.Error, match="I2C transfer at 50H failed"):
        adapter.i2c.transfer(CHIP, write=b"\x00", read=1)
    assert adapter.i2c.transfer(CHIP, write=b"\x00", read=1) == b"\xFF"


@pytest.mark.parametrize("call, error, message", [
    (lambda a: a.i2c.write(0x80, b"\x00"), ValueError, "7-bit"),
    (lambda a: a.i2c.read(-1, 1), ValueError, "address must be a 7-bit I2C address"),
    (lambda a: a.i2c.read(True, 1), TypeError, "address must be an int, not bool"),
    (lambda a: a.i2c.read(CHIP, 1.0), TypeError, "length must be an int, not float"),
    (lambda a: a.i2c.read(CHIP, 0xFFFFFFFF), ValueError, "length must be 0 ... 8192"),
    (lambda a: a.i2c.write(CHIP, bytes(8193)), ValueError, "data is 8193 bytes.*at most 8192"),
    (lambda a: a.i2c.transfer(CHIP, write=b"\x00", read=8193), ValueError, "read must be 0"),
    (lambda a: a.mem.read(1, -1), ValueError, "length must be 0 ... 8192 .*, not -1"),
    (lambda a: a.epp.write(bytes(8193)), ValueError, "at most 8192"),
    (lambda a: parvex.Adapter(-1), ValueError, "index must be 0 ... 4294967295, not -1"),
    (lambda a: parvex.Adapter(True), TypeError, "index must be an int"),
    (lambda a: a.i2c.write(CHIP, "text"), TypeError, "bytes-like"),
    (lambda a: a.i2c.write(CHIP, [1, 2]), TypeError, "bytes-like"),
    (lambda a: a.i2c.transfer(CHIP, write=memoryview(b"abcd")[::2], read=1), TypeError,
     "contiguous"),
    (lambda a: a.i2c.read(CHIP, 1 << 32), ValueError, "length must be"),
])
def test_bad_arguments_are_refused_before_the_bus(adapter, simulated_adapter, call, error,
                                                  message):
    simulated_adapter.trace(True)
    with pytest.raises(error, match=message):
        call(adapter)
    assert simulated_adapter.trace_show() == []


def test_a_closed_adapter_refuses_calls(simulated_adapter):
    a = parvex.Adapter()
    a.close()
    a.close()
    assert a.closed
    with pytest.raises(ValueError, match="closed"):
        a.i2c.read(CHIP, 1)
    with pytest.raises(ValueError, match="closed"):
        a.eeprom("24C16")


def test_a_raw_transfer_of_the_longest_length(adapter):
    # One i2c-dev message at most: 8192 bytes, taken whole.
    assert adapter.i2c.read(CHIP, 8192) == b"\xFF" * 8192


def test_two_adapter_objects_share_the_connection(simulated_adapter):
    with parvex.Adapter() as first:
        with parvex.Adapter(0) as second:
            second.i2c.write(CHIP, b"\x00\x42")
        # Closing the second leaves the first open.
        assert first.i2c.transfer(CHIP, write=b"\x00", read=1) == b"\x42"


def test_an_adapter_that_cannot_be_opened(simulated_adapter):
    simulated_adapter.unplug()
    with pytest.raises(parvex.NotPlugged, match="adapter 0"):
        parvex.Adapter()
    simulated_adapter.plug()
    simulated_adapter.fail_open()
    with pytest.raises(parvex.NotPlugged):
        parvex.Adapter()
