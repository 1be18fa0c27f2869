# SPDX-License-Identifier: MIT
# Plug events from the library's thread to Python callbacks, and what follows a removal.
import gc
import os
import subprocess
import sys
import textwrap
import weakref

import pytest

import parvex


def test_events_arrive_in_order(simulated_adapter, events):
    with parvex.Adapter() as a:
        a.on_plug(events)
        simulated_adapter.unplug()
        simulated_adapter.plug()
        simulated_adapter.unplug()
        assert events.wait_for(3) == [False, True, False]


def test_the_adapter_is_opened_again_after_a_removal(simulated_adapter, events):
    with parvex.Adapter() as a:
        a.on_plug(events)
        simulated_adapter.unplug()
        assert events.wait_for(1) == [False]
        with pytest.raises(parvex.NotPlugged):
            a.i2c.read(0x50, 1)
        simulated_adapter.plug()
        assert events.wait_for(2) == [False, True]
        assert a.i2c.transfer(0x50, write=b"\x00", read=1) == b"\xFF"


def test_a_failing_callback_is_reported_and_the_next_still_runs(simulated_adapter, events,
                                                               monkeypatch):
    # Reported as Python reports errors of threads and destructors: sys.unraisablehook.
    reported = []
    monkeypatch.setattr(sys, "unraisablehook", lambda raised: reported.append(raised))

    def broken(plugged):
        raise RuntimeError("callback broke")

    with parvex.Adapter() as a, parvex.Adapter() as b:
        a.on_plug(broken)
        b.on_plug(events)
        simulated_adapter.unplug()
        assert events.wait_for(1) == [False]
    assert [str(r.exc_value) for r in reported] == ["callback broke"]


def test_no_callback_after_on_plug_none_or_close(simulated_adapter, events):
    stopped = []
    with parvex.Adapter() as a, parvex.Adapter() as b:
        a.on_plug(stopped.append)
        a.on_plug(None)
        b.on_plug(events)
        simulated_adapter.unplug()
        # b's event came; a's callback, stopped before, was not called for it.
        assert events.wait_for(1) == [False]
    assert stopped == []
    with pytest.raises(ValueError, match="closed"):
        a.on_plug(events)


def test_on_plug_refuses_what_it_cannot_call(simulated_adapter):
    with parvex.Adapter() as a:
        with pytest.raises(TypeError, match="callable"):
            a.on_plug(42)


def test_exit_with_a_callback_registered_and_events_coming(simulated_adapter):
    # The interpreter exits while the library's thread delivers events to a callback that
    # holds the GIL a while: the exit must neither hang nor crash.
    script = textwrap.dedent("""
        import sys, threading, time
        import parvex
        from parvex import sim
        a = parvex.Adapter()
        seen = threading.Event()
        def slow(plugged):
            seen.set()
            time.sleep(0.05)
        a.on_plug(slow)
        for _ in range(3):
            sim.unplug(); sim.plug()
        seen.wait(20)
        print("exiting", flush=True)
    """)
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                          timeout=60, env=os.environ.copy())
    assert done.returncode == 0, done.stderr
    assert done.stdout == "exiting\n"
    assert "Fatal" not in done.stderr and "Traceback" not in done.stderr


def transfer_in_a_new_adapter(plugged, results):
    # Runs in the callback: a second handle opened and used right after the attach.
    if plugged:
        try:
            with parvex.Adapter() as b:
                results.append(b.i2c.transfer(0x50, write=b"\x00", read=1))
        except parvex.Error as failure:
            results.append(failure)


@pytest.mark.parametrize("call", [
    lambda b: b.i2c.read(0x50, 1),
    lambda b: b.i2c.transfer(0x50, write=b"\x00", read=1),
    lambda b: b.eeprom("24C02").read(0, 1),
    lambda b: b.mem.read(1, 1),
])
def test_a_second_adapter_after_a_replug_works_at_its_first_call(simulated_adapter, events,
                                                                  call):
    with parvex.Adapter() as a:
        a.on_plug(events)
        simulated_adapter.unplug()
        simulated_adapter.plug()
        assert events.wait_for(2) == [False, True]
        with parvex.Adapter(0) as b:
            assert len(call(b)) == 1
        # The first one too, at its next call.
        assert a.i2c.transfer(0x50, write=b"\x00", read=1) == b"\xFF"


def test_an_adapter_opened_in_the_plug_callback_works(simulated_adapter, events):
    results = []
    with parvex.Adapter() as a, parvex.Adapter() as watcher:
        a.on_plug(lambda plugged: transfer_in_a_new_adapter(plugged, results))
        watcher.on_plug(events)
        simulated_adapter.unplug()
        simulated_adapter.plug()
        assert events.wait_for(2) == [False, True]
    assert results == [b"\xFF"]


def test_a_second_adapter_is_refused_while_unplugged(simulated_adapter):
    with parvex.Adapter():
        simulated_adapter.unplug()
        with pytest.raises(parvex.NotPlugged, match="adapter 0"):
            parvex.Adapter(0)


class Watcher:
    """Follows its own adapter through a bound method."""

    def __init__(self, seen):
        self.seen = seen
        self.adapter = parvex.Adapter()
        self.adapter.on_plug(self.changed)

    def changed(self, plugged):
        self.seen.append(plugged)


def closure_user(seen):
    a = parvex.Adapter()
    a.on_plug(lambda plugged: seen.append((a.index, plugged)))
    return a


@pytest.mark.parametrize("make, adapter_of", [
    (closure_user, lambda made: made),
    (Watcher, lambda made: made.adapter),
])
def test_a_callback_that_refers_to_its_adapter_lets_it_go(simulated_adapter, events, make,
                                                          adapter_of):
    seen = []
    made = make(seen)
    gone = weakref.ref(adapter_of(made))
    del made
    gc.collect()
    assert gone() is None
    with parvex.Adapter() as watcher:
        watcher.on_plug(events)
        simulated_adapter.unplug()
        assert events.wait_for(1) == [False]
    assert seen == []
