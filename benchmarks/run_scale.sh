#!/usr/bin/env bash
# Scale benchmarks of the importer on generated Schedule P file sets.
#
#   benchmarks/run_scale.sh [OUT_DIR] [SIZES]
#
# OUT_DIR  CMake binary folder, built in Release (default: out-bench in the
#          source tree); the tables are also written to OUT_DIR/scale-results.md.
# SIZES    sizes of gen_schedule_p, quoted (default: "10pct full"; also "small").
# REPEAT   (environment) runs of each measurement, best time kept (default 3).
# TWO_CORES (environment) 1 (default): also measure getline, import and
#          tgimport limited to cores 0 and 1 (taskset); 0: skip that run.
#
# The sets are generated once per run into a temporary folder, which is
# removed at the end; the import logs go there too.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
OUT=${1:-$ROOT/out-bench}
SIZES=${2:-"10pct full"}
JOBS=$(nproc)
REPEAT=${REPEAT:-3}
TWO_CORES=${TWO_CORES:-1}

echo "== building in $OUT (Release)" >&2
cmake -S "$ROOT" -B "$OUT" -DCMAKE_BUILD_TYPE=Release -DTG_BUILD_TESTS=OFF >/dev/null
cmake --build "$OUT" -j"$JOBS" --target gen_schedule_p bench_scale >&2

# bench_scale knows where both are built; an empty path makes it skip the rows.
SKIP=()
if ! cmake --build "$OUT" -j"$JOBS" --target diDURara >&2; then
  echo "note: the plug-in does not build; check, import and tgimport are skipped" >&2
  SKIP+=(--plugin "" --tgimport "")
elif ! cmake --build "$OUT" -j"$JOBS" --target tgimport >/dev/null 2>&1; then
  echo "note: tgimport is not built (no target yet, or it does not build); its row is skipped" >&2
  SKIP+=(--tgimport "")
fi

SETS=$(mktemp -d "${TMPDIR:-/tmp}/tg_scale.XXXXXX")
trap 'rm -rf "$SETS"' EXIT
RESULTS="$OUT/scale-results.md"
{
  echo "## Scale benchmarks"
  echo
  echo "$(date -u '+%Y-%m-%d %H:%M UTC'); $(nproc) cores ($(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //')), $(free -g | awk '/^Mem:/{print $2}') GB memory;" \
       "commit $(git -C "$ROOT" rev-parse --short HEAD 2>/dev/null || echo unknown); sets from gen_schedule_p --seed 42."
} | tee "$RESULTS"

for SIZE in $SIZES; do
  echo "== generating $SIZE" >&2
  "$OUT/tools/gen_schedule_p" --size "$SIZE" --out "$SETS/$SIZE" >&2
  mkdir -p "$SETS/work" "$SETS/tmp"
  echo "== measuring $SIZE" >&2
  TMPDIR="$SETS/tmp" "$OUT/benchmarks/bench_scale" --set "$SETS/$SIZE" --label "$SIZE" --repeat "$REPEAT" \
    --work "$SETS/work" ${SKIP[@]+"${SKIP[@]}"} | tee -a "$RESULTS"
  # Users' machines may have only two cores: the floor and the importer's
  # rows again on cores 0 and 1 alone.
  if [ "$TWO_CORES" = 1 ] && command -v taskset >/dev/null && [ "$(nproc)" -gt 2 ]; then
    echo "== measuring $SIZE on two cores" >&2
    TMPDIR="$SETS/tmp" taskset -c 0,1 "$OUT/benchmarks/bench_scale" --set "$SETS/$SIZE" --label "$SIZE, two cores" \
      --repeat "$REPEAT" --only getline,import,tgimport --work "$SETS/work" ${SKIP[@]+"${SKIP[@]}"} | tee -a "$RESULTS"
  fi
  rm -rf "$SETS/$SIZE" "$SETS/tmp"/*
done
echo >&2
echo "tables written to $RESULTS" >&2
