#!/usr/bin/env python3
"""What one local user's hostile calls cost the stand-in product service, and whether they
hold up another client. Prints figures only; it judges nothing.

    probe-service-bounds.py BUILD_DIR [--daemon PATH] [--events N] [--only parse|reply|fair]
                            [--parse-counts 1,4,16]

  parse  one 16 MiB call frame of 8M one-digit backup ids, then 4 and 16 such frames at
         once from one user: the daemon's peak resident set and how it answered.
  reply  the whole journal (limit 0xFFFFFFFF) over a flooded journal of N events (306,005),
         then four such queries at once: reply size or result, time, peak resident set.
  fair   a query of 10,000 event-type conditions over the flooded journal, then the largest
         condition list the service takes that matches nothing (a whole scan), each while a
         second client asks for 10 events again and again: how long the heavy one took, and
         the longest wait of the small ones.

Each probe starts a daemon of its own (the peak resident set is the process's high-water
mark) listening in a fresh temporary folder, never on the product's own socket.
"""

import argparse
import json
import os
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

from proc_status import status_kib

EVENT_STORER = 0xE343F256
BACKUP_MANAGER = 0x52125C7D
FRAME_LIMIT = 16 * 1024 * 1024
FLOOD_FIRST_DATE = 1_600_000_000


class Daemon:
    def __init__(self, path, flood=0):
        self.folder = tempfile.TemporaryDirectory(prefix="zolm-service-bounds-")
        self.address = os.path.join(self.folder.name, "service.sock")
        command = [path, "--socket", self.address]
        if flood:
            command += ["--flood", f"{flood}:{FLOOD_FIRST_DATE}"]
        self.process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        if not self.process.stdout.readline().startswith("listening"):
            raise RuntimeError("the daemon did not start")
        if flood:
            self.process.send_signal(signal.SIGUSR2)
            line = self.process.stdout.readline()
            if not line.startswith("flooded"):
                raise RuntimeError(f"the daemon did not flood: {line!r}")
        time.sleep(0.3)

    def rss(self):
        return status_kib(self.process.pid, "VmRSS")

    def peak(self):
        return status_kib(self.process.pid, "VmHWM")

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.folder.cleanup()


def frame(payload):
    return struct.pack(">I", len(payload)) + payload


def call(operation, interface, arguments, call_id=1):
    return json.dumps({"k": "call", "id": call_id, "if": interface, "op": operation, "a": arguments},
                      separators=(",", ":")).encode()


def query(conditions, limit, call_id=1):
    return call("Query", EVENT_STORER, {"filter": {"conditions": conditions, "limit": limit, "offset": 0,
                                                  "reserved": 0, "order": "EventID DESC"}}, call_id)


def read_reply(s, limit=1 << 31):
    """(kind, result, payload size); kind "closed" when the service closed the connection."""
    def exactly(n):
        data = bytearray()
        while len(data) < n:
            chunk = s.recv(min(n - len(data), 1 << 20))
            if not chunk:
                return None
            data += chunk
        return bytes(data)

    header = exactly(4)
    if header is None:
        return "closed", None, 0
    size = struct.unpack(">I", header)[0]
    if size > limit:
        return "oversized", None, size
    body = exactly(size)
    if body is None:
        return "closed", None, size
    message = json.loads(body)
    return message.get("k"), message.get("r"), size


def connect(address, timeout=120):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.settimeout(timeout)
    s.connect(address)
    return s


def timed_call(address, payload, results, index):
    try:
        s = connect(address)
        start = time.monotonic()
        s.sendall(frame(payload))
        kind, result, size = read_reply(s)
        results[index] = (kind, result, size, time.monotonic() - start)
        s.close()
    except (OSError, ValueError) as error:
        results[index] = ("failed: " + str(error), None, 0, 0.0)


