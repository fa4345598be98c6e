#!/usr/bin/env bash
# The report of the demo disk in a real browser: headless Chromium opens the index, a
# team page, a player page and the free agents' page from files. Each must load with no
# console message (the pages have no scripts, so any message is a fault), its DOM must
# hold the team and player names that teamdisk-util export gives for the same disk, and
# a screenshot at 1280 x 800 and one at 390 x 844 (a phone) must not be blank. Every page
# must pass tidy -errors (warnings aside) and name no file outside the report.
#
# Usage: scripts/report_browser_check.sh [BUILD_DIR] [--keep-screenshot PNG]
# With --keep-screenshot the team page's 1280 x 800 screenshot is copied to PNG (the
# guide's picture is made so).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build
keep=""
while [ $# -gt 0 ]; do
    case "$1" in
        --keep-screenshot) keep="$2"; shift 2 ;;
        *) build="$1"; shift ;;
    esac
done
scripts/setup.sh --browser
util="$build/teamdisk-util"
[ -x "$util" ] || { echo "report_browser_check: no $util; build first" >&2; exit 1; }

work=$(mktemp -d /tmp/teamdisk-browser-XXXXXX)
trap 'rm -rf "$work"' EXIT
"$util" demo "$work/disk" --players 1449 >/dev/null
"$util" report "$work/disk" "$work/site" >/dev/null
site="$work/site"

fail() { echo "report_browser_check: $*" >&2; exit 1; }

# Valid HTML, warnings aside; tidy's status is 2 for errors.
status=0
tidy -errors -q "$site"/*.html >"$work/tidy.txt" 2>&1 || status=$?
[ "$status" -lt 2 ] || { head -20 "$work/tidy.txt" >&2; fail "tidy found errors"; }

# Nothing is loaded from elsewhere: every link and stylesheet is a file of the report.
grep -ho 'src="[^"]*"' "$site"/*.html | grep -q . && fail "a page loads a script or image"
grep -ho 'href="[^"]*"' "$site"/*.html | sort -u | sed 's/^href="//; s/"$//' |
    while read -r target; do
        [ -f "$site/$target" ] || fail "a link names $target, which the report does not hold"
    done

# The names to look for, from the export of the same disk: the first team of the
# standings, the first player of its roster, and a free agent.
"$util" export "$work/disk" teams --format json >"$work/teams.json"
"$util" export "$work/disk" players --format json >"$work/players.json"
read -r tslot team player_pindex player agent < <(python3 - "$work" <<'PY'
import json, sys
work = sys.argv[1]
teams = json.load(open(f"{work}/teams.json"))
players = {p["pindex"]: p for p in json.load(open(f"{work}/players.json"))}
t = teams[0]
p = players[t["roster"][0]]
agent = next(q for q in players.values() if q["team"] == "")
name = lambda q: (q["first_name"] + " " + q["last_name"]).replace(" ", "_")
print(t["tslot"], (t["city"] + " " + t["nickname"]).replace(" ", "_"), p["pindex"], name(p),
      name(agent))
PY
)
team=${team//_/ }; player=${player//_/ }; agent=${agent//_/ }

browser() {
    local profile
    profile=$(mktemp -d "$work/profile-XXXXXX")
    local flags=(--headless --disable-gpu --disable-quic --no-first-run
        --disable-background-networking --disable-component-update --disable-sync
        --hide-scrollbars --user-data-dir="$profile" --enable-logging=stderr --v=0)
    [ "$(id -u)" -eq 0 ] && flags+=(--no-sandbox)
    chromium "${flags[@]}" "$@"
}

# A blank screenshot is one colour: its rows, unfiltered or filtered, hold only a
# handful of distinct byte values, where rendered text and bars give well over a hundred.
not_blank() {
    python3 - "$1" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
if data[:8] != b"\x89PNG\r\n\x1a\n":
    sys.exit(1)
pos, idat = 8, b""
while pos < len(data):
    length, kind = struct.unpack(">I4s", data[pos:pos + 8])
    if kind == b"IDAT":
        idat += data[pos + 8:pos + 8 + length]
    pos += 12 + length
sys.exit(0 if len(set(zlib.decompress(idat))) >= 64 else 1)
PY
}

# One browser start a size: the DOM, the console and the screenshot at once.
check_page() {
    local page=$1; shift
    local url="file://$site/$page"
    for size in 1280,800 390,844; do
        local shot="$work/${page%.html}-${size/,/x}.png"
        browser --window-size="$size" --screenshot="$shot" --dump-dom "$url" \
            >"$work/dom.html" 2>"$work/log.txt" || fail "$page did not load at $size"
        if grep -q ':CONSOLE' "$work/log.txt"; then
            grep ':CONSOLE' "$work/log.txt" >&2
            fail "$page logged to the console"
        fi
        for name in "$@"; do
            grep -qF -- "$name" "$work/dom.html" || fail "the DOM of $page does not hold $name"
        done
        not_blank "$shot" || fail "the screenshot of $page at $size is blank"
    done
    echo "report_browser_check: $page loads, holds ${*} and shows at 1280x800 and 390x844"
}

check_page index.html "$team" "Standings"
check_page "team-$tslot.html" "$team" "$player" "Standard Offense"
check_page "player-$player_pindex.html" "$player" "$team" "POSITIONS:"
check_page pool.html "$agent" "Free agents"

if [ -n "$keep" ]; then
    cp "$work/team-$tslot-1280x800.png" "$keep"
    echo "report_browser_check: the team page's screenshot is in $keep"
fi
