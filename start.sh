#!/usr/bin/env bash
# Sets up, builds and starts teamdisk on a team disk: the directory given (made a blank
# team disk when it holds none), or ./demo-disk (made a demo disk, with a league, teams
# and players, when it holds none).
# Usage: ./start.sh [DIR] [m]
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
scripts/build.sh >/dev/null
disk="${1:-demo-disk}"
make=new
if [ $# -eq 0 ]; then make=demo; fi
shift || true
if [ ! -e "$disk/TEAMDISK" ] && ! ls "$disk" 2>/dev/null | grep -qix teamdisk; then
    build/teamdisk-util "$make" "$disk"
fi
program="$PWD/build/teamdisk"
cd "$disk"
exec "$program" "$@"
