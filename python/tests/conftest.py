# SPDX-License-Identifier: MIT
# The module's tests run against the simulated adapter through the package's own fixture.
import threading

import pytest

pytest_plugins = ["parvex.testing"]


class Events:
    """Plug events as a callback receives them, waited for without a fixed sleep."""

    def __init__(self):
        self.seen = []
        self._changed = threading.Condition()

    def __call__(self, plugged):
        with self._changed:
            self.seen.append(plugged)
            self._changed.notify_all()

    def wait_for(self, count, timeout=20):
        with self._changed:
            self._changed.wait_for(lambda: len(self.seen) >= count, timeout)
            return list(self.seen)


@pytest.fixture
def events():
    return Events()
