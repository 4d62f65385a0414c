#!/bin/bash
# The import on one core, where the data files are read on the host's
# thread, gives what the import with its reading thread gives: the same
# summary and, byte for byte, the same export.
# Usage: one_core_test.sh TGIMPORT GEN_SCHEDULE_P
set -euo pipefail
tgimport=$1
generator=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/tgimport-one-core-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "one_core_test: $*" >&2; exit 1; }
command -v taskset >/dev/null || { echo "one_core_test: no taskset; skipped"; exit 0; }

# More blocks than the reading ring holds, over several files.
"$generator" --companies 60 --files 3 --out "$work/set" >/dev/null
export TMPDIR=$work
for run in threaded one-core; do
    pin=()
    [ "$run" = one-core ] && pin=(taskset -c 0)
    "${pin[@]}" "$tgimport" import "$work/set" --db "$work/$run.tgdb" --quiet >"$work/$run.out" 2>"$work/$run.err" ||
        fail "$run import: $(cat "$work/$run.err")"
    "$tgimport" export --db "$work/$run.tgdb" --out "$work/$run-export" >/dev/null || fail "$run export"
done
cmp -s "$work/threaded.out" "$work/one-core.out" || fail "the summaries differ: $(diff "$work/threaded.out" "$work/one-core.out")"
diff -r "$work/threaded-export" "$work/one-core-export" >/dev/null || fail "the exports differ"
grep -q " triangle groups were created." "$work/one-core.out" || fail "no groups: $(cat "$work/one-core.out")"
