#!/bin/bash
# Installs, builds and runs every test: once as built, the fuzz targets
# over their seeds, once more under AddressSanitizer and
# UndefinedBehaviorSanitizer, and last the 32-bit Windows build under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs="$(nproc)"
# Every option is given, so that a cache left by scripts/demo.sh (tests off)
# does not carry over.
cmake -S . -B out -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTG_BUILD_TESTS=ON -DTG_BUILD_BENCHMARKS=ON -DTG_SANITIZE=OFF >/dev/null
cmake --build out -j"$jobs"
ctest --test-dir out --output-on-failure -j"$jobs"
fuzz/smoke.sh
# The Release build of scripts/demo.sh and the benchmarks: the optimiser's
# warnings (errors here) differ from those of the builds above.
cmake -S . -B out-release -DCMAKE_BUILD_TYPE=Release -DTG_BUILD_TESTS=OFF -DTG_BUILD_BENCHMARKS=ON -DTG_SANITIZE=OFF >/dev/null
cmake --build out-release -j"$jobs"
cmake -S . -B out-asan -DCMAKE_BUILD_TYPE=Debug -DTG_SANITIZE=ON -DTG_BUILD_TESTS=ON -DTG_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build out-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir out-asan --output-on-failure -j"$jobs"
scripts/test-windows.sh
