# SPDX-License-Identifier: MIT
# The exceptions as code ported from smbus2 or pyftdi meets them: OSErrors with an errno
# where one fits, that cross a process boundary (pickled) whole.
import errno
import multiprocessing
import pickle
from concurrent.futures import ProcessPoolExecutor

import pytest

import parvex

CASES = [
    (parvex.Error("library failed"), errno.EIO, {}),
    (parvex.LibraryNotFound("no library"), errno.ELIBACC, {}),
    (parvex.NotPlugged("gone"), errno.ENODEV, {}),
    (parvex.Nak("no device", 0x50, 0), errno.ENXIO, {"address": 0x50, "byte_index": 0}),
    (parvex.Nak("refused", 0x51, None), errno.EREMOTEIO,
     {"address": 0x51, "byte_index": None}),
    (parvex.VerifyError("differs", [(1, 2, 3)]), errno.EIO, {"differences": [(1, 2, 3)]}),
]


@pytest.mark.parametrize("error, code, attributes", CASES)
def test_an_oserror_with_its_errno(error, code, attributes):
    assert isinstance(error, OSError)
    assert error.errno == code
    # The message alone, as before: the errno is in its own attribute.
    assert str(error) == error.strerror and not str(error).startswith("[Errno")


@pytest.mark.parametrize("error, code, attributes",
                         CASES + [(parvex.Interrupted("read stopped", 5, 10, "read"), None,
                                   {"done": 5, "total": 10, "phase": "read"})])
def test_pickled_whole(error, code, attributes):
    copy = pickle.loads(pickle.dumps(error))
    assert type(copy) is type(error) and str(copy) == str(error)
    assert getattr(copy, "errno", None) == code
    for name, value in attributes.items():
        assert getattr(copy, name) == value


def fail_in_a_worker(state_dir):
    import os
    os.environ["CORVANEX_SIM_STATE_DIR"] = state_dir
    with parvex.Adapter() as a:
        a.i2c.write(0x50, b"\x00\x01")


def test_raised_in_a_worker_process(simulated_adapter):
    simulated_adapter.nak_address(0x50)
    # Spawned: a fork would copy the library's notify thread half-way.
    with ProcessPoolExecutor(1, mp_context=multiprocessing.get_context("spawn")) as pool:
        future = pool.submit(fail_in_a_worker, str(simulated_adapter.state_dir))
        with pytest.raises(parvex.Nak) as caught:
            future.result(timeout=60)
    assert caught.value.byte_index == 0 and caught.value.errno == errno.ENXIO
