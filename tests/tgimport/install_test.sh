#!/bin/bash
# cmake --install into a fresh prefix: the installed tgimport finds its
# plug-in relative to itself, the manual page renders and names every command,
# the commands of the README's "A first session"
# run as typed, and the bash completion offers commands, options, the
# document's groups and a group's triangles.
# Usage: install_test.sh BINARY_DIR SAMPLE_DIR README
set -euo pipefail
binary_dir=$1
sample=$(cd "$2" && pwd)
readme=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/tgimport-install-XXXXXX")
trap 'rm -rf "$work"' EXIT
cmake --install "$binary_dir" --prefix "$work/prefix" >/dev/null

fail() { echo "install_test: $*" >&2; exit 1; }
[ -x "$work/prefix/bin/tgimport" ] || fail "no bin/tgimport"
[ -f "$work/prefix/lib/tgimport/diDURara.so" ] || fail "no lib/tgimport/diDURara.so"

# The manual page: groff reads it without a warning, and it has a section for every command of the table.
page=$work/prefix/share/man/man1/tgimport.1
[ -f "$page" ] || fail "no share/man/man1/tgimport.1"
groff -man -Tutf8 -ww -z "$page" 2>"$work/groff.err" || fail "groff: $(cat "$work/groff.err")"
[ ! -s "$work/groff.err" ] || fail "groff warns: $(cat "$work/groff.err")"
groff -man -Tascii -P-cbou "$page" 2>/dev/null >"$work/man.txt"
grep -q '^NAME' "$work/man.txt" || fail "the manual page has no NAME"
while read -r kind name _; do
    [ "$kind" = command ] || continue
    grep -q "^   tgimport $name" "$work/man.txt" || fail "the manual page has no section for $name"
done < <("$work/prefix/bin/tgimport" --completion-table)

# A copy of the installed tree elsewhere works as well: nothing points back
# into the binary folder.
cp -a "$work/prefix" "$work/moved"
export PATH="$work/moved/bin:$PATH"
cd "$work"
TMPDIR=$work tgimport import "$sample" --db doc.tgdb --quiet >import.out 2>import.err || fail "import: $(cat import.err)"
[ ! -s import.err ] || fail "--quiet printed: $(cat import.err)"
grep -q " triangle groups were created." import.out || fail "no summary: $(cat import.out)"
head -c 1 import.out | grep -q '[0-9]' || fail "the summary starts with a blank line"
tgimport --version | grep -q '^tgimport [0-9]' || fail "--version"
tgimport -V | grep -q '^tgimport [0-9]' || fail "-V"

# The README's first session, command by command as typed, in a folder that
# has the sample where the README has it (samples/small). Each ends with
# status 0 but the one that names no group, which lists the nearest names.
[ "$(command -v tgimport)" = "$work/moved/bin/tgimport" ] || fail "tgimport on the PATH is $(command -v tgimport)"
mkdir -p "$work/session/samples"
cp -r "$sample" "$work/session/samples/small"
mapfile -t session < <(sed -n '/^## A first session$/,/^## /p' "$readme" | grep '^    tgimport ' | sed 's/^    //')
[ "${#session[@]}" -ge 5 ] || fail "README: ${#session[@]} commands under \"A first session\""
for command in "${session[@]}"; do
    status=0
    (cd "$work/session" && TMPDIR=$work bash -c "$command") >"$work/session.out" 2>"$work/session.err" || status=$?
    case "$command" in
    "tgimport show allstate_86_wc_10 "*)
        [ "$status" -eq 1 ] || fail "README: '$command' ended with status $status"
        grep -q "^tgimport: .* no group 'allstate_86_wc_10'; the nearest: 'Allstate Ins Co Grp_86_WC_" "$work/session.err" ||
            fail "README: '$command' printed: $(cat "$work/session.err")"
        ;;
    *)
        [ "$status" -eq 0 ] || fail "README: '$command' ended with status $status: $(cat "$work/session.err")"
        [ -s "$work/session.out" ] || fail "README: '$command' printed nothing"
        ;;
    esac
