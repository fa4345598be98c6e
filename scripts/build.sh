#!/usr/bin/env bash
# Builds teamdisk into build/ (or build-sanitize/ with --sanitize).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build
flags=()
if [ "${1:-}" = "--sanitize" ]; then
    dir=build-sanitize
    flags=(-DTEAMDISK_SANITIZE=ON -DTEAMDISK_BENCH=OFF)  # benchmarks are not run there
fi
cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir"
