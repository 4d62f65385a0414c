#!/bin/bash
# Makes the README's screenshots of `tgimport report` from the bundled sample:
# a group's section (docs/screenshots/report-group.png), a line's page
# (docs/screenshots/report-line.png) and the index of the folder report
# (docs/screenshots/report-index.png), rendered by headless Chromium.
# Usage: scripts/screenshots.sh [BINARY_DIR]   (default out/, configured when missing)
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
bin="${1:-out}"
[ -f "$bin/CMakeCache.txt" ] || cmake -S . -B "$bin" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$bin" -j"$(nproc)" --target tgimport >/dev/null
tgimport="$(cd "$bin" && pwd)/tgimport/tgimport"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cd "$work"
"$tgimport" import "$root/samples/small" --db sample.tgdb >/dev/null 2>&1
"$tgimport" report "Allstate Ins Co Grp_86_WC_10x10" --db sample.tgdb --out group.html
"$tgimport" report --line WC --line-groups --db sample.tgdb --out line.html
"$tgimport" report --db sample.tgdb --out folder

shoot() { # FILE.html WIDTH,HEIGHT OUT.png
  local sandbox=()
  [ "$(id -u)" -ne 0 ] || sandbox=(--no-sandbox) # Chromium refuses to run as root with its sandbox
  chromium --headless "${sandbox[@]}" --disable-gpu --disable-quic --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync --host-resolver-rules="MAP * ~NOTFOUND" \
    --user-data-dir="$work/profile" --hide-scrollbars --window-size="$2" --screenshot="$3" "file://$work/$1" 2>/dev/null
}
mkdir -p "$root/docs/screenshots"
shoot group.html 1280,2300 "$root/docs/screenshots/report-group.png"
shoot line.html 1280,900 "$root/docs/screenshots/report-line.png"
shoot folder/index.html 1680,1000 "$root/docs/screenshots/report-index.png"
ls -l "$root/docs/screenshots"
