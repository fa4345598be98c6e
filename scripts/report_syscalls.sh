#!/usr/bin/env bash
# The system calls of `teamdisk-util report` on a full demo disk (1,449 players), counted
# by strace beside its floor in the same run: the report's own start-up (every call
# before it enters the disk's directory), then each file the report read opened, sized,
# read and closed once, and each page it wrote made, written and closed once in a new
# directory that is renamed into place. The floor's work is done by a few lines of
# Python whose calls are counted between two markers, so the interpreter's own start-up
# is not counted. Prints both counts, the ratio and the opens of PLAYERS and RPKCOL.
#
# Usage: scripts/report_syscalls.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
util="$build/teamdisk-util"
[ -x "$util" ] || { echo "report_syscalls: no $util; build first" >&2; exit 1; }
command -v strace >/dev/null || { echo "report_syscalls: strace is needed" >&2; exit 1; }

work=$(mktemp -d /tmp/teamdisk-syscalls-XXXXXX)
trap 'rm -rf "$work"' EXIT
"$util" demo "$work/disk" --players 1449 >/dev/null

# The calls of one run, resumed halves of interrupted calls and signals aside.
calls() { grep -v -e ' resumed>' -e '^+++ ' -e '^--- ' "$1"; }

strace -f -qq -o "$work/report.trace" "$util" report "$work/disk" "$work/site" >/dev/null
calls "$work/report.trace" >"$work/report.calls"
report=$(wc -l <"$work/report.calls")
startup=$(sed -n "1,/^[0-9]* *chdir(/p" "$work/report.calls" | wc -l)
players_opens=$(grep -c 'openat([^"]*"PLAYERS\.' "$work/report.trace" || true)
rpkcol_opens=$(grep -c 'openat([^"]*"RPKCOL\.' "$work/report.trace" || true)
# The disk's files the report opened, each once.
sed -n 's/.*openat([^"]*"\([A-Z][A-Z_]*\(\.[0-9]*\)\{0,1\}\)".* = [0-9].*/\1/p' "$work/report.calls" |
    sort -u >"$work/inputs"

strace -f -qq -o "$work/floor.trace" python3 - "$work/disk" "$work/site" "$work/inputs" \
    "$work/floor-site" 2>/dev/null <<'PY'
import os, sys
disk, site, inputs, out = sys.argv[1:5]
names = open(inputs).read().split()
pages = [(n, open(os.path.join(site, n), "rb").read()) for n in sorted(os.listdir(site))]
os.write(2, b"floor begins\n")
for n in names:
    fd = os.open(os.path.join(disk, n), os.O_RDONLY)
    os.read(fd, os.fstat(fd).st_size)
    os.close(fd)
fresh = out + ".new"
os.mkdir(fresh)
for n, text in pages:
    fd = os.open(os.path.join(fresh, n), os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
    os.write(fd, text)
    os.close(fd)
os.rename(fresh, out)
os.write(2, b"floor ends\n")
PY
calls "$work/floor.trace" >"$work/floor.calls"
work_calls=$(sed -n '/floor begins/,/floor ends/p' "$work/floor.calls" | wc -l)
work_calls=$((work_calls - 2))
floor=$((startup + work_calls))
files=$(wc -l <"$work/inputs")
pages=$(find "$work/site" -type f | wc -l)
echo "report: $report system calls (PLAYERS opened $players_opens times, RPKCOL $rpkcol_opens)"
echo "floor:  $floor system calls ($startup of start-up, $files files read once, $pages pages written once)"
awk -v a="$report" -v b="$floor" 'BEGIN { printf "ratio:  %.2fx the floor\n", a / b }'
