# SPDX-License-Identifier: MIT
"""pytest support: test scripts against the simulated adapter, with no hardware.

In a conftest.py::

    pytest_plugins = ["parvex.testing"]

then in a test::

    def test_my_script(simulated_adapter):
        simulated_adapter.fit("24C256")
        with parvex.Adapter() as a:
            ...

``simulated_adapter`` gives each test a state folder of its own, so tests never see
one another's chip, plug or faults, and run in parallel (pytest-xdist) without a clash.
"""

from __future__ import annotations

from pathlib import Path
from typing import Iterator

import pytest

from . import _parvex
from .sim import Simulator

__all__ = ["simulated_adapter"]


@pytest.fixture
def simulated_adapter(tmp_path: Path, monkeypatch: pytest.MonkeyPatch) -> Iterator[Simulator]:
    """A fresh simulated adapter of this test's own: plugged in, an erased 24C02, no
    faults. Yields the parvex.sim.Simulator that controls it.

    The library looks up $CORVANEX_SIM_STATE_DIR at every open and every transfer, so
    pointing it at a new folder is all a test needs; programs the test starts inherit
    it. Adapters the test left open are closed at its end: a connection belongs to the
    folder it was opened in."""
    folder = tmp_path / "corvanex-sim"  # the simulator makes it, private (0700)
    monkeypatch.setenv("CORVANEX_SIM_STATE_DIR", str(folder))
    simulator = Simulator(folder)
    simulator.reset()
    try:
        yield simulator
    finally:
        _parvex._close_all()
