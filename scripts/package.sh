#!/usr/bin/env bash
# Installs the build in build/ into a temporary prefix and runs the installed programs
# from there, checks the manual pages, then makes the Debian package
# (build/teamdisk_VERSION_ARCH.deb) and checks what it holds and depends on.
# With --try-deb also installs the package with apt-get, runs it and removes it with
# dpkg -r (as root; CI does this on its throw-away machine).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --package
scripts/build.sh >/dev/null

fail() { echo "package: $*" >&2; exit 1; }
quietly() {  # COMMAND...: runs it, showing its output only when it fails
    local out
    out="$("$@" 2>&1)" || { echo "$out" >&2; fail "$* failed"; }
}
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The programs the user gets: a demo disk made and checked by the installed teamdisk-util,
# the version and help of the installed teamdisk.
check_programs() {  # BIN_DIR
    local bin="$1" disk="$work/disk-$RANDOM"
    "$bin/teamdisk-util" demo "$disk" >/dev/null || fail "$bin/teamdisk-util demo failed"
    "$bin/teamdisk-util" check "$disk" >/dev/null || fail "the installed demo disk does not check"
    [ "$("$bin/teamdisk" --version)" = "$("$bin/teamdisk-util" --version | sed 's/-util//')" ] ||
        fail "teamdisk and teamdisk-util give different versions"
    "$bin/teamdisk" --version | grep -qx "teamdisk [0-9][0-9.]*" || fail "teamdisk --version"
    "$bin/teamdisk" --help | grep -q "^Usage: teamdisk" || fail "teamdisk --help"
}

prefix="$work/prefix"
quietly cmake --install build --prefix "$prefix"
for f in bin/teamdisk bin/teamdisk-util share/man/man1/teamdisk.1 \
    share/man/man1/teamdisk-util.1 share/doc/teamdisk/README.md share/doc/teamdisk/guide.md; do
    [ -f "$prefix/$f" ] || fail "cmake --install put no $f"
done
check_programs "$prefix/bin"
echo "install: $(cd "$prefix" && find . -type f | sort | tr '\n' ' ')"

# The manual pages: no warning from groff, a whatis entry for each, and man shows them.
for page in "$prefix"/share/man/man1/*.1; do
    out="$(groff -ww -z -man "$page" 2>&1)"
    [ -z "$out" ] || fail "groff warns about $page: $out"
    lexgrog "$page" >/dev/null || fail "lexgrog finds no whatis entry in $page"
    out="$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)"
    [ -z "$out" ] || fail "man warns about $page: $out"
done
echo "manual pages: clean"

rm -f build/teamdisk_*.deb
quietly cpack --config build/CPackConfig.cmake -B build
deb="$(ls build/teamdisk_*.deb)"
info="$(dpkg-deb -I "$deb")"
contents="$(dpkg-deb -c "$deb" | awk '{print $NF}')"
for f in ./usr/bin/teamdisk ./usr/bin/teamdisk-util ./usr/share/man/man1/teamdisk.1.gz \
    ./usr/share/man/man1/teamdisk-util.1.gz ./usr/share/doc/teamdisk/README.md ./usr/share/doc/teamdisk/guide.md; do
    grep -qx "$f" <<<"$contents" || fail "$deb holds no $f"
done
depends="$(sed -n 's/^ Depends: //p' <<<"$info")"
for lib in libc6 libncursesw6 libstdc++6; do
    grep -q "\b$lib\b" <<<"$depends" || fail "$deb does not depend on $lib: $depends"
done
echo "$deb: depends on $depends"

if [ "${1:-}" = "--try-deb" ]; then
    [ "$(id -u)" -eq 0 ] || fail "--try-deb installs the package, and needs root"
    DEBIAN_FRONTEND=noninteractive quietly apt-get install -y "./$deb"
    check_programs /usr/bin
    man -w teamdisk >/dev/null && man -w teamdisk-util >/dev/null || fail "man finds no page"
    quietly dpkg -r teamdisk
    left="$(ls /usr/bin/teamdisk /usr/bin/teamdisk-util /usr/share/doc/teamdisk \
        /usr/share/man/man1/teamdisk.1.gz /usr/share/man/man1/teamdisk-util.1.gz 2>/dev/null || true)"
    [ -z "$left" ] || fail "dpkg -r left $left"
    echo "$deb: installed with apt-get, run, removed with dpkg -r"
fi
