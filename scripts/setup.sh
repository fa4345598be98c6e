#!/usr/bin/env bash
# Makes sure the Debian/Ubuntu packages teamdisk needs to build and test are installed.
set -euo pipefail

packages=(g++ cmake ninja-build pkg-config libncurses-dev libgtest-dev libvterm-dev libcli11-dev libbenchmark-dev nlohmann-json3-dev)
for option in "$@"; do
    case "$option" in
        # clang and its sanitizer and libFuzzer runtimes, for the sanitizer build and
        # scripts/fuzz.sh
        --clang) packages+=(clang-14 libclang-rt-14-dev) ;;
        # the package's dependencies (dpkg-shlibdeps) and the manual-page checks, for
        # scripts/package.sh
        --package) packages+=(dpkg-dev groff-base man-db) ;;
        # headless Chromium, the HTML checker and Python (for the screenshots), for
        # scripts/report_browser_check.sh
        --browser) packages+=(chromium tidy python3) ;;
        # SQLite's library and shell, measured beside the settle in bench/settle_sqlite_bench
        --bench) packages+=(sqlite3 libsqlite3-dev) ;;
        *) echo "setup.sh: unknown option $option" >&2; exit 2 ;;
    esac
done
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "teamdisk needs these packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    sudo apt-get update
    sudo DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
else
    echo "Install them with:"
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}"
    exit 1
fi
