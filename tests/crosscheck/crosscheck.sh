#!/usr/bin/env bash
# Compares the missing files and missing fragments that webtrawl reports on a tree of HTML files
# with those that LinkChecker (its anchor check on, external links not checked) reports on the
# same tree.
#
# Usage: tests/crosscheck/crosscheck.sh TREE [WEBTRAWL]
#   TREE      a directory holding index.html, the root of the run
#   WEBTRAWL  the program (default build/release/webtrawl, built when it is missing)
# Environment:
#   WEBTRAWL_OPTIONS  the options before index.html (default "/V1 /M /L0 /C0"); "/V1 /L0 /C0"
#                     for the classic reading of tags
#   SAMPLE            a page of TREE, such as java.compiler/module-summary.html: LinkChecker
#                     starts there and reads only the pages in its directory and below (it
#                     still checks every link they hold), and only the findings of those pages
#                     are compared; a page at the top of TREE (constant-values.html) is read
#                     alone. For a tree too large for LinkChecker to read whole.
#   PEER_CSV          a LinkChecker CSV report of TREE made before (it takes most of an hour on
#                     the JDK tree); when given, LinkChecker is not run
#   OUT               a directory that keeps the reports and the lists of findings (default: a
#                     temporary one, removed at the end)
#
# Prints the findings only webtrawl reports, those only LinkChecker reports, and the count in
# both. Each finding is "SOURCE -> TARGET" or "SOURCE -> TARGET#FRAGMENT" (findings.py);
# verify_findings.py checks any of the lists against the tree.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)

if [[ $# -lt 1 || $# -gt 2 ]]; then
  sed -n '2,/^set /p' "$0" | sed '$d' | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
tree=$(cd "$1" && pwd)
options=${WEBTRAWL_OPTIONS:-/V1 /M /L0 /C0}
if [[ $# -eq 2 ]]; then
  bin=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
else
  bin=$top/build/release/webtrawl
  [[ -x $bin ]] || make -C "$top" build >/dev/null
fi
if [[ ! -f $tree/index.html ]]; then
  echo "crosscheck: no index.html in $tree" >&2
  exit 2
fi

if [[ -n ${OUT:-} ]]; then
  mkdir -p "$OUT"
  work=$(cd "$OUT" && pwd)
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi

start=index.html
prefix=
if [[ -n ${SAMPLE:-} ]]; then
  start=$SAMPLE
  # A page at the top of the tree is a sample of its own: its directory is the whole tree.
  if [[ $SAMPLE == */* ]]; then prefix=${SAMPLE%/*}/; else prefix=$SAMPLE; fi
fi
if [[ ! -f $tree/$start ]]; then
  echo "crosscheck: no $start in $tree" >&2
  exit 2
fi

# The peer's side first: without it there is nothing to compare.
if [[ -n ${PEER_CSV:-} ]]; then
  [[ $PEER_CSV -ef $work/peer.csv ]] || cp "$PEER_CSV" "$work/peer.csv"
elif command -v linkchecker >/dev/null; then
  cat >"$work/linkcheckerrc" <<'EOF'
[checking]
threads=10
# By default pages over 1 MB are not read for links or anchors: the JDK tree has 15 of them.
maxfilesizeparse=1000000000
maxfilesizedownload=1000000000

[filtering]
checkextern=0

[output]
status=0

[plugins]
[AnchorCheck]
EOF
  # LinkChecker run as root drops to "nobody", who must be able to read its configuration.
  chmod a+rx "$work"
  chmod a+r "$work/linkcheckerrc"
  follow=()
  if [[ -n $prefix ]]; then
    # Pages outside the sample are checked but not read for links.
    quoted=$(python3 -c 'import re, sys; print(re.escape(sys.argv[1]))' "file://$tree/$prefix")
    [[ $prefix == */ ]] || quoted+='(?:[#?]|$)'
    # LinkChecker takes the start page's directory as the site and only looks at the syntax of
    # links out of it, unless a pattern says to check them; this pattern checks every link out
    # of the sample but follows none. Addresses that are not files stay unchecked, as without a
    # sample (the first pattern that matches decides).
    follow=(--ignore-url '^(?!file:)' --no-follow-url "^(?!$quoted)")
  fi
  began=$(date +%s)
  linkchecker -f "$work/linkcheckerrc" --no-status -o csv/utf-8 "${follow[@]}" \
    "file://$tree/$start" >"$work/peer.csv" 2>"$work/peer.stderr" || true
  echo "crosscheck: LinkChecker took $(($(date +%s) - began)) s"
else
  echo "crosscheck: SKIP: linkchecker is not installed (apt-get install linkchecker)"
  exit 0
fi

# shellcheck disable=SC2086  # the options are words of their own
(cd "$tree" && "$bin" $options index.html </dev/null >"$work/webtrawl.txt")
if head -n 1 "$work/webtrawl.txt" | grep -q '^\*\*'; then
  echo "crosscheck: webtrawl refused \"$options\": $(head -n 1 "$work/webtrawl.txt" | tr -d '\r')" >&2
  echo "crosscheck: set WEBTRAWL_OPTIONS (\"/V1 /L0 /C0\" without /M)" >&2
  exit 1
fi

python3 "$here/findings.py" webtrawl "$work/webtrawl.txt" >"$work/webtrawl.findings"
python3 "$here/findings.py" peer "$work/peer.csv" "$tree" >"$work/peer.findings" \
  2>"$work/peer.other"
echo "crosscheck: $tree, webtrawl $options: $(wc -l <"$work/webtrawl.findings") findings;" \
  "LinkChecker: $(wc -l <"$work/peer.findings") findings"
if [[ -s $work/peer.other ]]; then
  echo "crosscheck: LinkChecker's other errors: $(wc -l <"$work/peer.other") (in peer.other)"
fi
sources=$prefix
if [[ $prefix == */ ]]; then
  echo "crosscheck: the findings of the pages under $prefix only"
elif [[ -n $prefix ]]; then
  echo "crosscheck: the findings of $prefix only"
  sources="$prefix -> "
fi
python3 "$here/findings.py" compare "$work/webtrawl.findings" "$work/peer.findings" "$sources"
