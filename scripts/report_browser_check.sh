#!/usr/bin/env bash
# The report of the demo disk, with a season of scores, in a real browser: headless Chromium
# opens the index, a team page, a player page, the free agents' page, the season's
# standings and its schedule from files. Each must load with no
# console message (the pages have no scripts, so any message is a fault), its DOM must
# hold the team and player names that teamdisk-util export gives for the same disk, and
# a screenshot at 1280 x 800 and one at 390 x 844 (a phone) must not be blank. Every page
# must pass tidy -errors (warnings aside) and name no file outside the report.
#
# Then, measured in the browser: at 1280 x 800 no column of a units table is cut; at
# 390 x 844 no page is wider than the screen, the chart's labels are 12 px or more, and
# every box that scrolls sideways is reached by Tab and named; a team of 44 players
# prints on at most three pages; and the site, served over HTTP, is asked for no file it
# lacks (a favicon, say).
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
# A whole season of scores on league 1, so that the season's pages and every team's games
# are as long as they get.
"$util" schedule "$work/disk" --league 1 --seed 3 >/dev/null
"$util" export "$work/disk" schedule --format json >"$work/schedule.json"
python3 - "$work" <<'PY'
import json, sys
work = sys.argv[1]
games = json.load(open(f"{work}/schedule.json"))
with open(f"{work}/results.csv", "w") as out:
    out.write("week,home,away,home score,away score\n")
    for n, g in enumerate(games):
        out.write(f"{g['week']},{g['home']},{g['away']},{(n * 7) % 45},{(n * 11) % 38}\n")
PY
"$util" results "$work/disk" "$work/results.csv" >/dev/null
"$util" report "$work/disk" "$work/site" >/dev/null
site="$work/site"

fail() { echo "report_browser_check: $*" >&2; exit 1; }

