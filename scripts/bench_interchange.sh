#!/usr/bin/env bash
# teamdisk-util's dump, import and load beside sqlite3's .dump, .import and the restore of
# that dump, for a table of the same players (the --full export of a 1,449-player demo
# disk), side by side in one run: each command run RUNS times (default 11), the two kinds
# taking turns, and the median of each printed with the ratio. The whole command is timed,
# start to exit, as a user runs it; each writing command works on a fresh disk or database
# made outside the timing. Needs sqlite3 and bc (apt-get install sqlite3 bc).
#
#     scripts/bench_interchange.sh [BUILD_DIR]
set -euo pipefail

build=${1:-build}
runs=${RUNS:-11}
util="$build/teamdisk-util"
command -v sqlite3 >/dev/null && command -v bc >/dev/null || { echo "bench_interchange.sh: needs sqlite3 and bc (apt-get install sqlite3 bc)" >&2; exit 2; }
[ -x "$util" ] || { echo "bench_interchange.sh: no $util: build first" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$util" demo "$work/disk" --players 1449 >/dev/null
"$util" export "$work/disk" players --full >"$work/players.csv"
"$util" dump "$work/disk" >"$work/disk.json"
sqlite3 "$work/players.db" ".import --csv $work/players.csv players"
sqlite3 "$work/players.db" .dump >"$work/players.sql"

# Milliseconds the command takes, to three decimals.
elapsed() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    echo "scale=3; ($end - $start) / 1000000" | bc
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

ours_dump() { "$util" dump "$work/disk"; }
peer_dump() { sqlite3 "$work/players.db" .dump; }
ours_import() { "$util" import "$work/blank" "$work/players.csv"; }
peer_import() { sqlite3 "$work/new.db" ".import --csv $work/players.csv players"; }
ours_load() { "$util" load "$work/disk.json" "$work/loaded"; }
peer_load() { sqlite3 "$work/restored.db" <"$work/players.sql"; }
fresh() {
    rm -rf "$work/blank" "$work/new.db" "$work/loaded" "$work/loaded.loading" "$work/restored.db"
    "$util" new "$work/blank" >/dev/null
}

printf '%-8s %12s %12s %8s\n' what teamdisk sqlite3 ratio
for what in dump import load; do
    : >"$work/ours"
    : >"$work/peer"
    for ((i = 0; i < runs; i++)); do
        fresh
        elapsed "ours_$what" >>"$work/ours"
        elapsed "peer_$what" >>"$work/peer"
    done
    ours=$(median <"$work/ours")
    peer=$(median <"$work/peer")
    printf '%-8s %9s ms %9s ms %7sx\n' "$what" "$ours" "$peer" "$(echo "scale=2; $ours / $peer" | bc)"
done
