# SPDX-License-Identifier: MIT
# parvex.Adapter(bus=N) on a Linux I2C bus: its arguments, and the failures a machine
# without the bus gives. The transfers themselves are tested in C++ against a fake i2c-dev
# (i2cdev/tests), where the kernel's answers can be chosen.
import errno
import glob

import pytest

import parvex

# A bus number no machine here has.
MISSING = 0xFFFFF


@pytest.mark.parametrize("bus", [MISSING, f"/dev/i2c-{MISSING}"])
def test_a_missing_bus_is_not_plugged_and_named(bus):
    with pytest.raises(parvex.NotPlugged) as raised:
        parvex.Adapter(bus=bus)
    assert raised.value.errno == errno.ENODEV
    assert f"there is no /dev/i2c-{MISSING}" in str(raised.value)
    buses = sorted(glob.glob("/dev/i2c-*"))
    if buses:
        assert "the buses here are" in str(raised.value)


@pytest.mark.parametrize(
    "arguments, error, says",
    [
        ({"bus": "i2c-1"}, ValueError, 'bus "i2c-1" is not /dev/i2c-N'),
        ({"bus": "/dev/sda"}, ValueError, "is not /dev/i2c-N"),
        ({"bus": -1}, ValueError, "bus must be 0 ... 1048575"),
        ({"bus": 0x100000}, ValueError, "bus must be 0 ... 1048575"),
        ({"bus": True}, TypeError, "bus must be an int"),
        ({"bus": 1.0}, TypeError, "bus must be an int"),
        ({"index": 1, "bus": 1}, ValueError, "not both"),
    ],
)
def test_bad_bus_arguments_are_refused_by_name(arguments, error, says):
    with pytest.raises(error, match=says):
        parvex.Adapter(**arguments)


def test_bus_and_force_are_keywords_only():
    with pytest.raises(TypeError):
        parvex.Adapter(0, 1)  # bus given where index is meant


def test_the_adapter_has_no_bus(simulated_adapter):
    with parvex.Adapter() as a:
        assert a.bus is None
        assert repr(a) == "<parvex.Adapter 0>"
