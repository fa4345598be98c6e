#!/usr/bin/env python3
"""Drives two builds of teamdisk side by side in tmux at 80 x 25 and compares what the
terminal shows, cell for cell, with its colours and attributes.

  scripts/compare_screens.py OLD_BUILD NEW_BUILD [--term T] [--arg m] [--only NAME]

Each build directory holds teamdisk and teamdisk-util. Every walk starts on a fresh
demo disk made by the new build's teamdisk-util (both builds make the same disk), sends
the same keys to both programs, and after each step compares the two screens: the
character, foreground, background, bold, reverse and underline of every cell, and the
cursor. Differences are printed per step as runs of cells; the exit status is 1 when
any step differs.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

ROWS, COLS = 25, 80
PAUSE = 0.35

# Each walk: a name, the keys from the main menu on (after the title's key), and an
# optional preparation of the disk. A step is a key string for `tmux send-keys`
# (several keys separated by spaces) or ("lit", text) for literal text; after each step
# both screens are captured and compared.
WALKS = [
    ("title", [], None),
    ("menu-junk", ["Enter", "Escape", "0", "8", "x"], None),
    ("item1-lists", ["1", "Down", "Up", "d", "n", "Enter", "Down", "d", "n", "Enter", "Down", "d",
                     "n", "Enter", "Escape", "Escape", "Escape", "Escape"], None),
    ("item1-drop", ["1", "Down", "Down", "d", "y", "c", ("lit", "New League"), "Enter", "r",
                    "BSpace", "Enter", "Escape"], None),
    ("item1-team", ["1", "Enter", "Enter", "Enter", "Enter", "Down", "Enter", "Escape", "Escape",
                    "Escape", "Escape", "Escape"], None),
    ("item2-pool", ["2", "Enter", "Enter", "Enter", "Down", "Down", "Right", "Left", "PageDown",
                    "PageUp", "Tab", "Down", "Tab", "Escape"], None),
    ("item2-keys", ["2", "Enter", "Enter", "Enter", "a", "Enter", "Down", "Enter", "r",
                    ("lit", "1"), "Enter", "s", "Escape", "s", "2", "f", ("lit", "SMI"), "Enter",
                    "t", "t", "e", "Down", "e", "d", "Space", "x", "Space", "F1", "Escape",
                    "Escape"], None),
    ("item2-card", ["2", "Enter", "Enter", "Enter", "Enter", "Space", "Escape", "d", "Escape",
                    "x", "Escape", "Escape"], None),
    ("help", ["2", "Enter", "Enter", "Enter", "F1", "Escape", "Escape", "3", "Enter", "Enter",
              "Enter", "F1", "Escape", "Escape", "Escape"], None),
    ("item3-units", ["3", "Enter", "Enter", "Enter", "Enter", "Down", "s", "Escape", "d", "f",
                     "c", "t", "u", "Escape", "Escape", "Escape"], None),
    ("item3-warn", ["3", "Enter", "Enter", "Enter", "Enter", "d", "Escape", "Escape", "y",
                    "Escape", "Escape"], None),
    ("item4", ["4", "Enter", "Escape", "Escape", "4", "Enter", "Enter", "Escape"], None),
    ("item5", ["5", "Enter", "Enter", "Enter", "Enter", "Escape", "Escape"], None),
    ("item6", ["6", ("lit", "/nonexistent"), "Enter", "Escape", "6", ("lit", "."), "Enter",
               ("lit", "."), "Enter", "Space", "Escape", "Escape"], None),
    ("fatal", ["2", "Enter", "Enter", "Enter", "Space"], "rm-players"),
    ("main-S", ["S", "Escape"], None),
    # A key held down: its repeats arrive faster than the screen is drawn.
    ("held-key", ["2", "Enter", "Enter", "Enter", " ".join(["Down"] * 80), " ".join(["Up"] * 30),
                  "Tab", " ".join(["PageDown"] * 20), "Escape"], None),
]


def sh(*args, check=True, capture=False):
    return subprocess.run(args, check=check, text=True,
                          stdout=subprocess.PIPE if capture else None,
                          stderr=subprocess.DEVNULL if capture else None)


# The terminal's line-drawing set, as the glyphs it shows.
DEC_GRAPHICS = dict(zip("jklmnqtuvwx`a~0", "┘┐┌└┼─├┤┴┬│◆▒·█"))

SGR = re.compile(r"\x1b\[([0-9;:]*)m")


def parse_capture(text):
    """The screen of a `capture-pane -p -e -N` as rows of cells
    (char, fg, bg, bold, reverse, underline)."""
    grid = []
    state = {"fg": "d", "bg": "d", "bold": 0, "rev": 0, "ul": 0}
    for line in text.split("\n")[:ROWS]:
        row = []
        pos = 0
        while pos < len(line):
            m = SGR.match(line, pos)
            if m:
                apply_sgr(state, m.group(1))
                pos = m.end()
                continue
            if line[pos] in "\x0e\x0f":  # tmux marks line-drawing cells with SO and SI
                state["acs"] = line[pos] == "\x0e"
                pos += 1
                continue
            if line[pos] == "\x1b":  # another sequence: skip it
                m2 = re.compile(r"\x1b[\[\]][^a-zA-Z]*[a-zA-Z]").match(line, pos)
                pos = m2.end() if m2 else pos + 1
                continue
            ch = DEC_GRAPHICS.get(line[pos], line[pos]) if state.get("acs") else line[pos]
            row.append((ch, state["fg"], state["bg"], state["bold"], state["rev"],
                        state["ul"]))
            pos += 1
        # tmux leaves out the cells of a line past the last one written: default cells.
        while len(row) < COLS:
            row.append((" ", "d", "d", 0, 0, 0))
        grid.append([normal(c) for c in row[:COLS]])
    while len(grid) < ROWS:
        grid.append([(" ", "d", "d", 0, 0, 0)] * COLS)
    return grid


def normal(cell):
    """A blank's foreground and boldness cannot be seen: leave them out."""
    ch, fg, bg, bold, rev, ul = cell
    if ch == " " and not rev and not ul:
        return (ch, "-", bg, 0, 0, 0)
    return cell


