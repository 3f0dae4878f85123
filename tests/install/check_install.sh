#!/usr/bin/env bash
# What a user meets when installing the program from this tree: `make install` into a staging
# root (under a PREFIX of its own, then under the default one), the installed program and its
# companion webtrawl-ci run on the demo site against the report of `make run` (webtrawl-ci's exit
# statuses, and its result validated against the schema installed with it), the installed
# manual pages, `make uninstall`, and the Debian package of `make deb` unpacked into a temporary
# root and run from there. A check whose tool is missing here is skipped with a message saying so.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
work=$(mktemp -d)
manifest=build/release/install_manifest.txt
record=build/release/install_destdir.txt

# A real install made from this tree before stays undoable by `make uninstall`: what records it
# is put back at the end.
for f in "$manifest" "$record"; do
  if [ -f "$f" ]; then cp "$f" "$work/saved.${f##*/}"; fi
done
restore() {
  for f in "$manifest" "$record"; do
    if [ -f "$work/saved.${f##*/}" ]; then cp "$work/saved.${f##*/}" "$f"; else rm -f "$f"; fi
  done
}
trap 'restore; rm -rf "$work"' EXIT

passed=0 failed=0 skipped=0
ok() { passed=$((passed + 1)); echo "ok: $1"; }
bad() {
  failed=$((failed + 1))
  echo "FAILED: $1"
  if [ $# -gt 1 ]; then printf '%s\n' "$2" | sed 's/^/    /'; fi
}
skip() { skipped=$((skipped + 1)); echo "skipped: $1"; }
have() { command -v "$1" >/dev/null 2>&1; }

# Every file below DIR, as paths relative to it, sorted.
files_under() { (cd "$1" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort); }

# The report of BINARY on the demo site, run as `make run` runs it.
report_of() { (cd examples/site && "$1" /V1 index.htm </dev/null); }

# The python3 that can validate JSON against a schema (tests/ci/setup.sh installs its module).
schema_python=
for python in python3 /usr/bin/python3; do
  if have "$python" && "$python" -c 'import jsonschema' 2>/dev/null; then
    schema_python=$python
    break
  fi
done

# webtrawl-ci --classic on the demo site must pass the same report through, say nothing on standard
# error but its one summary line, and fail on its broken links (exit status 1), with a result that
# names them and validates
# against the schema installed beside it; a root that is not there is a fault of the run (2).
check_ci() {  # WHERE BINARY SCHEMA
  local where=$1 ci=$2 schema=$3 out status=0 errors
  rm -f "$work/ci.json"
  out=$(cd examples/site && "$ci" --classic --json "$work/ci.json" /V1 index.htm </dev/null 2>"$work/ci.err") ||
    status=$?
  same "webtrawl-ci $where reports on the demo site as make run" "$expected_report" "$out"
  if [ "$status" -eq 1 ] && [ "$(wc -l <"$work/ci.err")" -eq 1 ] &&
    grep -Eqx '[0-9]+ broken links \([0-9]+ targets\) in [0-9]+ files; [0-9]+ files checked in [0-9]+\.[0-9]{2} s' \
      "$work/ci.err" &&
    grep -q '"kind": "missing-file"' "$work/ci.json"; then
    ok "webtrawl-ci $where exits 1 on the demo site's broken links and writes its result"
  else
    bad "webtrawl-ci $where exits 1 on the demo site's broken links and writes its result" \
      "exit status $status; $(cat "$work/ci.err"; head -c 2000 "$work/ci.json" 2>&1)"
  fi
  if [ -z "$schema_python" ]; then
    skip "python3 has no jsonschema module (Debian package python3-jsonschema): the result of webtrawl-ci $where is not validated"
  elif errors=$("$schema_python" tests/ci/validate.py "$schema" "$work/ci.json" 2>&1); then
    ok "the result of webtrawl-ci $where validates against the schema installed with it"
  else
    bad "the result of webtrawl-ci $where validates against the schema installed with it" "$errors"
  fi
  status=0
  (cd examples/site && "$ci" --classic --json "$work/ci.json" /V1 nothere.htm </dev/null >/dev/null 2>&1) ||
    status=$?
  if [ "$status" -eq 2 ] && grep -q '"end": "help"' "$work/ci.json"; then
    ok "webtrawl-ci $where exits 2 on a root file that is not there"
  else
    bad "webtrawl-ci $where exits 2 on a root file that is not there" "exit status $status"
  fi
}

# Compares two texts; on a difference fails with the diff, else passes.
same() {
  local what=$1 expected=$2 actual=$3
  if [ "$expected" == "$actual" ]; then
    ok "$what"
  else
    bad "$what" "$(diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") || true)"
  fi
}

# The report lines of `make run`: the report ends every line with CR LF, the build before it
# does not.
expected_report=$(make -s --no-print-directory run </dev/null 2>&1 | grep $'\r$' || true)
case "$expected_report" in
  Doing\ index.htm*WEBTRAWL\ Done.$'\r') ;;
  *) bad "make run reports on the demo site" "$expected_report" ;;
