#!/usr/bin/env bash
# Times webtrawl-ci's outputs against the checker alone on a synthetic site with many broken
# links: a tenth of its pages removed, so that most pages link to one that is gone. Each line is
# the median wall time of RUNS runs on one thread and the peak memory of the last. webtrawl-ci
# runs with --classic, so that every run reads the site as the checker does.
# Usage: bench/ci_formats.sh [files] [runs]   (build first: make build)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bin="$top/build/release"
files=${1:-10000}
runs=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 "$top/bench/make_site.py" "$work/site" --files "$files" --links 20 --anchors 5 >/dev/null
find "$work/site" -name 'p*7.htm' -delete
cat "$work/site"/*.htm "$work/site"/*/*.htm >/dev/null 2>&1 || true  # warm the page cache
export WEBTRAWL_THREADS=1

measure() {  # LABEL PROGRAM ARGS...
  local label=$1 times=() i
  shift
  for ((i = 0; i < runs; i++)); do
    times+=("$(cd "$work/site" && { /usr/bin/env time -f "%e %M" "$@" /V1 /L0 /C0 p0.htm \
      </dev/null >/dev/null 2>"$work/err" || true; } && tail -1 "$work/err")")
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p" |
    awk -v l="$label" '{ printf "%-28s %6.2f s %8d KiB\n", l, $1, $2 }'
}

measure "webtrawl" "$bin/webtrawl"
measure "webtrawl-ci --classic" "$bin/webtrawl-ci" --classic
measure "webtrawl-ci --json" "$bin/webtrawl-ci" --classic --json "$work/r.json"
for format in text github junit sarif; do
  measure "webtrawl-ci --format $format" "$bin/webtrawl-ci" --classic --format "$format"
done
(cd "$work/site" && "$bin/webtrawl-ci" --classic --format text /V1 /L0 /C0 p0.htm </dev/null 2>&1 >/dev/null || true)
