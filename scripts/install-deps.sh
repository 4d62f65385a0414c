#!/bin/bash
# Installs the Debian 12 packages the build needs (as root, or through sudo).
# With --windows also those of the 32-bit Windows build, listed after the
# "# --windows" line of packages.txt; wine32 needs the i386 architecture.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
windows=0
if [ "${1:-}" = "--windows" ]; then windows=1; fi
if [ "$windows" = 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
$SUDO apt-get update -qq
if [ "$windows" = 1 ]; then
  packages="$(grep -v '^#' "$here/packages.txt")"
else
  packages="$(sed '/^# --windows/,$d' "$here/packages.txt" | grep -v '^#')"
fi
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $packages
