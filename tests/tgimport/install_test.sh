#!/bin/bash
# cmake --install into a fresh prefix: the installed tgimport finds its
# plug-in relative to itself, and the bash completion offers commands,
# options and the document's groups.
# Usage: install_test.sh BINARY_DIR SAMPLE_DIR
set -euo pipefail
binary_dir=$1
sample=$(cd "$2" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/tgimport-install-XXXXXX")
trap 'rm -rf "$work"' EXIT
cmake --install "$binary_dir" --prefix "$work/prefix" >/dev/null

fail() { echo "install_test: $*" >&2; exit 1; }
[ -x "$work/prefix/bin/tgimport" ] || fail "no bin/tgimport"
[ -f "$work/prefix/lib/tgimport/diDURara.so" ] || fail "no lib/tgimport/diDURara.so"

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
[ "$(complete_words tgimport groups --db doc.tgdb --sort -loss)" = "-loss_ratio" ] || fail "sort columns"
[ "$(complete_words tgimport groups --db doc.tgdb --line W)" = "WC" ] || fail "lines"
echo "install_test: ok"
