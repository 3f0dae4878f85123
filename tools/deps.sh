#!/usr/bin/env bash
# Installs the Debian packages that the build needs beyond the compiler, CMake, GoogleTest and
# Google Benchmark, when any is missing: the TOML reader of webtrawl-ci's project file, libcurl and
# SQLite for the far-link check and its cache, and the HTTP server library the tests of that check
# serve from. Run by `make build` and `make test`, so the two commands of the README still set up
# a fresh machine; it installs nothing when every package is there.
set -euo pipefail

packages=(libtomlplusplus-dev libcurl4-openssl-dev libsqlite3-dev libcpp-httplib-dev openssl)
missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$p")
done
((${#missing[@]} == 0)) && exit 0

if ! command -v apt-get >/dev/null; then
  echo "deps: missing ${missing[*]}, and no apt-get to install them with" >&2
  exit 1
fi
sudo=
if [[ $(id -u) != 0 ]]; then sudo=sudo; fi
echo "deps: installing ${missing[*]} from the Debian packages" >&2
$sudo apt-get update >&2
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}" >&2