done
for file in sample.tgdb sample-export/triangles.csv wc.html; do
    [ -s "$work/session/$file" ] || fail "README: the first session made no $file"
done

# The completion.
source "$work/moved/share/bash-completion/completions/tgimport"
complete_words() {
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _tgimport
    echo "${COMPREPLY[*]}"
}
[ "$(complete_words tgimport gr)" = "groups" ] || fail "commands: $(complete_words tgimport gr)"
[ "$(complete_words tgimport groups --sh)" = "--shape" ] || fail "options: $(complete_words tgimport groups --sh)"
[ "$(complete_words tgimport import x -)" != "" ] || fail "no options for import"
case " $(complete_words tgimport import x --q) " in *" --quiet "*) ;; *) fail "--quiet not offered" ;; esac
[ "$(complete_words tgimport export --format x)" = "xlsx" ] || fail "export formats"
[ "$(complete_words tgimport show --db doc.tgdb FM)" = 'FM\ Global_655_WC_10x10 FM\ Global_655_WC_20x10' ] ||
    fail "groups: $(complete_words tgimport show --db doc.tgdb FM)"
# After a group its triangles (the group as typed, quoted or with backslashes, or by its ID); after
# report any number of groups.
[ "$(complete_words tgimport show --db doc.tgdb 'FM\ Global_655_WC_10x10' PL)" = 'PL\(C\) PL\(I\)' ] ||
    fail "triangles: $(complete_words tgimport show --db doc.tgdb 'FM\ Global_655_WC_10x10' PL)"
[ "$(complete_words tgimport show --db doc.tgdb '"FM Global_655_WC_10x10"' Re)" = 'Reserves\ Held' ] ||
    fail "triangles of a quoted group: $(complete_words tgimport show --db doc.tgdb '"FM Global_655_WC_10x10"' Re)"
[ "$(complete_words tgimport show --db doc.tgdb 8 --ratios IL)" = 'IL\(C\) IL\(I\)' ] ||
    fail "triangles by ID: $(complete_words tgimport show --db doc.tgdb 8 --ratios IL)"
[ "$(complete_words tgimport show --db doc.tgdb nothing-like-it PL)" = "" ] || fail "triangles of no group"
[ "$(complete_words tgimport report --db doc.tgdb FM)" = 'FM\ Global_655_WC_10x10 FM\ Global_655_WC_20x10' ] ||
    fail "report groups: $(complete_words tgimport report --db doc.tgdb FM)"
[ "$(complete_words tgimport report --db doc.tgdb 8 --line WC FM)" = 'FM\ Global_655_WC_10x10 FM\ Global_655_WC_20x10' ] ||
    fail "report's second group: $(complete_words tgimport report --db doc.tgdb 8 --line WC FM)"
[ "$(complete_words tgimport report --db doc.tgdb 8 'FM\ Glob')" = 'FM\ Global_655_WC_10x10 FM\ Global_655_WC_20x10' ] ||
    fail "a group typed with a backslash: $(complete_words tgimport report --db doc.tgdb 8 'FM\ Glob')"
[ "$(complete_words tgimport show --db doc.tgdb '"FM Global_655_WC_1')" = 'FM\ Global_655_WC_10x10' ] ||
    fail "a group after an open quote: $(complete_words tgimport show --db doc.tgdb '"FM Global_655_WC_1')"
[ "$(complete_words tgimport lookback --db doc.tgdb 8 x)" = "" ] || fail "lookback takes one group"
[ "$(complete_words tgimport groups --db doc.tgdb --sort -loss)" = "-loss_ratio" ] || fail "sort columns"
[ "$(complete_words tgimport groups --db doc.tgdb --line W)" = "WC" ] || fail "lines"
echo "install_test: ok"
