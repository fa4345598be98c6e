#!/usr/bin/env bash
# Counts the write() calls teamdisk makes to its terminal for single keys of the draft
# screen, in a real terminal (tmux, 80 x 25) under strace: each screen refresh should be
# one write, whatever it changes. Needs tmux and strace; run after scripts/build.sh.
#   scripts/count_refresh_writes.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(cd "${1:-build}" && pwd)"
for tool in tmux strace; do
    command -v "$tool" >/dev/null || { echo "count_refresh_writes.sh: needs $tool" >&2; exit 2; }
done
work="$(mktemp -d)"
session="teamdisk-writes-$$"
trap 'tmux kill-session -t "$session" 2>/dev/null || true; rm -rf "$work"' EXIT
"$build/teamdisk-util" demo "$work/disk" --seed 7 >/dev/null
trace="$work/trace"
tmux new-session -d -s "$session" -x 80 -y 25 \
    "cd '$work/disk' && TERM=xterm-256color LANG=C.UTF-8 strace -f -e trace=write -o '$trace' '$build/teamdisk' ."
writes() { grep -c '^[0-9]* *write(1,' "$trace" 2>/dev/null || echo 0; }
# Waits until the screen has been still (no more writes) for a moment.
settle() {
    local last=-1 now
    for _ in $(seq 50); do
        sleep 0.2
        now="$(writes)"
        [ "$now" = "$last" ] && return
        last="$now"
    done
}
key() { tmux send-keys -t "$session" "$@"; settle; }
shows() { tmux capture-pane -p -t "$session" | grep -q "$1"; }
settle
# The draft screen of the first team, as the draft's own keys reach it.
key x
key 2
for _ in 1 2 3; do key Enter; done
shows '\[E\]xpand' || { echo "count_refresh_writes.sh: the draft screen did not come" >&2; exit 1; }
status=0
for k in Down End a r; do
    before="$(writes)"
    key "$k"
    n=$(( $(writes) - before ))
    echo "$k: $n write() calls"
    [ "$n" -le 1 ] || status=1
done
key Escape
exit "$status"
