#!/usr/bin/env bash
# Measures the checker against the floor (bench/floor.cc: open, read in 16 KiB blocks, scan the
# bytes once, close; one thread) on generated sites and, when their Debian packages are
# installed, on the PostgreSQL 15 manual and the JDK 17 API docs. Each corpus is run RUNS times,
# the checker and the floor in turn, page cache warm; the table shows the median wall time of
# each, the checker's ratio to the floor (and to linklint, when it is installed), and the peak
# memory. The floor reads exactly the files the checker tested (its list file).
#
# Usage: bench/compare.sh [RUNS]        (default 9; builds the release binary first)
# Environment: WEBTRAWL_BIN (a binary to measure instead of build/release/webtrawl),
#              CORPORA (a space-separated subset of: 1k 10k 50k big chain pg jdk; any
#              other number of thousands of pages, such as 200k, too),
#              WEBTRAWL_OPTS (options given to the checker before its own, such as /M to measure
#              the HTML5 reading),
#              LINKLINT (the linklint to run; empty to leave it out, as its runs take minutes).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-9}
corpora=${CORPORA:-"1k 10k 50k big chain pg jdk"}
read -r -a opts <<<"${WEBTRAWL_OPTS:-}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [[ -z "${WEBTRAWL_BIN:-}" ]]; then
  make -C "$top" build >/dev/null
  bin="$top/build/release/webtrawl"
else
  bin=$WEBTRAWL_BIN
fi
floor="$work/floor"
c++ -O2 -std=c++20 -o "$floor" "$top/bench/floor.cc"
linklint=${LINKLINT-$(command -v linklint || true)}

# The one big file: 65,536 links to 16 small pages, in a file of about 68 MB.
make_big() {
  local dir=$1
  mkdir -p "$dir"
  python3 - "$dir" <<'PY'
import sys, os
d = sys.argv[1]
for i in range(16):
    with open(os.path.join(d, "p%d.htm" % i), "w") as f:
        f.write("<html><body><h2 id=\"s\">x</h2><a name=\"s\">s</a></body></html>\n")
filler = "lorem ipsum dolor sit amet " * 37 + "\n"
with open(os.path.join(d, "index.htm"), "w") as f:
    for i in range(65536):
        f.write("<p>%s</p><a href=\"p%d.htm#s\">link</a>\n" % (filler, i % 16))
PY
}

# Appends "seconds peak-KiB" of one run of the command (in directory $2) to the file $1. The
# clock is read around the process, to the nanosecond; the peak comes from the process's own
# accounting.
timed() {
  local out=$1 dir=$2
  shift 2
  local start end
  start=$(date +%s%N)
  (cd "$dir" && /usr/bin/time -f "%M" -o "$work/peak" "$@" >/dev/null 2>&1) || true
  end=$(date +%s%N)
  echo "$(awk -v s="$start" -v e="$end" 'BEGIN {printf "%.4f", (e - s) / 1e9}') $(cat "$work/peak")" \
    >>"$out"
}

# The median of the numbers on standard input.
median_of() {
  sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}

row() {
  local name=$1 dir=$2 root=$3
  [[ -d "$dir" ]] || return 0
  (cd "$dir" && "$bin" "${opts[@]}" /V1 /L0 /C0 "/J$work/list.txt" "$root" </dev/null >/dev/null)
  local files
  files=$(grep -c . "$work/list.txt" || true)
  : >"$work/wt.t" && : >"$work/fl.t" && : >"$work/ll.t"
  # The floor is given the names alone: a list-file line ("Test name") would cost it an open
  # that fails before the one that succeeds, a fifth system call a file.
  sed 's/^[^ ]* //' "$work/list.txt" >"$work/names.txt"
  (cd "$dir" && "$floor" <"$work/names.txt" >/dev/null)  # warm the page cache
  for ((i = 0; i < runs; i++)); do
    timed "$work/wt.t" "$dir" "$bin" "${opts[@]}" /V1 /L0 /C0 "$root" </dev/null
    timed "$work/fl.t" "$dir" "$floor" <"$work/names.txt"
    # linklint checks only the page it is given unless told to follow every link from it (/@),
    # and stops after 500 pages unless given a limit.
    if [[ -n "$linklint" && $i -lt 3 ]]; then
      timed "$work/ll.t" "$dir" "$linklint" -root . -index "$root" -limit 100000000 /@ -error \
        -quiet </dev/null || true
    fi
  done
  local wt fl mem ll="-"
  wt=$(cut -d' ' -f1 "$work/wt.t" | median_of)
  fl=$(cut -d' ' -f1 "$work/fl.t" | median_of)
  mem=$(cut -d' ' -f2 "$work/wt.t" | sort -n | tail -1)
  if [[ -s "$work/ll.t" ]]; then
    ll=$(cut -d' ' -f1 "$work/ll.t" | median_of)
    ll=$(awk -v a="$wt" -v b="$ll" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}')
  fi
  awk -v n="$name" -v f="$files" -v a="$wt" -v b="$fl" -v m="$mem" -v l="$ll" \
    'BEGIN {printf "| %-8s | %7d | %7.3f | %7.3f | %6.2f | %8s | %7.1f |\n", n, f, a, b,
            (b > 0 ? a / b : 0), l, m / 1024}'
}

echo "cores: $(nproc); runs: $runs; binary: $bin"
echo "| corpus | files | webtrawl s | floor s | webtrawl / floor | webtrawl / linklint | peak MiB |"
echo "|---|---|---|---|---|---|---|"
for c in $corpora; do
  case $c in
    [0-9]*k)
      n=${c%k}000
      python3 "$top/bench/make_site.py" "$work/$c" --files "$n" --links 20 --anchors 5
      row "$c pages" "$work/$c" index.htm
      rm -rf "${work:?}/$c"
      ;;
    big)
      make_big "$work/big"
      row "68 MB" "$work/big" index.htm
      rm -rf "${work:?}/big"
      ;;
    chain)
      python3 "$top/bench/make_site.py" "$work/chain" --files 100000 --chain --anchors 1 --filler 100
      row "chain" "$work/chain" index.htm
      rm -rf "${work:?}/chain"
      ;;
    pg) row "pg15" /usr/share/doc/postgresql-doc-15/html index.html ;;
    jdk) row "jdk17" /usr/share/doc/openjdk-17-doc/api index.html ;;
  esac
done
