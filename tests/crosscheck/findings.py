#!/usr/bin/env python3
"""Turns a webtrawl report and a LinkChecker CSV report on the same tree into one form of finding,
and compares the two.

A finding is a line "SOURCE -> TARGET" (the target file is missing) or "SOURCE -> TARGET#FRAGMENT"
(the target was read and has no anchor for the fragment). SOURCE and TARGET are names relative to
the tree, percent-decoded, with "." and ".." segments removed; a target above the tree keeps its
leading "../". The fragment is percent-decoded. Each finding stands once, however many links
make it.

  findings.py webtrawl REPORT          findings of a webtrawl report (run from the tree's root)
  findings.py peer CSV TREE            findings of a LinkChecker CSV report on TREE
  findings.py compare WEBTRAWL PEER [PREFIX]
                                       the differences of two lists of findings, by target;
                                       with PREFIX, only the findings of pages under PREFIX

Standard library only.
"""

import csv
import re
import sys
import urllib.parse

# The words that end a webtrawl line for a link whose target file is not there. "already not
# found" repeats an earlier "file not found" for a later link; "non-directory found" is a link
# "x.htm/" to a file, which names nothing that exists.
MISSING_FILE_WORDS = (
    "file not found",
    "path not found",
    "already not found",
    "non-directory found",
)
MISSING_FRAGMENT_WORDS = ("NAME not found",)

# '@ ' file, blank, line right-aligned in 4 columns, blank, '"' link as written '":' and the words.
# The file name may hold blanks and the link double quotes, so the line is taken apart from both
# ends: the words are known, and the number is the last run of digits before the link.
LINK_LINE = re.compile(r'^@ (?P<file>.*?) +(?P<line>\d+) "(?P<link>.*)": (?P<words>[^"]*)$')


def remove_dot_segments(path):
    """Removes "." and "x/.." segments as a browser does; a ".." above the start is kept, so that
    a target above the tree stays visibly above it. A trailing "/" is kept."""
    out = []
    parts = path.split("/")
    for i, seg in enumerate(parts):
        last = i == len(parts) - 1
        if seg == ".":
            if last:
                out.append("")
            continue
        if seg == "..":
            if out and out[-1] not in ("..",):
                out.pop()
            else:
                out.append("..")
            if last:
                out.append("")
            continue
        out.append(seg)
    # Empty segments from "a//b" stand as they are written; a leading "" (an absolute path) is
    # not produced here because callers pass tree-relative paths.
    return "/".join(out)


def resolve(source, link, decode=True):
    """The tree-relative target of LINK written in the file SOURCE, split into (file, fragment),
    both percent-decoded when DECODE is set. A link "#x" or "" names SOURCE itself."""
    file_part, hash_mark, fragment = link.partition("#")
    if decode:
        fragment = urllib.parse.unquote(fragment)
    # A query is not part of a file's name on a local tree.
    file_part = file_part.partition("?")[0]
    if file_part == "":
        return source, fragment
    if decode:
        file_part = urllib.parse.unquote(file_part)
    if file_part.startswith("/"):
        joined = file_part.lstrip("/")
    else:
        base = source.rpartition("/")[0]
        joined = base + "/" + file_part if base else file_part
    return remove_dot_segments(joined), fragment


def finding(source, target, fragment, kind):
    if kind == "fragment":
        return f"{source} -> {target}#{fragment}"
    return f"{source} -> {target}"


def webtrawl_findings(lines):
    """Findings of a webtrawl report, read line by line (CR LF or LF)."""
    found = set()
    for raw in lines:
        text = raw.rstrip("\r\n")
        if text.endswith(" <cr>"):
            text = text[: -len(" <cr>")]
        m = LINK_LINE.match(text)
        if not m:
            continue
        words = m.group("words")
        if words in MISSING_FILE_WORDS:
            kind = "file"
        elif words in MISSING_FRAGMENT_WORDS:
            kind = "fragment"
        else:
            continue
        # The report names the page by its cleaned name, and the link by its value as the program
        # took it: up to any "?", already percent-decoded. Decoding it again would turn a
        # written "%2541" into "A".
        source = m.group("file")
        target, fragment = resolve(source, m.group("link"), decode=False)
        found.add(finding(source, target, fragment, kind))
    return found


