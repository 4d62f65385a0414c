#!/bin/bash
# Installs the packages, builds and installs tgimport (into /usr/local, or
# PREFIX), imports the bundled sample and shows one triangle.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# Every option is given, so that a cache left by scripts/test.sh does not
# carry over; the tests stay as they are in out/ (the next test run
# configures them back on).
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
cmake -S . -B out -DCMAKE_BUILD_TYPE=Release -DTG_BUILD_TESTS=OFF -DTG_BUILD_BENCHMARKS=OFF -DTG_SANITIZE=OFF >/dev/null
cmake --build out -j"$(nproc)" --target tgimport
$SUDO cmake --install out --prefix "${PREFIX:-/usr/local}" >/dev/null
export PATH="${PREFIX:-/usr/local}/bin:$PATH"
rm -f sample.tgdb
tgimport import samples/small --db sample.tgdb
tgimport show "Allstate Ins Co Grp_86_WC_10x10" "PL(C)" --db sample.tgdb
