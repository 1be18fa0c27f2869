# SPDX-License-Identifier: MIT
# A named type is checked against the fitted chip before the first byte: a type the
# chip's answers rule out raises unless force=True, and certainty tells how the chip bears
# the type out.
import random

import pytest

import parvex


@pytest.fixture
def adapter(simulated_adapter):
    with parvex.Adapter() as a:
        yield a


def test_a_type_the_chip_contradicts_raises_before_the_first_byte(adapter, simulated_adapter):
    contents = random.Random(3).randbytes(256)
    simulated_adapter.load(contents)  # the 24C02 fitted from the start
    chip = adapter.eeprom("24C256")
    assert chip.certainty == "contradicted"
    assert chip.candidates == ["24C02"]
    for work in (lambda: chip.write(b"\x00" * 8), lambda: chip.erase(), lambda: chip.read(),
                 lambda: chip.verify(b"\x00"), lambda: chip.blank_check()):
        with pytest.raises(parvex.Error, match="answers like a 24C02 .*, not a 24C256.*force=True"):
            work()
    assert simulated_adapter.save() == contents

    forced = adapter.eeprom("24C256", force=True)
    assert len(forced.read(0, 4)) == 4  # framed as a 24C256: not the bytes at 0
    assert forced.certainty == "contradicted"


@pytest.mark.parametrize("fitted, contents, given, certainty", [
    ("24C02", "random", "24C02", "certain"),
    ("24C02", "erased", "24C02", "unknown"),
    ("24C64", "random", "24C64", "certain"),
    ("24C64", "random", "24C128", "unknown"),   # a 24C128 could hold the bytes twice
    ("24C02", "halves", "24C02", "unknown"),    # reads like a 24C01: not ruled out
])
def test_certainty_says_how_the_chip_bears_a_named_type_out(adapter, simulated_adapter, fitted,
                                                            contents, given, certainty):
    simulated_adapter.fit(fitted)
    size = simulated_adapter.status()["chip"]["capacity"]
    data = random.Random(5).randbytes(size)
    if contents == "halves":
        data = data[:size // 2] * 2
    if contents != "erased":
        simulated_adapter.load(data)
    chip = adapter.eeprom(given)
    assert chip.certainty == certainty
    assert given in chip.candidates
    assert chip.reasons
    chip.read(0, 1)  # not refused