def apply_sgr(state, params):
    p = [int(x) if x else 0 for x in re.split("[;:]", params)] if params else [0]
    i = 0
    while i < len(p):
        v = p[i]
        if v == 0:
            state.update(fg="d", bg="d", bold=0, rev=0, ul=0)
        elif v == 1:
            state["bold"] = 1
        elif v == 22:
            state["bold"] = 0
        elif v == 4:
            state["ul"] = 1
        elif v == 24:
            state["ul"] = 0
        elif v == 7:
            state["rev"] = 1
        elif v == 27:
            state["rev"] = 0
        elif 30 <= v <= 37:
            state["fg"] = v - 30
        elif 90 <= v <= 97:
            state["fg"] = v - 90 + 8
        elif v == 39:
            state["fg"] = "d"
        elif 40 <= v <= 47:
            state["bg"] = v - 40
        elif 100 <= v <= 107:
            state["bg"] = v - 100 + 8
        elif v == 49:
            state["bg"] = "d"
        elif v in (38, 48) and i + 1 < len(p):
            key = "fg" if v == 38 else "bg"
            if p[i + 1] == 5 and i + 2 < len(p):
                state[key] = p[i + 2]
                i += 2
            elif p[i + 1] == 2 and i + 4 < len(p):
                state[key] = "#%02x%02x%02x" % tuple(p[i + 2:i + 5])
                i += 4
        i += 1


class Session:
    def __init__(self, name, build, disk, term, locale, args):
        self.name = name
        env = f"TERM={term} LC_ALL={locale} LANG={locale}"
        cmd = f"cd {disk} && env {env} {build}/teamdisk {' '.join(args)}; sleep 30"
        sh("tmux", "new-session", "-d", "-s", name, "-x", str(COLS), "-y", str(ROWS), cmd)

    def send(self, step):
        if isinstance(step, tuple):
            sh("tmux", "send-keys", "-t", self.name, "-l", step[1])
        else:
            sh("tmux", "send-keys", "-t", self.name, *step.split(" "))

    def screen(self):
        text = sh("tmux", "capture-pane", "-p", "-e", "-N", "-t", self.name, capture=True).stdout
        cur = sh("tmux", "display-message", "-p", "-t", self.name,
                 "#{cursor_x} #{cursor_y} #{cursor_flag}", capture=True).stdout.strip()
        return parse_capture(text), cur

    def close(self):
        sh("tmux", "kill-session", "-t", self.name, check=False)