# Valid HTML, warnings aside; tidy's status is 2 for errors.
status=0
tidy -errors -q "$site"/*.html >"$work/tidy.txt" 2>&1 || status=$?
[ "$status" -lt 2 ] || { head -20 "$work/tidy.txt" >&2; fail "tidy found errors"; }

# Nothing is loaded from elsewhere: every link and stylesheet is a file of the report
# (the favicon is an inline data URL).
grep -ho 'src="[^"]*"' "$site"/*.html | grep -q . && fail "a page loads a script or image"
grep -ho 'href="[^"]*"' "$site"/*.html | sort -u | sed 's/^href="//; s/"$//' | grep -v '^data:' |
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
check_page "team-$tslot.html" "$team" "$player" "Standard Offense" "Games"
check_page "player-$player_pindex.html" "$player" "$team" "POSITIONS:"
check_page pool.html "$agent" "Free agents"
check_page season.html "$team" "Playoff picture" "Wild card" "LAST 5"
check_page schedule.html "$team" "Week 17" "Season 1 (current)"

# ---- Measured in the browser ----

# A page of the check's own holds the report's page in a frame and writes what it
# measures into its DOM: one finding a line, "ok" when there is none.
measure() {
    local page=$1 size=$2 what=$3
    cat >"$work/measure.html" <<HTML
<!DOCTYPE html><html><head><meta charset="utf-8"><title>measure</title></head><body>
<iframe id="f" src="file://$site/$page" style="border:0;width:100%;height:100vh"></iframe>
<pre id="out">pending</pre>
<script>
document.getElementById("f").onload = function () {
  const doc = this.contentDocument, win = this.contentWindow, found = [];
  if ("$what" === "desktop") {
    for (const box of doc.querySelectorAll(".units .scroll"))
      if (box.scrollWidth > box.clientWidth)
        found.push("a units table is cut: " + box.getAttribute("aria-label") + " needs " +
                   box.scrollWidth + " px of " + box.clientWidth);
  } else {
    const width = doc.documentElement.scrollWidth;
    if (width > win.innerWidth)
      found.push("the page is " + width + " px wide on a " + win.innerWidth + " px screen");
    for (const el of doc.querySelectorAll(".chart .label, .chart .note, .chart .legend")) {
      const px = parseFloat(win.getComputedStyle(el).fontSize);
      if (px < 12) found.push("a chart label of " + px + " px: " + el.textContent);
      if (el.getBoundingClientRect().right > win.innerWidth + 0.5)
        found.push("a chart label runs off the screen: " + el.textContent);
    }
    let wide = 0;
    for (const box of doc.querySelectorAll(".scroll")) {
      if (box.scrollWidth > box.clientWidth) ++wide;
      box.focus();
      if (doc.activeElement !== box || box.tabIndex !== 0)
        found.push("a box that scrolls is not reached by Tab");
      if (box.getAttribute("role") !== "region" || !box.getAttribute("aria-label"))
        found.push("a box that scrolls has no role or name");
    }
    if (doc.querySelector(".roster") && wide === 0)
      found.push("no box scrolls sideways on the phone, so nothing above was tried");
  }
  document.getElementById("out").textContent = found.length ? found.join("|") : "ok";
};
</script></body></html>
HTML
    browser --allow-file-access-from-files --window-size="$size" --virtual-time-budget=5000 \
        --dump-dom "file://$work/measure.html" >"$work/measured.html" 2>/dev/null ||
        fail "the measuring page for $page did not load"
    python3 - "$work/measured.html" "$page at $size" <<'PY'
import html, re, sys
text = open(sys.argv[1], encoding="utf-8").read()
m = re.search(r'<pre id="out">(.*?)</pre>', text, re.S)
result = html.unescape(m.group(1)) if m else "no result"
if result != "ok":
    for line in result.split("|"):
        print(f"report_browser_check: {sys.argv[2]}: {line}", file=sys.stderr)
    sys.exit(1)
PY
}

for page in "team-$tslot.html" "player-$player_pindex.html" pool.html index.html season.html \
    schedule.html; do
    measure "$page" 1280,800 desktop || fail "$page does not hold its tables at 1280 x 800"
    measure "$page" 390,844 phone || fail "$page does not suit a phone"
done
echo "report_browser_check: no units column cut at 1280 px; on a phone the pages fit," \
    "chart labels are 12 px or more and every box that scrolls is reached by Tab"

# A team of 44 players in print: the first team's roster filled up with free agents, and
# every name of it as long as its field allows (10 and 14 letters), so that names wrap.
cp -r "$work/disk" "$work/disk44"
python3 - "$work" "$tslot" <<'PY'
import json, sys
work, tslot = sys.argv[1], int(sys.argv[2])
players = json.load(open(f"{work}/players.json"))
agents = [p["pindex"] for p in players if p["team"] == ""]
path = f"{work}/disk44/TEAMS.001"
teams = bytearray(open(path, "rb").read())
record = (tslot - 1) * 514
for k in range(teams[record + 33], 44):
    teams[record + 426 + 2 * k:record + 428 + 2 * k] = agents.pop().to_bytes(2, "little")
teams[record + 33] = 44
open(path, "wb").write(teams)
path = f"{work}/disk44/PLAYERS.001"
records = bytearray(open(path, "rb").read())
for k in range(44):
    at = (int.from_bytes(teams[record + 426 + 2 * k:record + 428 + 2 * k], "little") - 1) * 80
    records[at:at + 15] = b"\x0eWASHINGTONSMIT"
    records[at + 15:at + 26] = b"\x0aCHRISTOPHE"
open(path, "wb").write(records)
PY
"$util" report "$work/disk44" "$work/site44" >/dev/null
grep -q '<td class="n">44</td><td><a href="player-[0-9]*.html">CHRISTOPHE WASHINGTONSMIT' \
    "$work/site44/team-$tslot.html" ||
    fail "the team of 44 players was not made"
browser --no-pdf-header-footer --print-to-pdf="$work/team44.pdf" \
    "file://$work/site44/team-$tslot.html" >/dev/null 2>&1 || fail "the team page did not print"
pages=$(python3 -c 'import re, sys; print(len(re.findall(rb"/Type\s*/Page[^s]", open(sys.argv[1], "rb").read())))' "$work/team44.pdf")
{ [ "$pages" -ge 1 ] && [ "$pages" -le 3 ]; } || fail "a team of 44 players prints on $pages pages"
echo "report_browser_check: a team of 44 players prints on $pages pages"

# Served over HTTP, the site is asked for nothing it lacks.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site" >"$work/http.log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 50); do
    grep -q "Serving HTTP" "$work/http.log" && break
    sleep 0.1
done
for page in index.html "team-$tslot.html" "player-$player_pindex.html" pool.html season.html \
    schedule.html; do
    browser --virtual-time-budget=3000 --dump-dom "http://127.0.0.1:$port/$page" >/dev/null \
        2>&1 || fail "$page did not load over HTTP"
done
kill $server 2>/dev/null
wait $server 2>/dev/null || true
if grep '"GET [^"]*" [45][0-9][0-9]' "$work/http.log" >&2; then
    fail "the served site was asked for files it does not hold"
fi
requests=$(grep -c '"GET ' "$work/http.log" || true)
[ "$requests" -ge 12 ] || fail "the server saw $requests requests; the pages were not served"
echo "report_browser_check: served over HTTP, $requests requests, each for a file of the site"

if [ -n "$keep" ]; then
    cp "$work/team-$tslot-1280x800.png" "$keep"
    echo "report_browser_check: the team page's screenshot is in $keep"
fi
