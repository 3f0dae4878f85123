#!/usr/bin/env bash
# Holds webtrawl's /M findings on a tree against those of the second reader (second_reader.py):
# the pairs only webtrawl reports, those only the reader reports, those both report, then the
# same for the pages each one read. Exit status 1 when the two differ in anything.
#
# Usage: tests/crosscheck/second_reader.sh TREE [WEBTRAWL] [ROOT]
#   TREE      the site root (webtrawl runs in it); ROOT its root file (default index.html)
#   WEBTRAWL  the binary (default build/release/webtrawl)
# Environment: WEBTRAWL_OPTIONS (default "/V1 /M"), OUT (a folder that keeps both reports).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tree=${1:?usage: second_reader.sh TREE [WEBTRAWL] [ROOT]}
bin=${2:-$here/../../build/release/webtrawl}
root=${3:-index.html}
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")
read -r -a options <<<"${WEBTRAWL_OPTIONS:-/V1 /M}"
if [[ -n "${OUT:-}" ]]; then
  mkdir -p "$OUT"
  out=$(cd "$OUT" && pwd)
else
  out=$(mktemp -d)
  trap 'rm -rf "$out"' EXIT
fi
# webtrawl's status says whether it found problems; the comparison is what counts here.
(cd "$tree" && "$bin" "${options[@]}" "$root" >"$out/webtrawl.report") || true
python3 "$here/second_reader.py" compare "$tree" "$out/webtrawl.report" "$root"