def tree_relative(url, tree):
    """The tree-relative, decoded path of a file: URL, or None for another scheme."""
    parts = urllib.parse.urlsplit(url)
    if parts.scheme != "file":
        return None, ""
    path = urllib.parse.unquote(parts.path)
    root = tree.rstrip("/") + "/"
    if path.startswith(root):
        rel = path[len(root) :]
    else:
        # Above the tree: climb from the tree's root to the common stem.
        tree_parts = root.strip("/").split("/")
        path_parts = path.strip("/").split("/")
        common = 0
        while (
            common < len(tree_parts)
            and common < len(path_parts) - 1
            and tree_parts[common] == path_parts[common]
        ):
            common += 1
        rel = "/".join([".."] * (len(tree_parts) - common) + path_parts[common:])
    return remove_dot_segments(rel), urllib.parse.unquote(parts.fragment)


def data_rows(rows):
    """The lines of LinkChecker's CSV report from its header on. Its comments start with "#",
    but so does every row of a link to a fragment of its own page ("#x;..."), so only the
    comments before the header are dropped; the closing one reads as a row without a URL."""
    header_seen = False
    for r in rows:
        header_seen = header_seen or r.startswith("urlname;")
        if header_seen:
            yield r


def peer_findings(rows, tree):
    """Findings of LinkChecker's CSV output (its ";" separated form, "#" comment lines)."""
    found = set()
    other = []
    # A missing anchor's warning lists every anchor of the page: megabytes on a large one.
    csv.field_size_limit(sys.maxsize)
    reader = csv.DictReader(data_rows(rows), delimiter=";")
    for row in reader:
        target, fragment = tree_relative(row.get("url") or "", tree)
        source, _ = tree_relative(row.get("parentname") or "", tree)
        if target is None or source is None:
            continue
        result = row.get("result") or ""
        warning = row.get("warningstring") or ""
        if row.get("valid") == "False":
            if "No such file or directory" in result or "Not a directory" in result:
                found.add(finding(source, target, "", "file"))
            else:
                other.append(f"{source} -> {target}: {result}")
        elif re.search(r"Anchor `.*' (\(decoded: .*\) )?not found", warning):
            found.add(finding(source, target, fragment, "fragment"))
    return found, other


def by_target(lines):
    """The findings grouped by what is missing: target -> sorted sources."""
    groups = {}
    for line in lines:
        source, _, target = line.partition(" -> ")
        groups.setdefault(target, []).append(source)
    for sources in groups.values():
        sources.sort()
    return groups


def compare(ours, theirs, out):
    """Compares by what is missing, not by who links to it: LinkChecker checks each URL once and
    names only the first page it met the URL on, which with its threads is any of them."""
    ours, theirs = by_target(ours), by_target(theirs)

    def show(title, mine, other):
        only = sorted(set(mine) - set(other))
        out.write(f"{title}: {len(only)}\n")
        for target in only:
            sources = mine[target]
            more = f" (and {len(sources) - 1} more)" if len(sources) > 1 else ""
            out.write(f"  {sources[0]} -> {target}{more}\n")

    show("only-in-webtrawl", ours, theirs)
    show("only-in-peer", theirs, ours)
    out.write(f"in-both: {len(set(ours) & set(theirs))}\n")


def read_list(path):
    with open(path, encoding="utf-8") as f:
        return {line.rstrip("\n") for line in f if line.strip()}


def main(argv):
    if len(argv) >= 2 and argv[0] == "webtrawl":
        with open(argv[1], encoding="utf-8", errors="surrogateescape", newline="") as f:
            found = webtrawl_findings(f)
    elif len(argv) >= 3 and argv[0] == "peer":
        with open(argv[1], encoding="utf-8", newline="") as f:
            found, other = peer_findings(f, argv[2])
        for line in other:
            sys.stderr.write(f"peer, not a missing file: {line}\n")
    elif len(argv) >= 3 and argv[0] == "compare":
        prefix = argv[3] if len(argv) >= 4 else ""
        ours, theirs = (
            {line for line in read_list(name) if line.startswith(prefix)}
            for name in (argv[1], argv[2])
        )
        compare(ours, theirs, sys.stdout)
        return 0
    else:
        sys.stderr.write(__doc__)
        return 2
    for line in sorted(found):
        sys.stdout.write(line + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
