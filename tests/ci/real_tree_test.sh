#!/bin/sh
# webtrawl-ci with no option on a copy of a real manual of some thousand pages (the PostgreSQL
# manual of the Debian package postgresql-doc-15) in which two links and one fragment are broken
# on purpose: it must name the three, each at its file and line, exit 1, and say it all in a few
# lines of standard output, as a pipeline shows it. Skipped (status 77) where the tree is absent.
#
# Usage: real_tree_test.sh WEBTRAWL-CI [TREE]
set -u
ci=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
tree=${2:-/usr/share/doc/postgresql-doc-15/html}
if [ ! -f "$tree/index.html" ] || [ ! -f "$tree/tutorial-start.html" ] ||
  [ ! -f "$tree/tutorial-sql-intro.html" ] || [ ! -f "$tree/resources.html" ]; then
  echo "skipped: no PostgreSQL manual at $tree (Debian package postgresql-doc-15)"
  exit 77
fi
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
cp -R "$tree" "$work/site" || exit 1
chmod -R u+w "$work/site"
cd "$work/site" || exit 1

# The first link to a page in two pages, and one fragment, each made to miss.
sed -i '0,/href="tutorial-install\.html"/s//href="tutorial-instal.html"/' tutorial-start.html
sed -i '0,/href="\([a-z-]*\)\.html"/s//href="\1-gone.html"/' resources.html
sed -i '0,/href="biblio\.html#MELT93"/s//href="biblio.html#MELT39"/' tutorial-sql-intro.html
gone=$(grep -o 'href="[a-z-]*-gone\.html"' resources.html | head -n 1 | sed 's/^href="//; s/"$//')

status=0
"$ci" >"$work/out" 2>"$work/err" </dev/null || status=$?
lines=$(wc -l <"$work/out")
failed=0
fail() {
  echo "FAIL: $1"
  failed=1
}
[ "$status" -eq 1 ] || fail "exit status $status, not 1"
[ "$lines" -lt 20 ] || fail "$lines lines on standard output, not under 20"
for planted in \
  "tutorial-start\.html:[0-9]+:[0-9]+: missing-file: tutorial-instal\.html" \
  "resources\.html:[0-9]+:[0-9]+: missing-file: $gone" \
  "tutorial-sql-intro\.html:[0-9]+:[0-9]+: missing-fragment: biblio\.html#MELT39"; do
  grep -Eq "^$planted( |\$)" "$work/out" || fail "no line for $planted"
done
[ "$(wc -l <"$work/err")" -eq 1 ] && grep -Eq '^[0-9]+ broken links' "$work/err" ||
  fail "standard error is not the summary line alone"
echo "standard output: $lines lines; exit status $status"
cat "$work/out"
cat "$work/err"
exit "$failed"
