#!/bin/bash
# Installs, cross-compiles the importer, the plug-in DLL, the stand-in host and
# their tests for 32-bit Windows (MinGW-w64), checks that the DLL exports its
# factory alone, and runs the tests under 32-bit Wine, headless.
#
# The binary folder is out-win32/ (programs and DLLs in out-win32/bin/); Wine's
# configuration lives in out-win32/wine/, apart from the user's own.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --windows
jobs="$(nproc)"
cmake -S . -B out-win32 --toolchain cmake/i686-w64-mingw32.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build out-win32 -j"$jobs"

# The plug-in exports the factory and the last batch's account, nothing else.
exports="$(i686-w64-mingw32-objdump -p out-win32/bin/diDURara.dll |
           sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^\s*\[ *[0-9]*\] //p' | sort | tr '\n' ' ')"
if [ "$exports" != "GetAMBestBatchAccount GetAMBestCSVImporter " ]; then
  echo "diDURara.dll exports: ${exports:-nothing}; expected GetAMBestBatchAccount and GetAMBestCSVImporter" >&2
  exit 1
fi
echo "diDURara.dll exports GetAMBestBatchAccount and GetAMBestCSVImporter alone"

export WINEPREFIX="$PWD/out-win32/wine" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# One Wine server for every test, started and the configuration made before
# the tests run in parallel: programs that start together on a configuration
# not yet made each start a server, and one of them can fail to reach its own
# ("wine: chdir to /tmp/wine-.../server-...: No such file or directory").
mkdir -p "$WINEPREFIX"
wineserver -p
wine wineboot --init >/dev/null 2>&1
status=0
ctest --test-dir out-win32 --output-on-failure -j"$jobs" || status=$?
wineserver -k 2>/dev/null || true
exit "$status"
