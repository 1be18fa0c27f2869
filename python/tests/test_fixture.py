# SPDX-License-Identifier: MIT
# The fixture gives each test its own simulated adapter: what one test changes, the next
# does not see, and an adapter a test leaves open does not reach into the next.
import os
import stat

import pytest

import parvex


@pytest.mark.parametrize("turn", [1, 2])
def test_each_test_starts_from_a_fresh_adapter(simulated_adapter, turn):
    status = simulated_adapter.status()
    assert status["plugged"] and status["chip"]["name"] == "24C02"
    assert status["faults"]["nakAddress"] is None and not status["chip"]["writeProtect"]
    with parvex.Adapter() as a:
        assert a.i2c.transfer(0x50, write=b"\x00", read=1) == b"\xFF"
        a.i2c.write(0x50, b"\x00\x42")
    # Changes the next turn must not see.
    simulated_adapter.fit("24C256")
    simulated_adapter.nak_address(0x51)
    simulated_adapter.write_protect(True)
    simulated_adapter.unplug()


def test_the_folder_is_the_tests_own_and_private(simulated_adapter, tmp_path):
    folder = os.environ["CORVANEX_SIM_STATE_DIR"]
    assert folder == str(simulated_adapter.state_dir)
    assert folder.startswith(str(tmp_path))
    assert stat.S_IMODE(os.stat(folder).st_mode) == 0o700
    assert simulated_adapter.status()["stateFolder"] == folder


@pytest.fixture
def left_open():
    """Adapters a test leaves open; set up before simulated_adapter, so looked at after
    its clean-up (a failed assertion here is an error of the test)."""
    adapters = []
    yield adapters
    assert adapters and all(a.closed for a in adapters)


def test_an_adapter_left_open_is_closed_at_the_end(left_open, simulated_adapter):
    left_open.append(parvex.Adapter())
    left_open[-1].i2c.write(0x50, b"\x00\x01")
    assert not left_open[-1].closed
