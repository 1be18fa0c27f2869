#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# parvex-cli produce as a line uses it, on three simulated adapters: chips put in and
# taken away (nak 50H / nak off), adapters pulled out and put back, transfers failing at
# random, the producer killed with SIGKILL at random moments and started again. Then every
# serial taken is in the log exactly once (pass or void), every chip that passed held the
# image, its own fields and a correct CRC, and the log parses. Bad jobs first: refused
# with the field named, nothing written.
#   produce_test.py BIN_DIR [UNITS]   (default 30; the soak test runs 100)
import json
import os
import queue
import random
import signal
import subprocess
import sys
import tempfile
import threading
import zlib

BIN = sys.argv[1]
UNITS = int(sys.argv[2]) if len(sys.argv) > 2 else 30
work = tempfile.mkdtemp(prefix="produce-")
os.environ["CORVANEX_SIM_STATE_DIR"] = os.path.join(work, "sim")
rng = random.Random(int(os.environ.get("PRODUCE_SEED", "27")))


def sim(*args, device=0):
    subprocess.run([os.path.join(BIN, "corvanex-sim"), "-d", str(device), *args], check=True,
                   stdout=subprocess.DEVNULL)


def chip(device):
    path = os.path.join(work, "chip.bin")
    sim("save", path, device=device)
    with open(path, "rb") as f:
        return f.read()


def put(name, data):
    with open(os.path.join(work, name), "wb" if isinstance(data, bytes) else "w") as f:
        f.write(data)


IMAGE = bytes(rng.randrange(256) for _ in range(0x40))
put("image.bin", IMAGE)
JOB = """chip = "24C02"
image = "image.bin"
[serial]
first = 5000
last = 5999
[[field]]
name = "serial"
kind = "decimal"
at = 0x40
size = 8
[[field]]
name = "mac"
kind = "mac"
at = 0x48
base = "02:00:00:00:10:00"
[[field]]
name = "made"
kind = "date"
at = 0x4E
layout = "%Y%m%d"
[[field]]
name = "crc"
kind = "crc32"
at = 0x58
from = 0
length = 0x56
order = "le"
"""
put("job.toml", JOB)


def run(*args):
    return subprocess.run([os.path.join(BIN, "parvex-cli"), *args], cwd=work,
                          capture_output=True, text=True)


# --- bad jobs: the message names the field, nothing is written ---
sim("reset")
sim("devices", "3")
before = [chip(d) for d in range(3)]
BAD = [
    ("size = 8", "size = 3", 'field "serial" (0040H-0042H) cannot hold serial 5999'),
    ("at = 0x48", "at = 0x44", 'field "mac" (0044H-0049H) overlaps field "serial"'),
    ("at = 0x58", "at = 0xFE", 'field "crc" (00FEH-0101H) runs past the 24C02'),
    ('layout = "%Y%m%d"', 'layout = "%A"', '%A is not one of'),
    ("last = 5999", "last = ", "line 5"),
]
for old, new, message in BAD:
    put("bad.toml", JOB.replace(old, new))
    r = run("produce", "bad.toml", "--stations", "0,1,2", "--log", "bad.jsonl")
    assert r.returncode == 2, (new, r.returncode, r.stderr)
    assert message in r.stderr, (message, r.stderr)
    assert not os.path.exists(os.path.join(work, "bad.jsonl")), new
    assert not os.path.exists(os.path.join(work, "bad.counter")), new
assert [chip(d) for d in range(3)] == before

# --- the storm ---
for d in range(3):
    sim("nak", "50H", device=d)


