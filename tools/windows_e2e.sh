#!/usr/bin/env bash
# Runs the end-to-end tests against the Windows program under wine: the test binary of the POSIX
# build in BUILD_DIR drives EXE through the Site fixture, wrapped in wine. The wine prefix is a
# fresh one under build/, made once; wine runs without a display, never asks anything and opens
# no window, and one wine server serves every run and is stopped at the end.
#   tools/windows_e2e.sh BUILD_DIR EXE [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$1
exe=$(realpath "$2")
jobs=${3:-4}

export WINEPREFIX=$PWD/build/wine-prefix
export WINEDEBUG=-all
# No Mono or Gecko: their installers would ask, and nothing here needs them.
export WINEDLLOVERRIDES="mscoree=;mshtml="
unset DISPLAY WAYLAND_DISPLAY

if [[ ! -f $WINEPREFIX/system.reg ]]; then
  mkdir -p "$WINEPREFIX"
  timeout 300 wineboot --init </dev/null >/dev/null 2>&1 || true
  timeout 120 wineserver --wait || true
fi
wineserver --persistent
trap 'wineserver --kill >/dev/null 2>&1 || true' EXIT

# The banner names the compiler that built the program, from its own macros.
macros=$(x86_64-w64-mingw32-g++-posix -dM -E -x c++ /dev/null)
version() { sed -n "s/^#define $1 //p" <<<"$macros"; }
export WEBTRAWL_E2E_COMPILER="GCC $(version __GNUC__).$(version __GNUC_MINOR__).$(version __GNUC_PATCHLEVEL__)"

suites=$(grep -ho '^TEST_F([A-Za-z0-9_]*' tests/e2e/*_test.cc | cut -c8- | sort -u | paste -sd'|')
WEBTRAWL_E2E_WRAPPER=wine WEBTRAWL_E2E_PROGRAM=$exe \
  ctest --test-dir "$build_dir" --output-on-failure -j "$jobs" -R "${WINDOWS_E2E_FILTER:-^($suites)\\.}" </dev/null
