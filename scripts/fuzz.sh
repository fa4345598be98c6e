#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ in the sanitizer build (build-sanitize/, clang),
# writes their seed corpus from a demo and a blank disk, and runs each for a bounded time.
# TEAMDISK_FUZZ_SECONDS: seconds per target (default 6); fuzz_NAME limits it to targets
# whose name is given, e.g. scripts/fuzz.sh units league.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --clang
seconds="${TEAMDISK_FUZZ_SECONDS:-6}"
dir="$PWD/build-sanitize"  # absolute: the targets work in a directory of their own

targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(players sort_index league teams locators stats units import load season history)
# Only what the run needs: the programs themselves are built and tested elsewhere.
scripts/build.sh --sanitize --target make_seeds "${targets[@]/#/fuzz_}"

seeds="$dir/seeds"
rm -rf "$seeds"
"$dir/fuzz/make_seeds" "$seeds"

mkdir -p "$dir/artifacts"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# One target at a time on each core: each still fuzzes for its own seconds.
fuzz_one() {
    local t="$1" corpus="$dir/corpus/$1"  # grows from run to run, from the seeds
    mkdir -p "$corpus"
    cp "$seeds/$t"/* "$corpus"/
    "$dir/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=0 -artifact_prefix="$dir/artifacts/$t-" "$corpus" \
        2> "$dir/fuzz_$t.log"
}
jobs_at_once="$(nproc)"
declare -A running=()
failed=()
wait_one() {
    local pid t
    wait -n "${!running[@]}" 2>/dev/null || true
    for pid in "${!running[@]}"; do
        kill -0 "$pid" 2>/dev/null && continue
        t="${running[$pid]}"
        unset "running[$pid]"
        if wait "$pid"; then
            echo "fuzz_$t: ${seconds}s"
            grep -E "^#[0-9]+" "$dir/fuzz_$t.log" | tail -1 || true
        else
            failed+=("$t")
        fi
    done
}
for t in "${targets[@]}"; do
    while [ ${#running[@]} -ge "$jobs_at_once" ]; do wait_one; done
    fuzz_one "$t" &
    running[$!]="$t"
done
while [ ${#running[@]} -gt 0 ]; do wait_one; done
for t in "${failed[@]}"; do
    tail -60 "$dir/fuzz_$t.log"
    echo "fuzz_$t found a fault; the input is in $dir/artifacts/"
done
[ ${#failed[@]} -eq 0 ]
