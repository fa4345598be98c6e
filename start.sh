#!/usr/bin/env bash
# Sets up, builds and starts teamdisk on a team disk: the directory given, or
# ./demo-disk, which is made a blank team disk when it does not hold one yet.
# Usage: ./start.sh [DIR] [m]
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
scripts/build.sh >/dev/null
disk="${1:-demo-disk}"
shift || true
if [ ! -e "$disk/TEAMDISK" ] && ! ls "$disk" 2>/dev/null | grep -qix teamdisk; then
    build/teamdisk-util new "$disk"
fi
program="$PWD/build/teamdisk"
cd "$disk"
exec "$program" "$@"