esac

# The man page must list the options the README's table gives, no more and no fewer: the first
# two characters of each option entry.
# shellcheck disable=SC2016 # the backquotes are the README's own
readme_options=$(sed -n 's/^| `\(\/.\)[^`]*`.*/\1/p' README.md | LC_ALL=C sort -u)
man_options=$(awk 'tag && /^\.B[IR]? \// { print substr($2, 1, 2) } { tag = ($0 == ".TP") }' \
  docs/webtrawl.1 | LC_ALL=C sort -u)
same "the man page describes the options of the README" "$readme_options" "$man_options"

check_staged() {  # STAGE PREFIX: what `make install` put under STAGE/PREFIX
  local stage=$1 prefix=$2 p=${2#/}
  # The module of /X, in the library folder of the prefix, where the build has one.
  local module=()
  if [ -e build/release/webtrawl-network.so ]; then
    module=("$(cd "$stage" && find "$p" -path "*/webtrawl/webtrawl-network.so" | head -1)")
    [ -n "${module[0]}" ] || module=("$p/lib/webtrawl/webtrawl-network.so (missing)")
  fi
  same "make install puts under $prefix the programs, the module, the man pages, the user guide and the schema" \
    "$(printf '%s\n' "$p/bin/webtrawl" "$p/bin/webtrawl-ci" "$p/share/doc/webtrawl/README.md" \
      "$p/share/doc/webtrawl/changelog.gz" "$p/share/doc/webtrawl/copyright" \
      "$p/share/doc/webtrawl/webtrawl-ci.schema.json" \
      "$p/share/man/man1/webtrawl-ci.1.gz" "$p/share/man/man1/webtrawl.1.gz" "${module[@]}" |
      LC_ALL=C sort)" \
    "$(files_under "$stage")"
  if [ -n "${module[0]:-}" ]; then
    if (cd examples/site && "$stage/$p/bin/webtrawl" /V1 /Xno-cache,resolved-only index.htm \
        </dev/null | grep -q "cannot be checked"); then
      bad "the program installed under $prefix finds its module for /X"
    else
      ok "the program installed under $prefix finds its module for /X"
    fi
  fi
  if [ -x "$stage/$p/bin/webtrawl" ]; then
    same "the program installed under $prefix reports on the demo site as make run" \
      "$expected_report" "$(report_of "$stage/$p/bin/webtrawl")"
  else
    bad "the program installed under $prefix is executable"
  fi
  if [ -x "$stage/$p/bin/webtrawl-ci" ]; then
    check_ci "installed under $prefix" "$stage/$p/bin/webtrawl-ci" \
      "$stage/$p/share/doc/webtrawl/webtrawl-ci.schema.json"
  else
    bad "webtrawl-ci installed under $prefix is executable"
  fi
  if zcat "$stage/$p/share/man/man1/webtrawl.1.gz" | cmp -s - docs/webtrawl.1 &&
    zcat "$stage/$p/share/man/man1/webtrawl-ci.1.gz" | cmp -s - docs/webtrawl-ci.1 &&
    cmp -s "$stage/$p/share/doc/webtrawl/README.md" README.md &&
    cmp -s "$stage/$p/share/doc/webtrawl/webtrawl-ci.schema.json" docs/webtrawl-ci.schema.json; then
    ok "the man pages, the user guide and the schema installed under $prefix are those of the tree"
  else
    bad "the man pages, the user guide and the schema installed under $prefix are those of the tree"
  fi
}

check_uninstalled() {  # STAGE
  local left
  left=$(files_under "$1")
  if [ -z "$left" ] && [ -z "$(find "$1" -path "*/doc/webtrawl")" ]; then
    ok "make uninstall removes every file install put there, and the doc folder"
  else
    bad "make uninstall removes every file install put there" "$left$(find "$1" -path "*/doc/webtrawl")"
  fi
}

# Install under a prefix of its own, then uninstall.
stage=$work/stage
if make -s --no-print-directory install DESTDIR="$stage" PREFIX=/opt/webtrawl \
  >"$work/install.log" 2>&1; then
  check_staged "$stage" /opt/webtrawl
else
  bad "make install DESTDIR=... PREFIX=/opt/webtrawl" "$(cat "$work/install.log")"
fi
make -s --no-print-directory uninstall >"$work/uninstall.log" 2>&1 ||
  bad "make uninstall" "$(cat "$work/uninstall.log")"
check_uninstalled "$stage"
# A file of another program beside ours stays, and so does the folder that holds it.
mkdir -p "$stage/usr/local/share/man/man1"
echo other >"$stage/usr/local/share/man/man1/other.1"

# The default prefix, and a second uninstall that finds nothing left to do.
if make -s --no-print-directory install DESTDIR="$stage" >"$work/install.log" 2>&1; then
  mv "$stage/usr/local/share/man/man1/other.1" "$work/other.1"
  check_staged "$stage" /usr/local
  mv "$work/other.1" "$stage/usr/local/share/man/man1/other.1"
