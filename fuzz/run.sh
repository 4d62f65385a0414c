#!/bin/bash
# Fuzzes every target (or the ones named) for a given time, all in parallel.
#   fuzz/run.sh [-t SECONDS] [-w WORKERS] [target ...]
# Each target runs WORKERS processes (default 2, libFuzzer's -fork) for
# SECONDS (default 300), starting from its seeds in fuzz/corpus/<target>/ and
# growing a working corpus in out-fuzz/corpus/<target>/. Findings land in
# out-fuzz/findings/<target>/ (crash-*, leak-*, timeout-*, oom-*), the output
# in out-fuzz/logs/<target>.log. Exit status: non-zero when a target had a finding.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds=300
workers=2
while getopts "t:w:" opt; do
  case "$opt" in
    t) seconds="$OPTARG" ;;
    w) workers="$OPTARG" ;;
    *) echo "usage: $0 [-t SECONDS] [-w WORKERS] [target ...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(plain_split quoted_split strip_quotes number_parse group_names batch batch_faults document)
fi

out="$root/out-fuzz"
"$root/fuzz/build.sh" "$out"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
pids=()
for target in "${targets[@]}"; do
  mkdir -p "$out/corpus/$target" "$out/findings/$target" "$out/logs/$target"
  dict=()
  if [ -f "$root/fuzz/dict/$target.dict" ]; then dict=(-dict="$root/fuzz/dict/$target.dict"); fi
  # Each run works in a folder of its own: fork mode leaves its files there.
  ( cd "$out/logs/$target" &&
    "$out/fuzz/fuzz_$target" -fork="$workers" -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1 \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "${dict[@]}" \
      -artifact_prefix="$out/findings/$target/" \
      "$out/corpus/$target" "$root/fuzz/corpus/$target" >"$out/logs/$target.log" 2>&1 ) &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || true; done

status=0
for target in "${targets[@]}"; do
  findings=$(find "$out/findings/$target" -type f | wc -l)
  # The last status line of a fork run starts with the number of executions so far.
  execs=$(grep -Eo '^#[0-9]+' "$out/logs/$target.log" | tail -1 | tr -d '#')
  echo "$target: ${seconds}s with $workers workers, ${execs:-?} executions, $findings finding(s)"
  if [ "$findings" -ne 0 ]; then status=1; fi
done
exit $status