class Producer:
    """The producer with --json; its events read on a thread, awaited by the test."""

    def __init__(self):
        self.p = subprocess.Popen(
            [os.path.join(BIN, "parvex-cli"), "--json", "produce", "job.toml",
             "--device", "0,1,2", "--log", "log.jsonl"],
            cwd=work, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.events = queue.Queue()
        self.state = {}
        threading.Thread(target=self.read, daemon=True).start()

    def read(self):
        for line in self.p.stdout:
            self.events.put(json.loads(line))
        self.events.put(None)

    def wait(self, station, states):
        """The station's state once it is one of `states`."""
        while self.state.get(station, {}).get("state") not in states:
            event = self.events.get(timeout=60)
            assert event is not None, "the producer ended: " + self.p.stderr.read()
            if event.get("event") == "station":
                self.state[event["station"]] = event
        return self.state[station]


def logged():
    with open(os.path.join(work, "log.jsonl")) as log:
        return [json.loads(text) for text in log]


def expect_unit(data, serial):
    assert len(data) == 256, (serial, data)
    assert data[:0x40] == IMAGE, serial
    assert data[0x40:0x48] == b"%08d" % serial, (serial, data[0x40:0x48])
    assert int.from_bytes(data[0x48:0x4E], "big") == 0x020000001000 + serial
    assert data[0x4E:0x56].isdigit()
    assert int.from_bytes(data[0x58:0x5C], "little") == zlib.crc32(data[:0x56]), serial


WAITING = {"waiting", "no-adapter"}
RESULTS = {"pass", "fail", "refused"}
passed = {}  # serial -> the chip's bytes as it left the station
producer = Producer()
kills = 0
kill_at = set(rng.sample(range(1, UNITS), max(1, UNITS // 15)))
for unit in range(UNITS):
    stations = rng.sample(range(3), rng.choice([1, 1, 2, 3]))
    for d in stations:
        producer.wait("adapter %d" % d, WAITING)
        if rng.random() < 0.2:
            sim("fail-transfers", str(rng.randint(1, 3)), device=d)
        sim("chip", "24C02", device=d)  # a new, erased chip ...
        sim("nak", "off", device=d)     # ... put in the socket
    if unit in kill_at:                 # the producer killed mid-work, then started again
        os.kill(producer.p.pid, signal.SIGKILL)
        producer.p.wait()
        kills += 1
        for line in logged():           # units it finished before it died
            if line["result"] == "pass" and line["serial"] not in passed:
                passed[line["serial"]] = chip(int(line["station"].split()[1]))
        for d in range(3):
            sim("fail-transfers", "0", device=d)
            sim("nak", "50H", device=d)
        producer = Producer()
        continue
    if rng.random() < 0.1:              # an adapter pulled out during the work
        d = rng.choice(stations)
        producer.wait("adapter %d" % d, {"programming"} | RESULTS)
        sim("unplug", device=d)
        sim("nak", "50H", device=d)     # the board goes with it, so it is not made again
        sim("plug", device=d)
    for d in stations:
        event = producer.wait("adapter %d" % d, RESULTS)
        if event["state"] == "pass":
            passed[event["serial"]] = chip(d)
        sim("fail-transfers", "0", device=d)
        sim("nak", "50H", device=d)

producer.p.send_signal(signal.SIGINT)
assert producer.p.wait(timeout=60) == 0, producer.p.stderr.read()

seen = {}
for line in logged():
    assert set(line) == {"time", "station", "serial", "fields", "checksum", "result", "cause",
                         "duration_ms"}, line
    if line["serial"] is None:
        assert line["result"] == "refused", line
        continue
    seen[line["serial"]] = seen.get(line["serial"], 0) + 1
    assert line["result"] in ("pass", "void"), line
    if line["result"] == "pass":
        assert line["serial"] in passed, line
        expect_unit(passed[line["serial"]], line["serial"])
        assert line["fields"]["made"] == passed[line["serial"]][0x4E:0x56].decode()
    else:
        assert line["cause"], line
with open(os.path.join(work, "job.counter")) as f:
    next_serial = int(f.read().split()[1])
assert sorted(seen) == list(range(5000, next_serial)), (sorted(seen), next_serial)
assert all(n == 1 for n in seen.values()), seen
assert len(passed) > UNITS // 2, len(passed)
print("%d serials, %d pass, %d kills" % (len(seen), len(passed), kills))
subprocess.run(["rm", "-rf", work])
