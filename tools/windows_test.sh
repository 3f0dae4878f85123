#!/usr/bin/env bash
# Runs the tests of the Windows build under wine: first its unit tests (TESTS_EXE, one wine
# session for all of them), then the end-to-end tests, which the test binary of the POSIX build in
# BUILD_DIR runs against EXE (and the webtrawl-ci.exe beside it) through the Site fixture, each
# run wrapped in wine. The wine prefix is a fresh one under build/, made once and kept; wine runs
# without a display, never asks anything and opens no window, and one wine server serves every
# run and is stopped at the end.
#   tools/windows_test.sh BUILD_DIR EXE TESTS_EXE [JOBS]
# WINDOWS_E2E_FILTER, when set, is the ctest -R pattern of the end-to-end tests to run.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$1
exe=$(realpath "$2")
tests_exe=$(realpath "$3")
jobs=${4:-4}

export WINEPREFIX=$PWD/build/wine-prefix
export WINEDEBUG=-all
# No Mono or Gecko: their installers would ask, and nothing here needs them.
export WINEDLLOVERRIDES="mscoree=;mshtml="
unset DISPLAY WAYLAND_DISPLAY

seconds() { date +%s; }
start=$(seconds)
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  echo "windows: making the wine prefix $WINEPREFIX" >&2
  mkdir -p "$WINEPREFIX"
  # Wine without its 32-bit half says so on every boot; the 64-bit programs here need only this.
  timeout 300 wineboot --init </dev/null >/dev/null 2>&1 || true
  timeout 120 wineserver --wait || true
fi
wineserver --persistent
trap 'wineserver --kill >/dev/null 2>&1 || true' EXIT

echo "windows: unit tests under wine" >&2
wine "$tests_exe" --gtest_brief=1 </dev/null
unit_done=$(seconds)

# The banner names the compiler that built the program, from its own macros.
macros=$(x86_64-w64-mingw32-g++-posix -dM -E -x c++ /dev/null)
version() { sed -n "s/^#define $1 //p" <<<"$macros"; }
export WEBTRAWL_E2E_COMPILER="GCC $(version __GNUC__).$(version __GNUC_MINOR__).$(version __GNUC_PATCHLEVEL__)"

echo "windows: end-to-end tests of $exe under wine" >&2
# A test that fails is run once more: on a loaded machine wine now and then gives a run that never
# starts the program (an empty report). A fault of the program fails both times.
# webtrawl-ci's own tests run the webtrawl-ci.exe beside the program.
suites=$(grep -ho '^TEST_F([A-Za-z0-9_]*' tests/e2e/*_test.cc tests/ci/*_test.cc | cut -c8- |
  sort -u | paste -sd'|')
WEBTRAWL_E2E_WRAPPER=wine WEBTRAWL_E2E_PROGRAM=$exe \
  WEBTRAWL_E2E_CI_PROGRAM=$(dirname "$exe")/webtrawl-ci.exe \
  ctest --test-dir "$build_dir" --output-on-failure -j "$jobs" --repeat until-pass:2 \
  -R "${WINDOWS_E2E_FILTER:-^($suites)\\.}" </dev/null
end=$(seconds)
echo "windows: under wine: prefix and unit tests $((unit_done - start)) s," \
  "end-to-end tests $((end - unit_done)) s" >&2
