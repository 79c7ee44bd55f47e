#!/usr/bin/env bash
# What hostile settings files cost the change-list loaders: peak memory and time of one
# load each (bench/change_list_peak), over a 1 GiB sparse file read as INI and as JSON, an
# INI file of 25 million lines, a JSON object of 2 million members and one of 1.5 million
# (within the size limit), an array of 6 million nulls (no changes, but a tree node each),
# the files with the most changes the loaders take (100,000 in each form), and the costliest
# files within the size bound: 8,190 lines of 4,096 bytes, and one string of 32 MiB.
#
#   bench-change-list-memory.sh BUILD_DIR
#
# The files are written to a temporary folder (some 250 MB, the sparse one costs nothing)
# and removed afterwards.
set -euo pipefail

build=${1:?build directory}
probe=$build/bench/change_list_peak
[ -x "$probe" ] || { echo "no $probe: build with -DZOLM_BUILD_BENCH=ON" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

truncate -s 1G "$work/sparse"
yes 'k=v' | head -n 25000000 >"$work/lines.ini" || true
awk 'BEGIN { printf "{"; for (i = 0; i < 2000000; i++) printf "%s\"m%d\":%d", (i ? "," : ""), i, i; print "}" }' \
  >"$work/members.json"
awk 'BEGIN { printf "{"; for (i = 0; i < 1500000; i++) printf "%s\"m%d\":1", (i ? "," : ""), i; print "}" }' \
  >"$work/fewer.json"
awk 'BEGIN { printf "["; for (i = 0; i < 6000000; i++) printf "%snull", (i ? "," : ""); print "]" }' >"$work/nulls.json"
python3 -c 'import sys; sys.stdout.write("".join("k%04d=%s\n" % (i, "v" * 4090) for i in range(8190)))' >"$work/wide.ini"
python3 -c 'import sys; sys.stdout.write("{\"k\":\"" + "v" * (32 * 1024 * 1024 - 10) + "\"}")' >"$work/string.json"
awk 'BEGIN { print "[Section]"; for (i = 0; i < 100000; i++) printf "key%d=value%d\n", i, i }' >"$work/largest.ini"
awk 'BEGIN { printf "{\"Section\":{"; for (i = 0; i < 100000; i++) printf "%s\"key%d\":\"value%d\"", (i ? "," : ""), i, i
             print "}}" }' >"$work/largest.json"

run() {
  local what=$1 form=$2 file=$3
  printf '%-40s %s\n' "$what ($(du -h --apparent-size "$file" | cut -f1)):" "$("$probe" "$form" "$file")"
}
run "1 GiB sparse file, INI" ini "$work/sparse"
run "1 GiB sparse file, JSON" json "$work/sparse"
run "25,000,000 lines, INI" ini "$work/lines.ini"
run "2,000,000 members, JSON" json "$work/members.json"
run "1,500,000 members, JSON" json "$work/fewer.json"
run "6,000,000 nulls, JSON" json "$work/nulls.json"
run "100,000 changes, INI" ini "$work/largest.ini"
run "100,000 changes, JSON" json "$work/largest.json"
run "8,190 lines of 4,096 bytes, INI" ini "$work/wide.ini"
run "one string of 32 MiB, JSON" json "$work/string.json"
