#!/bin/bash
# Every command of tgimport and its main variants on a sample file set: the
# standard output, standard error and exit status of each, and every file
# they write (a workbook as its unzipped XML), in a folder, so that two builds
# can be compared byte for byte:
#
#   tests/tgimport/golden_outputs.sh out/tgimport/tgimport samples/small /tmp/before
#   (change, build)
#   tests/tgimport/golden_outputs.sh out/tgimport/tgimport samples/small /tmp/after
#   diff -r /tmp/before /tmp/after
#
# The folder the commands run in is written as $WORK and the date in the
# importer's log name as YYYYMMDD; the creation and modification times in a workbook are blanked.
# Usage: golden_outputs.sh TGIMPORT SAMPLE_DIR OUT_DIR
set -uo pipefail
tgimport=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
sample=$(cd "$2" && pwd)
out=$3
rm -rf "$out"
mkdir -p "$out/files"
out=$(cd "$out" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/tgimport-golden-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/samples"
cp -r "$sample" "$work/samples/small"
# The CAS extracts of the tests, for convert-cas.
cp -r "$(dirname "$0")/../fixtures/cas" "$work/cas"
cd "$work"
unset LC_ALL LC_CTYPE LC_NUMERIC LC_MESSAGES LANG LANGUAGE COLUMNS

normalize() { sed -e "s|$work|\$WORK|g" -e 's/imported on [0-9]\{8\}/imported on YYYYMMDD/g'; }

n=0
# run NAME ARG...: tgimport ARG... in the work folder.
run() {
    local name
    n=$((n + 1))
    name=$(printf '%03d-%s' "$n" "$1")
    shift
    printf '%s\n' "$*" >"$out/$name.cmd"
    TMPDIR=$work "$tgimport" "$@" >"$work/stdout" 2>"$work/stderr"
    echo $? >"$out/$name.rc"
    normalize <"$work/stdout" >"$out/$name.out"
    normalize <"$work/stderr" >"$out/$name.err"
}

# keep NAME PATH...: copies of files a command wrote (a workbook unzipped).
keep() {
    local name=$1 path
    shift
    mkdir -p "$out/files/$name"
    for path in "$@"; do
        if [[ $path == *.xlsx ]]; then
            mkdir -p "$out/files/$name/$(basename "$path")"
            (cd "$out/files/$name/$(basename "$path")" && unzip -q "$work/$path" &&
                sed -i -E 's,<dcterms:(created|modified)[^<]*</dcterms:[a-z]*>,,g' docProps/core.xml)
        elif [ -d "$path" ]; then
            local f
            for f in "$path"/*; do keep "$name/$(basename "$path")" "$f"; done
        else
            normalize <"$path" >"$out/files/$name/$(basename "$path")"
        fi
    done
}

G="Allstate Ins Co Grp_86_WC_10x10"

# Help, version and usage errors.
run help-top --help
run help-short -h
run help-word help
run version --version
run version-short -V
for command in list import check groups variables show export report screen lookback convert-cas; do
    run "help-$command" "$command" --help
    run "help-word-$command" help "$command"
done
run help-unknown help bogus
run no-command
run unknown-command bogus
run unknown-top-option -x
run plugin-no-value --plugin
run plugin-empty --plugin=
run list-no-path list
run import-no-path import
run check-no-path check
run show-no-group show
run show-too-many show a b c
run show-premiums-and-exposures show "$G" --premiums --exposures
run show-triangle-and-premiums show "$G" "PL(C)" --premiums
run show-ratios-no-triangle show "$G" --ratios
run show-csv-no-triangle show "$G" --csv
run show-method-no-triangle show "$G" --method mack
run show-tail-no-method show "$G" "PL(C)" --tail 1.05
run export-no-out export
run report-nothing report --out r.html
run report-no-out report "$G"
run report-line-groups-no-line report "$G" --line-groups --out r.html
run groups-argument groups extra
run groups-bad-format groups --format xml
run export-bad-format export --format xml --out x
run groups-bad-sort groups --sort bogus
run groups-bad-shape groups --shape 5x5
run groups-bad-company groups --company abc
run groups-db-no-value groups --db
run groups-db-empty groups --db=
run import-select-empty import samples/small --select =a
run import-flag-value import samples/small --update=1
run import-unknown-option import samples/small --bogus
run groups-unknown-option groups --force
run groups-help-among groups --bogus-later --help
run double-dash list -- -x

# Reading file sets.
run list list samples/small
run list-file list "samples/small/General Info.csv" "samples/small/CAS Schedule1 20131231.csv"
run list-missing list no-such-folder
mkdir -p empty
run list-empty list empty
run check check samples/small
run check-quiet check samples/small --quiet
run check-select check samples/small --select "$G" --quiet
run check-select-unknown check samples/small --select nobody
run check-skip-variables check samples/small --skip-variables --quiet

# Imports.
run import import samples/small --db doc.tgdb
run import-again import samples/small --db doc.tgdb
run import-update-verbose import samples/small --db doc.tgdb --update --verbose
run import-select import samples/small --db sel.tgdb --select "$G=Renamed" --select "Total_99200_WC_10x10" --quiet
run import-select-twice import samples/small --db sel2.tgdb --select "$G=A" --select "$G=B"
run import-strict import samples/small --db strict.tgdb --strict --quiet
run import-skip-variables import samples/small --db novars.tgdb --skip-variables --quiet
run import-default-db import samples/small --quiet
run import-missing-plugin import samples/small --db p.tgdb --plugin ./no-such-plugin.so
for db in doc sel strict novars triangles; do
    if [ -f "$db.tgdb" ]; then sqlite3 "$db.tgdb" .dump >"$out/files/$db.tgdb.sql"; fi
done

# groups
run groups groups --db doc.tgdb
run groups-default-db groups
for format in csv tsv json table; do run "groups-$format" groups --db doc.tgdb --format "$format"; done
run groups-sort-desc groups --db doc.tgdb --sort -loss_ratio
run groups-sort-group groups --db doc.tgdb --sort group --format csv
run groups-line groups --db doc.tgdb --line WC --sort -loss_ratio
run groups-company groups --db doc.tgdb --company 86 --company 655
run groups-name groups --db doc.tgdb --name allstate --format json
run groups-shape groups --db doc.tgdb --shape 10x10 --format tsv
run groups-nothing groups --db doc.tgdb --line XX
run groups-no-document groups --db missing.tgdb
printf 'not a database' >junk.tgdb
run groups-junk-document groups --db junk.tgdb

# show
run show-group show "$G" --db doc.tgdb
run show-id show 2 --db doc.tgdb
run show-prefix show total_99200_wc_10 --db doc.tgdb
run show-nearest show allstate_86_wc_10 --db doc.tgdb
run show-ambiguous show Total --db doc.tgdb
run show-triangle show "$G" "PL(C)" --db doc.tgdb
run show-triangle-case show "$G" "pl(c)" --db doc.tgdb
run show-triangle-unknown show "$G" "XX" --db doc.tgdb
run show-ratios show "$G" "PL(C)" --ratios --db doc.tgdb
run show-ratios-industry show "Total_99200_WC_20x10" "IL(C)" --ratios --db doc.tgdb
run show-csv show "$G" "PL(C)" --csv --db doc.tgdb
run show-csv-ratios show "$G" "PL(C)" --csv --ratios --db doc.tgdb
run show-mack show "$G" "PL(C)" --method mack --db doc.tgdb
run show-methods show "$G" "PL(C)" --method chain-ladder --method bf --method cape-cod --method benktander --method mack --db doc.tgdb
run show-methods-options show "$G" "IL(C)" --method bf --method mack --tail exponential --elr 0.7 --averages latest-5 --db doc.tgdb
run show-method-industry show "$G" "PL(C)" --method mack --averages industry --db doc.tgdb
run show-premiums show "$G" --premiums --db doc.tgdb
run show-exposures show 2 --exposures --db doc.tgdb
run show-renamed show Renamed --db sel.tgdb
run show-no-variables show "$G" --db novars.tgdb

# export
run export-csv export --db doc.tgdb --out exp-csv
keep export-csv exp-csv
run export-json export --db doc.tgdb --out exp-json --format json
keep export-json exp-json
run export-xlsx export --db doc.tgdb --out exp-xlsx --format=xlsx --company 86 --shape 20x10
keep export-xlsx exp-xlsx/triangles.xlsx
run export-company export --db doc.tgdb --out exp-86 --company 86
keep export-company exp-86
run export-earlier export --db doc.tgdb --out exp-86 --format json
run export-force export --db doc.tgdb --out exp-86 --format json --force
keep export-force exp-86
run export-nothing export --db doc.tgdb --out exp-none --line XX
run export-into-file export --db doc.tgdb --out "samples/small/General Info.csv"
run export-no-document export --db missing.tgdb --out x

# report
run report-line report --line WC --line-groups --db doc.tgdb --out wc.html
keep report-line wc.html
run report-groups report "$G" Total_99200_WC_10x10 --db doc.tgdb --out groups.html
keep report-groups groups.html
run report-unknown-group report nobody --db doc.tgdb --out x.html
run report-unknown-line report --line XX --db doc.tgdb --out x.html
run report-into-folder report "$G" --db doc.tgdb --out exp-csv

# variables, screen, lookback
run variables variables --db doc.tgdb
run screen-line screen --line WC --db doc.tgdb
run screen-csv screen --line WC --format csv --db doc.tgdb
run screen-tsv screen --line PPA --shape 20x10 --format tsv --db doc.tgdb
run screen-json screen --line WC --triangle "IL(C)" --format json --sort company_name --top 2 --threshold 2 \
    --bands 1000,10000 --db doc.tgdb
run screen-no-line screen --db doc.tgdb
run screen-bad-sort screen --line WC --sort bogus --db doc.tgdb
run screen-bad-top screen --line WC --top 0 --db doc.tgdb
run screen-unknown-line screen --line XX --db doc.tgdb
run lookback-line lookback --line WC --db doc.tgdb
run lookback-group lookback "$G" --method chain-ladder --method bf --method cape-cod --db doc.tgdb
run lookback-json lookback --line WC --years-back 3 --format json --sort -distance --top 2 --db doc.tgdb
run lookback-csv lookback "$G" --format csv --triangle "IL(C)" --db doc.tgdb
run lookback-group-and-line lookback "$G" --line WC --db doc.tgdb
run lookback-group-top lookback "$G" --top 2 --db doc.tgdb
run lookback-bad-sort lookback --line WC --sort bogus --db doc.tgdb

# convert-cas
run convert-cas convert-cas cas/clrd-part.csv --out cas-part
keep convert-cas cas-part
run convert-cas-line convert-cas cas/wkcomp_pos-part.csv --out cas-2013 --statement-year 2013
keep convert-cas-line cas-2013
run convert-cas-into-csv convert-cas cas/clrd-part.csv --out samples/small
run convert-cas-no-out convert-cas cas/clrd-part.csv
run convert-cas-missing convert-cas cas/missing.csv --out cas-missing

# The names of a group's triangles (what the completion offers after a group).
run show-triangle-names show "$G" --triangles --db doc.tgdb
run show-triangle-names-and-triangle show "$G" "PL(C)" --triangles --db doc.tgdb

# export to the standard output: JSON; the other formats refused.
run export-json-stdout export --db doc.tgdb --out - --format json --company 655
run export-csv-stdout export --db doc.tgdb --out -
run export-xlsx-stdout export --db doc.tgdb --out - --format xlsx

# Everything else the commands left in the work folder, by name.
(find . \( -path ./samples -o -path ./cas \) -prune -o -print | sort) | normalize >"$out/files/listing"
echo "golden_outputs: $n commands into $out"
