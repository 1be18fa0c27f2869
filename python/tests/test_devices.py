# SPDX-License-Identifier: MIT
# A second simulated adapter: parvex.Adapter(1) reaches its chip alone, and hears its own
# plug events.
import random

import pytest

import parvex


def test_adapter_one_has_a_chip_of_its_own(simulated_adapter):
    assert simulated_adapter.devices(2) == 2
    second = simulated_adapter.adapter(1)
    second.fit("24C256")
    second.load(random.Random(1).randbytes(0x8000))  # contents that show the size
    before = simulated_adapter.save()
    with parvex.Adapter(1) as a:
        assert a.index == 1
        chip = a.eeprom("24C256")
        chip.write(bytes(range(0x40)), start=0x1000)
        assert chip.read(0x1000, 0x40) == bytes(range(0x40))
        assert a.eeprom("auto").type == "24C256"
    assert second.save()[0x1000:0x1040] == bytes(range(0x40))
    assert simulated_adapter.save() == before  # adapter 0's chip untouched
    assert simulated_adapter.status()["chip"]["name"] == "24C02"


def test_adapter_one_hears_its_own_plug_events(simulated_adapter, events):
    simulated_adapter.devices(2)
    second = simulated_adapter.adapter(1)
    with parvex.Adapter(1) as a:
        a.on_plug(events)
        simulated_adapter.unplug()   # adapter 0: not for this callback
        second.unplug()
        simulated_adapter.plug()
        second.plug()
        assert events.wait_for(2) == [False, True]
        simulated_adapter.devices(1)  # taken away: pulled out
        assert events.wait_for(3) == [False, True, False]
        with pytest.raises(parvex.NotPlugged):
            a.i2c.read(0x50, 1)
    with pytest.raises(parvex.NotPlugged, match="adapter 1 is not plugged in"):
        parvex.Adapter(1)
