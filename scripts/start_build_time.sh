#!/usr/bin/env bash
# What start.sh's build costs from a fresh build directory: the two programs it builds,
# beside the whole build (tests and benchmarks too) that it made before, in one run, each
# in a directory of its own so that neither reuses the other's objects.
# Usage: scripts/start_build_time.sh [JOBS]   (JOBS defaults to 8)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${1:-8}"
work=$(mktemp -d "${TMPDIR:-/tmp}/teamdisk-build-time.XXXXXX")
trap 'rm -rf "$work"' EXIT
# seconds COMMAND...: runs it quietly and prints its wall-clock seconds.
seconds() {
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    echo "$end - $start" | bc
}
cmake -S . -B "$work/programs" -G Ninja >/dev/null
cmake -S . -B "$work/everything" -G Ninja >/dev/null
programs=$(seconds cmake --build "$work/programs" --target teamdisk teamdisk-util -j "$jobs")
everything=$(seconds cmake --build "$work/everything" -j "$jobs")
printf 'the two programs: %.0f s\neverything:       %.0f s\n' "$programs" "$everything"
