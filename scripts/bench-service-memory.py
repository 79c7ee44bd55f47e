#!/usr/bin/env python3
"""What headers alone cost the stand-in product service: sixty connections that each send
a frame header announcing the largest message (16 MiB) and one byte of its body, then wait.
Prints the daemon's resident set before, while they are held, at its peak, and after they
close; then once more, to show whether what stays after a round is reused or keeps growing.

    bench-service-memory.py BUILD_DIR [CONNECTIONS] [USERS]

The daemon listens on a socket in a fresh temporary folder, never on the product's own.
As root the connections are spread over USERS user ids (default 4, from 60001 down), so
that the per-user connection cap does not refuse them before they cost anything; as
anyone else they all come from the caller.
"""

import os
import socket
import struct
import subprocess
import sys
import tempfile
import time

from proc_status import status_kib

HEADER_SIZE = 16 * 1024 * 1024


def holder(address, uid, count, ready, release):
    """In a child: connects `count` times as `uid`, sends the headers, holds them until
    `release` is readable, and reports how many the service kept open."""
    if os.geteuid() == 0 and uid != 0:
        os.setgroups([])
        os.setresgid(uid, uid, uid)
        os.setresuid(uid, uid, uid)
    connections = []
    for _ in range(count):
        s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        s.connect(address)
        s.sendall(struct.pack(">I", HEADER_SIZE) + b"x")
        connections.append(s)
    time.sleep(0.5)
    # The service closes what it refuses: those read as end of stream.
    kept = 0
    for s in connections:
        s.setblocking(False)
        try:
            kept += 0 if s.recv(1) == b"" else 1
        except BlockingIOError:
            kept += 1
        except OSError:
            pass
    os.write(ready, f"{kept}\n".encode())
    os.read(release, 1)
    for s in connections:
        s.close()
    os._exit(0)


def one_round(service, address, uids, total):
    """Holds the connections, closes them; returns (kept, held, peak, after) in KiB."""
    ready_r, ready_w = os.pipe()
    release_r, release_w = os.pipe()
    children = []
    for i, uid in enumerate(uids):
        count = total // len(uids) + (1 if i < total % len(uids) else 0)
        pid = os.fork()
        if pid == 0:
            os.close(ready_r)
            os.close(release_w)
            holder(address, uid, count, ready_w, release_r)
        children.append(pid)
    os.close(ready_w)
    os.close(release_r)
    kept = 0
    with os.fdopen(ready_r) as reports:
        for _ in children:
            kept += int(reports.readline())
    time.sleep(0.5)
    held = status_kib(service, "VmRSS")
    peak = status_kib(service, "VmHWM")

    os.close(release_w)
    for pid in children:
        os.waitpid(pid, 0)
    time.sleep(1.0)
    after = status_kib(service, "VmRSS")
    return kept, held, peak, after


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    build = sys.argv[1]
    total = int(sys.argv[2]) if len(sys.argv) > 2 else 60
    users = int(sys.argv[3]) if len(sys.argv) > 3 else 4
    daemon = os.path.join(build, "platform", "product_service", "zolm-product-service")
    if not os.access(daemon, os.X_OK):
        print(f"no daemon at {daemon}", file=sys.stderr)
        return 1
    uids = [60001 - i for i in range(users)] if os.geteuid() == 0 else [os.geteuid()]

    with tempfile.TemporaryDirectory(prefix="zolm-service-memory-") as folder:
        os.chmod(folder, 0o711)
        address = os.path.join(folder, "service.sock")
        service = subprocess.Popen([daemon, "--socket", address], stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL, text=True)
        try:
            if not service.stdout.readline().startswith("listening"):
                print("the daemon did not start", file=sys.stderr)
                return 1
            time.sleep(0.3)
            before = status_kib(service.pid, "VmRSS")

            rounds = [one_round(service.pid, address, uids, total) for _ in range(2)]
        finally:
            service.terminate()
            service.wait(10)

    print(f"service RSS before:          {before / 1024:8.1f} MiB")
    for number, (kept, held, peak, after) in enumerate(rounds, 1):
        print(f"round {number}: {total} connections from {len(uids)} user(s), {kept} held open by the "
              f"service, each sent a header announcing {HEADER_SIZE >> 20} MiB and 1 byte")
        print(f"  service RSS while held:    {held / 1024:8.1f} MiB  (+{(held - before) / 1024:.1f} MiB)")
        print(f"  service RSS peak so far:   {peak / 1024:8.1f} MiB")
        print(f"  service RSS after closing: {after / 1024:8.1f} MiB  (+{(after - before) / 1024:.1f} MiB)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
