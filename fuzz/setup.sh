#!/usr/bin/env bash
# Makes sure that clang with libFuzzer is there for the fuzz targets, installing it from the
# Debian packages when it is not. Prints the compiler to use.
set -euo pipefail

works() {
  local dir
  dir=$(mktemp -d)
  echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
    >"$dir/t.cc"
  "$1" -fsanitize=fuzzer,address,undefined "$dir/t.cc" -o "$dir/t" >/dev/null 2>&1
  local ok=$?
  rm -rf "$dir"
  return $ok
}

for cxx in clang++-14 clang++; do
  if command -v "$cxx" >/dev/null && works "$cxx"; then
    command -v "$cxx"
    exit 0
  fi
done

sudo=
if [[ $(id -u) != 0 ]]; then sudo=sudo; fi
echo "fuzz: installing clang-14 with libFuzzer from the Debian packages" >&2
$sudo apt-get update >&2
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends \
  clang-14 libclang-rt-14-dev >&2
works clang++-14 || { echo "fuzz: clang++-14 cannot build a fuzz target" >&2; exit 1; }
command -v clang++-14
