#!/usr/bin/env bash
# Times the checker on synthetic sites: a wide site of many files and a long chain of links.
# Usage: bench/scale.sh [files] [chain-length]   (build first: make build)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bin="$top/build/release/webtrawl"
files=${1:-10000}
chain=${2:-100000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 "$top/bench/make_site.py" "$work/wide" --files "$files"
python3 "$top/bench/make_site.py" "$work/chain" --files "$chain" --chain --anchors 1 --filler 100

measure() {
  local dir=$1; shift
  local bytes
  bytes=$(du -sb "$dir" | cut -f1)
  cat "$dir"/*.htm "$dir"/*/*.htm >/dev/null 2>&1 || true  # warm the page cache
  local start end
  start=$(date +%s.%N)
  (cd "$dir" && /usr/bin/env time -f "%M KiB max resident" "$bin" "$@" </dev/null >"$work/report.txt")
  end=$(date +%s.%N)
  echo "$(basename "$dir"): $(echo "$end - $start" | bc) s for $bytes bytes; $(grep -c . "$work/report.txt") report lines"
  grep Summary "$work/report.txt" || true
}

measure "$work/wide" /V1 /L0 /C0 index.htm
measure "$work/chain" /V1 /L0 /C0 /D65535 index.htm