def describe(cell):
    ch, fg, bg, bold, rev, ul = cell
    flags = "".join(f for f, on in (("B", bold), ("R", rev), ("U", ul)) if on)
    return f"{ch!r} {fg}/{bg}{' ' + flags if flags else ''}"


def same(x, y, strict):
    if x == y:
        return True
    if strict:
        return False
    # Blanks are now drawn in the screen's black instead of the terminal's default.
    def black(c):
        return c[:2] + (0 if c[2] == "d" else c[2],) + c[3:]
    return black(x) == black(y)


def compare(a, b, strict=False):
    """Runs of differing cells: (row, first col, last col, old cell, new cell)."""
    runs = []
    for r in range(ROWS):
        c = 0
        while c < COLS:
            if not same(a[r][c], b[r][c], strict):
                start = c
                while c + 1 < COLS and not same(a[r][c + 1], b[r][c + 1], strict):
                    c += 1
                runs.append((r + 1, start + 1, c + 1, a[r][start], b[r][start]))
            c += 1
    return runs


def prepare(disk, how):
    if how == "rm-players":
        os.remove(os.path.join(disk, "PLAYERS.001"))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("old")
    ap.add_argument("new")
    ap.add_argument("--term", default="xterm-256color")
    ap.add_argument("--locale", default=None)
    ap.add_argument("--arg", action="append", default=[])
    ap.add_argument("--only", action="append", default=[])
    ap.add_argument("--strict", action="store_true",
                    help="count the terminal's default background apart from black")
    ap.add_argument("--trace", action="store_true", help="print the new screen at every step")
    ap.add_argument("--show", action="store_true", help="print both screens at each difference")
    o = ap.parse_args()
    locale = o.locale or ("C.UTF-8" if o.term in ("xterm-256color", "xterm") else "C")
    work = tempfile.mkdtemp(prefix="compare_screens.")
    base = os.path.join(work, "demo")
    sh(os.path.join(o.new, "teamdisk-util"), "demo", base, capture=True)
    differing = 0
    for name, steps, how in WALKS:
        if o.only and name not in o.only:
            continue
        # One build after the other on the same path: the menu's status line shows it.
        screens = []
        for build in (o.old, o.new):
            disk = os.path.join(work, name)
            shutil.rmtree(disk, ignore_errors=True)
            shutil.copytree(base, disk)
            if how:
                prepare(disk, how)
            session = Session(f"cmp-{os.getpid()}", os.path.abspath(build), disk, o.term, locale,
                              o.arg)
            shots = []
            try:
                time.sleep(PAUSE * 2)
                for i, step in enumerate(all_steps := ["<start>", "Space"] + steps):
                    if i > 0:
                        session.send(step)
                    time.sleep(PAUSE)
                    shots.append(session.screen())
            finally:
                session.close()
            screens.append(shots)
        for i, step in enumerate(all_steps):
            (ga, ca), (gb, cb) = screens[0][i], screens[1][i]
            runs = compare(ga, gb, o.strict)
            label = (step if isinstance(step, str) else step[1])[:30]
            if o.trace:
                print(f"-- {name} step {i} ({label})")
                for row in gb:
                    line = "".join(c[0] for c in row).rstrip()
                    if line:
                        print("   |" + line)
            if runs or ca != cb:
                differing += 1
                print(f"== {name} step {i} ({label}): {len(runs)} runs differ"
                      + (f"; cursor old {ca} new {cb}" if ca != cb else ""))
                for r, c1, c2, x, y in runs[:40]:
                    print(f"   row {r:2} col {c1:2}-{c2:2}: old {describe(x)}  new {describe(y)}")
                if o.show:
                    for r in sorted({run[0] for run in runs}):
                        print(f"   old {r:2}|" + "".join(c[0] for c in ga[r - 1]) + "|")
                        print(f"   new {r:2}|" + "".join(c[0] for c in gb[r - 1]) + "|")
    shutil.rmtree(work, ignore_errors=True)
    print(f"{differing} differing steps")
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
