# SPDX-License-Identifier: MIT
# Whole chips through the EEPROM engine: reads, writes, verify, blank check, erase and
# detection, with progress, and each failure as its exception.
import os
import random
import signal

import pytest

import parvex


@pytest.fixture
def adapter(simulated_adapter):
    with parvex.Adapter() as a:
        yield a


def random_bytes(size, seed=7):
    return random.Random(seed).randbytes(size)


@pytest.mark.parametrize("chip_type, name", [("24C02", "24C02"), ("AT24C16", "24C16"),
                                             ("24lc256", "24C256"), ("24C1024", "24C1024")])
def test_read_the_whole_chip_with_progress(adapter, simulated_adapter, chip_type, name):
    simulated_adapter.fit(name)
    contents = random_bytes(simulated_adapter.status()["chip"]["capacity"])
    simulated_adapter.load(contents)
    chip = adapter.eeprom(chip_type)
    assert (chip.type, chip.size, chip.certainty) == (name, len(contents), "certain")
    reports = []
    assert chip.read(progress=lambda done, total: reports.append((done, total))) == contents
    assert reports[-1] == (len(contents), len(contents))
    assert [done for done, _ in reports] == sorted(done for done, _ in reports)
    assert chip.read(0x20, 3) == contents[0x20:0x23]


def test_write_verify_and_changed_only(adapter, simulated_adapter):
    simulated_adapter.fit("24C64")
    chip = adapter.eeprom("24C64")
    image = random_bytes(chip.size)
    report = chip.write(bytearray(image))
    assert report["verified"] and report["pages_written"] == chip.size // chip.page_size
    assert simulated_adapter.save() == image
    changed = bytearray(image)
    changed[0x123] ^= 0xFF
    report = chip.write(memoryview(changed), changed_only=True)
    assert (report["pages_written"], report["pages_unchanged"]) == (1, chip.size // 32 - 1)
    assert chip.verify(image) == [(0x123, image[0x123], changed[0x123])]
    assert chip.verify(changed[0x100:0x200], 0x100) == []


def test_a_write_protected_chip_raises_verify_error_with_the_differences(adapter,
                                                                         simulated_adapter):
    simulated_adapter.write_protect(True)
    chip = adapter.eeprom("24C02")
    with pytest.raises(parvex.VerifyError) as caught:
        chip.write(b"\x00\x01\x02", start=0x10)
    assert caught.value.differences == [(0x10, 0, 0xFF), (0x11, 1, 0xFF), (0x12, 2, 0xFF)]
    assert "10" in str(caught.value)


def test_blank_check_and_erase(adapter, simulated_adapter):
    chip = adapter.eeprom("24C02")
    assert chip.blank_check() == []
    adapter.i2c.write(0x50, b"\x40\x00")
    assert chip.blank_check() == [(0x40, 0xFF, 0x00)]
    chip.erase(b"\x12\x34")
    assert simulated_adapter.save() == b"\x12\x34" * 128
    assert chip.blank_check(b"\x12\x34") == []


def test_detection(adapter, simulated_adapter):
    simulated_adapter.fit("24C16")
    simulated_adapter.load(random_bytes(2048))
    chip = adapter.eeprom("auto")
    assert (chip.type, chip.certainty) == ("24C16", "certain")
    assert chip.reasons


def test_a_blank_chip_is_not_written_on_a_guess(adapter, simulated_adapter):
    simulated_adapter.fit("24C32")
    chip = adapter.eeprom()
    assert chip.certainty != "certain" and "24C32" in chip.candidates
    with pytest.raises(parvex.Error, match="name the type"):
        chip.write(b"\x00")
    assert simulated_adapter.save() == b"\xFF" * 4096


@pytest.mark.parametrize("call, error, message", [
    (lambda a: a.eeprom("24C03"), ValueError, "unknown chip type"),
    (lambda a: a.eeprom("24C02").read(0x100, 1), ValueError, "past the end"),
    (lambda a: a.eeprom("24C02").write(b"\x00" * 2, 0xFF), ValueError, "past the end"),
    (lambda a: a.eeprom("24C02").write("text"), TypeError, "bytes-like"),
    (lambda a: a.eeprom("24C02").erase(b""), ValueError, "at least one byte"),
    (lambda a: a.eeprom("24C02").read(progress=5), TypeError, "callable"),
    (lambda a: a.eeprom("24C02").read(-1), ValueError, "start must be 0 ... 256 .*, not -1"),
    (lambda a: a.eeprom("24C02").read(0, -1), ValueError, "length must be 0 ... "),
    (lambda a: a.eeprom("24C02").verify(b"\x00", True), TypeError, "start must be an int"),
])
def test_bad_arguments(adapter, simulated_adapter, call, error, message):
    simulated_adapter.trace(True)
    with pytest.raises(error, match=message):
        call(adapter)
    assert simulated_adapter.trace_show() == []


def test_failures_name_their_cause(adapter, simulated_adapter):
    chip = adapter.eeprom("24C02")
    simulated_adapter.nak_address(0x50)
    with pytest.raises(parvex.Nak) as caught:
        chip.read()
    assert (caught.value.address, caught.value.byte_index) == (0x50, 0)
    simulated_adapter.nak_address(None)
    simulated_adapter.unplug()
    with pytest.raises(parvex.NotPlugged):
        chip.read()
    simulated_adapter.plug()
    assert chip.read(0, 1) == b"\xFF"


def test_an_exception_in_progress_stops_the_work_and_is_raised(adapter, simulated_adapter):
    simulated_adapter.fit("24C256")
    chip = adapter.eeprom("24C256")
    seen = []

    def progress(done, total):
        seen.append(done)
        if done > 0:
            raise RuntimeError("enough")

    with pytest.raises(RuntimeError, match="enough"):
        chip.read(progress=progress)
    assert len(seen) == 2  # the start, then the first chunk: no chunk after


def test_ctrl_c_in_a_progress_callback_stops_the_read(adapter, simulated_adapter):
    simulated_adapter.fit("24C256")
    chip = adapter.eeprom("24C256")

    def progress(done, total):
        if done > 0:
            os.kill(os.getpid(), signal.SIGINT)

    with pytest.raises(parvex.Interrupted) as caught:
        chip.read(progress=progress)
    assert isinstance(caught.value, KeyboardInterrupt)
    assert 0 < caught.value.done < caught.value.total == 32768
    assert caught.value.phase == "read"
    assert f"after {caught.value.done} of 32768 bytes" in str(caught.value)
