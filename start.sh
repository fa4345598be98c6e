#!/usr/bin/env bash
# Sets up, builds the two programs and starts teamdisk on a team disk: the directory given
# (an empty directory is made a blank team disk; one that holds other files but no team
# disk, or one that does not exist, is refused, so that a mistyped name makes nothing),
# or ./demo-disk (made a demo disk, with a league, teams and players, when it holds none).
# It says on one line what it is doing; the setup's and the build's own output is shown
# with --verbose, or when they fail.
# Usage: ./start.sh [--verbose] [DIR] [m]
set -euo pipefail
cd "$(dirname "$0")"
verbose=0
if [ "${1:-}" = "--verbose" ]; then
    verbose=1
    shift
fi
given=$#
disk="${1:-demo-disk}"
make=new
what="a blank team disk"
if [ "$given" -eq 0 ]; then
    make=demo
    what="the demo disk"
fi
shift || true

if [ "$given" -gt 0 ] && [ ! -e "$disk" ]; then
    shown=$(printf '%q' "$disk")
    {
        echo "start.sh: there is no directory $disk; nothing was made."
        echo "  A blank team disk there:  mkdir $shown && ./start.sh $shown"
        echo "  A demo team disk there:   scripts/setup.sh && scripts/build.sh &&" \
            "build/teamdisk-util demo $shown && ./start.sh $shown"
        case "$disk" in
            m | M) echo "  The demo disk in brown:   ./start.sh demo-disk $disk" ;;
        esac
    } >&2
    exit 1
fi
if [ "$given" -gt 0 ] && [ ! -d "$disk" ]; then
    echo "start.sh: $disk is not a directory; nothing was made." >&2
    exit 1
fi
# TEAMDISK is found whatever its case, as the program finds it.
has_team_disk() {
    local found
    shopt -s nullglob
    found=("$disk"/[Tt][Ee][Aa][Mm][Dd][Ii][Ss][Kk])
    shopt -u nullglob
    [ ${#found[@]} -gt 0 ]
}
# Only an empty directory is made a blank disk: one that holds other files stays as it is.
if [ "$given" -gt 0 ] && ! has_team_disk && [ -n "$(ls -A "$disk")" ]; then
    shown=$(printf '%q' "$disk")
    {
        echo "start.sh: $disk holds other files and no team disk; nothing was made."
        echo "  A blank team disk there:  scripts/setup.sh && scripts/build.sh &&" \
            "build/teamdisk-util new $shown && ./start.sh $shown"
        echo "  A demo team disk there:   scripts/setup.sh && scripts/build.sh &&" \
            "build/teamdisk-util demo $shown && ./start.sh $shown"
        echo "  Or a new directory:       mkdir NAME && ./start.sh NAME"
    } >&2
    exit 1
fi

log=$(mktemp "${TMPDIR:-/tmp}/teamdisk-start.XXXXXX")
separator=""
# step TEXT COMMAND...: runs the command, its output kept in the log unless --verbose.
step() {
    local text=$1
    shift
    if [ "$verbose" -eq 1 ]; then
        echo "start.sh: $text"
        "$@" || { rm -f "$log"; exit 1; }
        return
    fi
    printf '%s%s' "$separator" "$text"
    separator=", "
    if ! "$@" >>"$log" 2>&1; then
        printf ': failed\n'
        cat "$log" >&2
        rm -f "$log"
        exit 1
    fi
}

[ "$verbose" -eq 1 ] || printf 'start.sh: '
step "setting up" scripts/setup.sh
# The two programs only: ./test.sh builds the tests and the benchmarks.
step "building" scripts/build.sh --target teamdisk teamdisk-util
if ! has_team_disk; then
    step "making $what in $disk" build/teamdisk-util "$make" "$disk"
fi
rm -f "$log"
if [ "$verbose" -eq 1 ]; then echo "start.sh: starting"; else printf ', starting\n'; fi
program="$PWD/build/teamdisk"
cd "$disk"
exec "$program" "$@"
