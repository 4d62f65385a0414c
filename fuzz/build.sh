#!/bin/bash
# Configures (once) and builds the fuzz targets in the binary folder $1
# (default out-fuzz), with clang, ASan, UBSan and libFuzzer's coverage.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-out-fuzz}"
if [ ! -f "$out/CMakeCache.txt" ]; then
  CXX=clang++ cmake -S . -B "$out" -DTG_FUZZ=ON -DTG_BUILD_TESTS=OFF -DTG_BUILD_BENCHMARKS=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$out" -j"$(nproc)" --target fuzzers >/dev/null
