#!/bin/bash
# Configures (once) and builds the fuzz targets in the binary folder $1
# (default out-fuzz), with clang and libFuzzer's coverage; further arguments
# go to the configuration (-DTG_FUZZ_SANITIZERS=OFF: coverage only, no
# AddressSanitizer and UndefinedBehaviorSanitizer). At most 8 compile jobs:
# the machine is usually shared.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-out-fuzz}"
shift || true
if [ ! -f "$out/CMakeCache.txt" ]; then
  CXX=clang++ cmake -S . -B "$out" -DTG_FUZZ=ON -DTG_BUILD_TESTS=OFF -DTG_BUILD_BENCHMARKS=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
fi
jobs=$(nproc)
if [ "$jobs" -gt 8 ]; then jobs=8; fi
cmake --build "$out" -j"$jobs" --target fuzzers >/dev/null
