#!/bin/bash
# Fuzzes every target (or the ones named) for a given time, all in parallel.
#   fuzz/run.sh [-t SECONDS] [-w WORKERS] [-f] [-p CPUS] [target ...]
# Each target runs WORKERS processes (default 2) for SECONDS (default 300),
# starting from its seeds in fuzz/corpus/<target>/ and growing a working
# corpus in out-fuzz/corpus/<target>/. Findings land in
# out-fuzz/findings/<target>/ (crash-*, leak-*, timeout-*, oom-*), the output
# in out-fuzz/logs/<target>.log. The targets' scratch files go to /dev/shm
# when it is there (a file system in memory: on a disk, creating and emptying
# the few files of every execution cost more than the execution).
#
#   -f  fast: the targets with libFuzzer's coverage only, without the
#       sanitizers (built in out-fuzz-fast), and without the entropic schedule
#       (its bookkeeping of feature frequencies took half of an execution of
#       the batch targets); several times as many executions a second. At the
#       end the corpus grown is run once more under AddressSanitizer and
#       UndefinedBehaviorSanitizer (out-fuzz), and a failure there counts as a
#       finding.
#   -p CPUS  one in-process fuzzer per worker instead of libFuzzer's -fork,
#       each pinned to a core of its own, taken in turn from CPUS (as taskset
#       takes them: "11-14", "3,5,7"; one core for every worker of every
#       target). The workers of a target share its corpus folder. On one core
#       the importer reads its data files on the calling thread instead of a
#       reading thread of its own (the reading steps are the same), which
#       saves a thread and its hand-over for every execution.
# Exit status: non-zero when a target had a finding.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds=300
workers=2
fast=0
cpus=""
while getopts "t:w:fp:" opt; do
  case "$opt" in
    t) seconds="$OPTARG" ;;
    w) workers="$OPTARG" ;;
    f) fast=1 ;;
    p) cpus="$OPTARG" ;;
    *) echo "usage: $0 [-t SECONDS] [-w WORKERS] [-f] [-p CPUS] [target ...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(plain_split quoted_split strip_quotes number_parse group_names data_rows batch batch_faults document)
fi

out="$root/out-fuzz"
"$root/fuzz/build.sh" "$out"
bin="$out"
flags=()
if [ "$fast" -eq 1 ]; then
  bin="$root/out-fuzz-fast"
  "$root/fuzz/build.sh" "$bin" -DTG_FUZZ_SANITIZERS=OFF -DCMAKE_BUILD_TYPE=Release
  flags=(-entropic=0)
fi
# The cores, one a worker: "11-14,3" as a list of numbers.
cpu_list=()
if [ -n "$cpus" ]; then
  IFS=, read -ra parts <<<"$cpus"
  for part in "${parts[@]}"; do
    if [[ "$part" == *-* ]]; then
      for ((c = ${part%-*}; c <= ${part#*-}; c++)); do cpu_list+=("$c"); done
    else
      cpu_list+=("$part")
    fi
  done
  if [ ${#cpu_list[@]} -lt $((${#targets[@]} * workers)) ]; then
    echo "$0: -p $cpus names ${#cpu_list[@]} cores for ${#targets[@]} targets of $workers workers" >&2
    exit 2
  fi
fi
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR="$(mktemp -d /dev/shm/tgfuzz-run-XXXXXX)"
  trap 'rm -rf "$TMPDIR"' EXIT
fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
pids=()
next_cpu=0
for target in "${targets[@]}"; do
  mkdir -p "$out/corpus/$target" "$out/findings/$target" "$out/logs/$target"
  dict=()
  if [ -f "$root/fuzz/dict/$target.dict" ]; then dict=(-dict="$root/fuzz/dict/$target.dict"); fi
  common=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "${flags[@]}" "${dict[@]}"
          -artifact_prefix="$out/findings/$target/")
  if [ ${#cpu_list[@]} -eq 0 ]; then
    # Each run works in a folder of its own: fork mode leaves its files there.
    ( cd "$out/logs/$target" &&
      "$bin/fuzz/fuzz_$target" -fork="$workers" -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1 \
        "${common[@]}" "$out/corpus/$target" "$root/fuzz/corpus/$target" >"$out/logs/$target.log" 2>&1 ) &
    pids+=($!)
  else
    : >"$out/logs/$target.log"
    for ((w = 1; w <= workers; w++)); do
      cpu=${cpu_list[$next_cpu]}
      next_cpu=$((next_cpu + 1))
      mkdir -p "$out/logs/$target/$w"
      ( cd "$out/logs/$target/$w" &&
        taskset -c "$cpu" "$bin/fuzz/fuzz_$target" "${common[@]}" \
          "$out/corpus/$target" "$root/fuzz/corpus/$target" >"$out/logs/$target.$w.log" 2>&1 ) &
      pids+=($!)
    done
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || true; done

status=0
for target in "${targets[@]}"; do
  findings=$(find "$out/findings/$target" -type f | wc -l)
  if [ ${#cpu_list[@]} -eq 0 ]; then
    # The last status line of a fork run starts with the number of executions so far.
    execs=$(grep -Eo '^#[0-9]+' "$out/logs/$target.log" | tail -1 | tr -d '#')
  else
    # The workers' last status lines, added up.
    execs=0
    for ((w = 1; w <= workers; w++)); do
      n=$(grep -Eo '^#[0-9]+' "$out/logs/$target.$w.log" | tail -1 | tr -d '#')
      execs=$((execs + ${n:-0}))
    done
  fi
  if [ "$fast" -eq 1 ]; then
    # The corpus grown, once more under the sanitizers.
    if ! "$out/fuzz/fuzz_$target" -runs=0 -timeout=30 -artifact_prefix="$out/findings/$target/sanitizers-" \
         "$out/corpus/$target" >"$out/logs/$target.sanitizers.log" 2>&1; then
      findings=$((findings + 1))
    fi
    inputs=$(find "$out/corpus/$target" -type f | wc -l)
    echo "$target: replayed $inputs inputs of the corpus under the sanitizers: $(tail -1 "$out/logs/$target.sanitizers.log")"
  fi
  echo "$target: ${seconds}s with $workers workers, ${execs:-?} executions, $findings finding(s)"
  if [ "$findings" -ne 0 ]; then status=1; fi
done
exit $status
