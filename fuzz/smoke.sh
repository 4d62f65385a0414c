#!/bin/bash
# CI: builds the fuzz targets if needed and runs each over its seed corpus
# in fuzz/corpus/<target>/ only (every seed once, no new inputs).
# Exit status: non-zero when any seed crashes, leaks or breaks an expectation.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/out-fuzz"
"$root/fuzz/build.sh" "$out"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
status=0
for target in plain_split quoted_split strip_quotes number_parse group_names data_rows batch batch_faults document; do
  if "$out/fuzz/fuzz_$target" -runs=0 -timeout=30 -artifact_prefix="$scratch/$target-" \
       "$root/fuzz/corpus/$target" >"$scratch/$target.log" 2>&1; then
    echo "fuzz_$target: $(ls "$root/fuzz/corpus/$target" | wc -l) seeds passed"
  else
    echo "fuzz_$target: FAILED"
    tail -40 "$scratch/$target.log"
    status=1
  fi
done
exit $status
