#!/usr/bin/env bash
# Makes sure that the Windows build can be made and tested here: the mingw-w64 cross compiler
# (posix thread model) and wine, installed from the Debian packages when missing. Prints nothing
# on standard output; says what it installs on standard error.
set -euo pipefail

have() {
  command -v x86_64-w64-mingw32-g++-posix >/dev/null && command -v wine >/dev/null &&
    command -v wineserver >/dev/null
}
have && exit 0

sudo=
if [[ $(id -u) != 0 ]]; then sudo=sudo; fi
echo "windows: installing the mingw-w64 toolchain and wine from the Debian packages" >&2
$sudo apt-get update >&2
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends \
  g++-mingw-w64-x86-64-posix wine wine64 >&2
have || { echo "windows: the toolchain or wine is still missing" >&2; exit 1; }