else
  bad "make install DESTDIR=... (default prefix)" "$(cat "$work/install.log")"
fi
make -s --no-print-directory uninstall >"$work/uninstall.log" 2>&1 ||
  bad "make uninstall" "$(cat "$work/uninstall.log")"
same "make uninstall leaves the files of other programs" \
  "usr/local/share/man/man1/other.1" "$(files_under "$stage")"
if make -s --no-print-directory uninstall >"$work/uninstall.log" 2>&1; then
  bad "a second make uninstall says that nothing is left to remove"
else
  same "a second make uninstall says that nothing is left to remove" \
    "uninstall: nothing installed from this tree is left to remove" \
    "$(grep '^uninstall:' "$work/uninstall.log" || true)"
fi

# The manual pages as man, lexgrog and mandoc read them.
check_page() {  # PAGE WHATIS
  local page=$1 warnings whatis lint
  if have man; then
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null || echo "man failed")
    if [ -z "$warnings" ]; then ok "man -l renders $page without a warning"; else
      bad "man -l renders $page without a warning" "$warnings"; fi
  else
    skip "man is missing: $page is not rendered"
  fi
  if have lexgrog; then
    whatis=$(lexgrog "$page" 2>&1 || true)
    same "lexgrog reads the NAME line of $page" "$page: \"$2\"" "$whatis"
  else
    skip "lexgrog is missing (Debian package man-db): the NAME line of $page is not checked"
  fi
  if have mandoc; then
    lint=$(mandoc -T lint -W all "$page" 2>&1 || true)
    if [ -z "$lint" ]; then ok "mandoc -T lint finds nothing in $page"; else
      bad "mandoc -T lint finds nothing in $page" "$lint"; fi
  else
    skip "mandoc is missing (Debian package mandoc): $page is not linted"
  fi
}
check_page docs/webtrawl.1 \
  "webtrawl - check the links of a web site held as HTML files on a local disk"
check_page docs/webtrawl-ci.1 \
  "webtrawl-ci - check the links of a site of today, for people and CI pipelines"

# The Debian package.
if ! have dpkg-deb || ! have dpkg; then
  skip "dpkg is missing: the Debian package is not built or checked"
elif ! make -s --no-print-directory deb >"$work/deb.log" 2>&1; then
  bad "make deb builds the package" "$(cat "$work/deb.log")"
else
  version=$(sed -n '1s/^webtrawl (\([^)]*\)).*/\1/p' docs/debian/changelog)
  deb=build/deb/webtrawl_${version}_$(dpkg --print-architecture).deb
  if [ ! -f "$deb" ]; then
    bad "make deb builds $deb, of the changelog's version" "$(ls build/deb/*.deb 2>&1)"
  else
    ok "make deb builds $deb, of the changelog's version"
    deb_module=()
    [ -e build/deb/webtrawl-network.so ] && deb_module=(usr/lib/webtrawl/webtrawl-network.so)
    same "the package holds the programs, the module, the man pages, the user guide and the schema under /usr" \
      "$(printf '%s\n' usr/bin/webtrawl usr/bin/webtrawl-ci usr/share/doc/webtrawl/README.md \
        usr/share/doc/webtrawl/changelog.gz usr/share/doc/webtrawl/copyright \
        usr/share/doc/webtrawl/webtrawl-ci.schema.json usr/share/man/man1/webtrawl-ci.1.gz \
        usr/share/man/man1/webtrawl.1.gz "${deb_module[@]}" | LC_ALL=C sort)" \
      "$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | LC_ALL=C sort)"
    same "the package's fields" \
      "$(printf '%s\n' "Package: webtrawl" "Version: $version" "Section: web" "Priority: optional")" \
      "$(dpkg-deb -f "$deb" Package Version Section Priority)"
    depends=$(dpkg-deb -f "$deb" Depends)
    case "$depends" in
      *libc6*libstdc++6*) ok "the package depends on the C and C++ libraries: $depends" ;;
      *) bad "the package depends on the C and C++ libraries" "$depends" ;;
    esac
    dpkg -x "$deb" "$work/root"
    same "the program unpacked from the package reports on the demo site as make run" \
      "$expected_report" "$(report_of "$work/root/usr/bin/webtrawl")"
    check_ci "unpacked from the package" "$work/root/usr/bin/webtrawl-ci" \
      "$work/root/usr/share/doc/webtrawl/webtrawl-ci.schema.json"
    if have lintian; then
      lintian_out=$(lintian "$deb" 2>&1 | grep -v 'running with root privileges' || true)
      errors=$(printf '%s\n' "$lintian_out" | grep '^E:' || true)
      if [ -z "$errors" ]; then ok "lintian finds no error in the package"; else
        bad "lintian finds no error in the package" "$errors"; fi
      if [ -n "$lintian_out" ]; then printf '%s\n' "$lintian_out" | sed 's/^/    lintian: /'; fi
    else
      skip "lintian is missing (Debian package lintian): the package is not linted"
    fi
  fi
fi

echo "install: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
