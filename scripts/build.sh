#!/usr/bin/env bash
# Builds teamdisk into build/ with g++, or with --sanitize into build-sanitize/ with
# clang under AddressSanitizer and UndefinedBehaviorSanitizer (clang builds that in half
# the time g++ takes, and adds a second compiler's warnings). The sanitizer build also
# carries libFuzzer's coverage, so that the fuzz targets (scripts/fuzz.sh) link against the
# same objects instead of a third build. Further arguments go to `cmake --build`
# (e.g. --target NAME).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build
flags=()
if [ "${1:-}" = "--sanitize" ]; then
    shift
    dir=build-sanitize
    # benchmarks are not run there
    flags=(-DCMAKE_CXX_COMPILER=clang++-14 -DTEAMDISK_SANITIZE=ON -DTEAMDISK_FUZZ=ON
           -DTEAMDISK_BENCH=OFF)
fi
# CI compiles with line tables only (-g1) instead of full debug information: the code is
# the same (debug information changes no instruction) and g++ compiles a third faster.
if [ -n "${CI:-}" ]; then
    flags+=("-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
fi
cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir" "$@"
