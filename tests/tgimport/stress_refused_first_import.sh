#!/bin/bash
# A manual measurement, not run by ctest: RUNS pairs of first imports into a
# document that does not exist yet, started together: one refused (the sample
# with ';' for ',' in its data files, which gives no group) and one of
# 2,250 groups (gen_schedule_p --companies 300 --files 2). Each run is "ok"
# when the large import exited 0 and the document holds its 2,250 groups and
# passes the integrity check, "lost" when it exited 0 without them, "failed"
# when it exited with another status.
#   tests/tgimport/stress_refused_first_import.sh BUILD_DIR [RUNS] [WORK_DIR]
set -u
build="$(cd "$1" && pwd)"; runs="${2:-40}"; work="${3:-$(mktemp -d)}"
src="$(cd "$(dirname "$0")/../.." && pwd)"
tg="$build/tgimport/tgimport"
mkdir -p "$work" && cd "$work" || exit 1
if [ ! -d big ]; then "$build/tools/gen_schedule_p" --out big --companies 300 --files 2 >/dev/null || exit 1; fi
rm -rf semi && cp -r "$src/samples/small" semi && sed -i 's/,/;/g' semi/CAS*.csv
ok=0; lost=0; failed=0
for run in $(seq 1 "$runs"); do
    rm -f both.tgdb both.tgdb-wal both.tgdb-shm both.tgdb-journal
    TMPDIR="$work" "$tg" import semi --db both.tgdb >/dev/null 2>semi.err & refused=$!
    TMPDIR="$work" "$tg" import big --db both.tgdb >/dev/null 2>big.err & large=$!
    wait $refused; wait $large; status=$?
    groups=$(sqlite3 -readonly both.tgdb "SELECT count(*) FROM groups" 2>/dev/null || echo none)
    check=$(sqlite3 -readonly both.tgdb "PRAGMA integrity_check" 2>/dev/null || echo none)
    if [ "$status" = 0 ] && [ "$groups" = 2250 ] && [ "$check" = ok ]; then ok=$((ok + 1)); outcome=ok
    elif [ "$status" = 0 ]; then lost=$((lost + 1)); outcome=lost
    else failed=$((failed + 1)); outcome="failed: $(grep -m1 '^tgimport: [^w]' big.err)"; fi
    echo "run $run: exit $status, $groups groups, $outcome"
done
echo "$runs runs: $ok ok, $lost lost, $failed failed"
