#!/usr/bin/env bash
# The start-up orders still fit what they lay out, and the link follows them: for each
# BINARY ORDER_FILE pair, most functions the order names are still in the binary (renamed or
# removed code makes it stale: scripts/make-startup-order.sh writes it anew), and those it
# has lie together at the start of its code.
#
#   startup_order_test.sh BINARY ORDER_FILE [BINARY ORDER_FILE]...
set -euo pipefail
[ "$#" -ge 2 ] && [ $(($# % 2)) -eq 0 ] || { echo "usage: $0 BINARY ORDER_FILE..." >&2; exit 2; }

status=0
while [ "$#" -ge 2 ]; do
  binary=$1 order=$2
  shift 2
  python3 - "$binary" "$order" <<'PY' || status=1
import subprocess, sys

binary, order = sys.argv[1], sys.argv[2]
wanted = []
with open(order) as lines:
    for line in lines:
        name = line.split("#", 1)[0].strip()
        if name:
            wanted.append(name)

# Function symbols of the binary with their place and size; a local name may be defined in
# many files, and the order places every one.
functions = {}
for line in subprocess.run(["nm", "-S", "--defined-only", binary], check=True,
                           capture_output=True, text=True).stdout.splitlines():
    fields = line.split()
    if len(fields) == 4 and fields[2] in "tTwW":
        functions.setdefault(fields[3], []).append((int(fields[0], 16), int(fields[1], 16)))
text_start = None
for line in subprocess.run(["readelf", "-SW", binary], check=True, capture_output=True,
                           text=True).stdout.splitlines():
    fields = line.replace("[ ", "[").split()
    if len(fields) > 4 and fields[1] == ".text":
        text_start = int(fields[3], 16)
if text_start is None:
    sys.exit(f"{binary}: no .text section")

found = [name for name in wanted if name in functions]
present = [place for name in found for place in functions[name]]
share = len(found) / len(wanted) if wanted else 0.0
print(f"{binary}: {len(found)} of the {len(wanted)} functions {order} names are in it ({share:.0%})")
failed = False
if share < 0.8:
    print(f"  the order is stale: run scripts/make-startup-order.sh with this build")
    failed = True
if present:
    # A constructor or destructor and its aliases share one body: count it once.
    size = sum(s for _, s in set(present))
    end = max(a + s for a, s in present) - text_start
    # Room for the alignment between functions.
    allowed = size + 16 * len(present) + 4096
    print(f"  they take {size} bytes and end {end} bytes into the code (at most {allowed})")
    if end > allowed:
        print("  they do not lie first: the link did not follow the order")
        failed = True
sys.exit(1 if failed else 0)
PY
done
exit "$status"