def in_parallel(address, payloads):
    results = [None] * len(payloads)
    threads = [threading.Thread(target=timed_call, args=(address, p, results, i)) for i, p in enumerate(payloads)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return results


def describe(result):
    kind, code, size, seconds = result
    what = kind if code is None else f"{kind} 0x{code & 0xFFFFFFFF:08X}"
    return f"{what}, {size / 1048576:.1f} MiB, {seconds:.2f} s"


def at_once(daemon_path, payload, count, flood=0):
    """`count` clients send `payload` at once to a fresh daemon: (idle KiB, peak KiB, answers)."""
    daemon = Daemon(daemon_path, flood=flood)
    try:
        before = daemon.rss()
        results = in_parallel(daemon.address, [payload] * count)
        return before, daemon.peak(), results
    finally:
        daemon.close()


def print_peak(count, before, peak, answers):
    print(f"  {count:2d} at once: peak {peak / 1024:7.1f} MiB (+{(peak - before) / 1024:.1f} MiB over "
          f"{before / 1024:.1f}); answers: {answers}")


def probe_parse(daemon_path, counts):
    ids = b"[" + b",".join([b"1"] * 8_000_000) + b"]"
    payload = b'{"a":{"ids":' + ids + b'},"id":1,"if":%d,"k":"call","op":"RemoveByIds"}' % BACKUP_MANAGER
    assert len(payload) <= FRAME_LIMIT
    print(f"parse: frames of {len(payload) / 1048576:.1f} MiB, 8,000,000 one-digit ids each")
    for count in counts:
        before, peak, results = at_once(daemon_path, payload, count)
        print_peak(count, before, peak, ", ".join(sorted(set(describe(r) for r in results))))


def probe_reply(daemon_path, events):
    print(f"reply: the whole journal (limit 0xFFFFFFFF) over {events:,} flooded events")
    for count in (1, 4):
        before, peak, results = at_once(daemon_path, query([], 0xFFFFFFFF), count, flood=events)
        print_peak(count, before, peak, "; ".join(describe(r) for r in results))


def probe_fair(daemon_path, events):
    small = query([], 10, call_id=2)
    print(f"fair: a heavy query over {events:,} flooded events, and a 10-event query of another client")
    daemon = Daemon(daemon_path, flood=events)
    try:
        # Types 1000 and up match no flooded event: each query scans the whole journal.
        for count in (10000, 256):
            conditions = [{"field": "EventType", "op": "==", "value": [9, 1000 + i], "group": 1, "joiner": "OR"}
                          for i in range(count)]
            heavy = query(conditions, 100)
            results = [None]
            heavy_thread = threading.Thread(target=timed_call, args=(daemon.address, heavy, results, 0))
            heavy_thread.start()
            # The small one asks again and again while the heavy one runs.
            waits = []
            while heavy_thread.is_alive():
                small_result = [None]
                timed_call(daemon.address, small, small_result, 0)
                waits.append(small_result[0][3])
                time.sleep(0.25)
            heavy_thread.join()
            print(f"  {count:5d} conditions: heavy {describe(results[0])}; {len(waits)} small ones meanwhile, "
                  f"the longest {max(waits):.2f} s")
    finally:
        daemon.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build")
    parser.add_argument("--daemon")
    parser.add_argument("--events", type=int, default=306_005)
    parser.add_argument("--only", choices=["parse", "reply", "fair"])
    # An unbounded service needs some 850 MiB per frame: leave out what the machine cannot spare.
    parser.add_argument("--parse-counts", default="1,4,16")
    options = parser.parse_args()
    daemon = options.daemon or os.path.join(options.build, "platform", "product_service", "zolm-product-service")
    if not os.access(daemon, os.X_OK):
        print(f"no daemon at {daemon}", file=sys.stderr)
        return 1
    if options.only in (None, "parse"):
        probe_parse(daemon, [int(n) for n in options.parse_counts.split(",")])
    if options.only in (None, "reply"):
        probe_reply(daemon, options.events)
    if options.only in (None, "fair"):
        probe_fair(daemon, options.events)
    return 0


if __name__ == "__main__":
    sys.exit(main())
