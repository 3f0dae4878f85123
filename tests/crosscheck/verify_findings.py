#!/usr/bin/env python3
"""A third opinion on findings: checks each one against the tree itself.

  verify_findings.py TREE [FILE ...]     (the findings on standard input when no FILE is given)

Each finding is a line "SOURCE -> TARGET" or "SOURCE -> TARGET#FRAGMENT" (as findings.py writes
them; the lines of its "compare" form are taken too). For a missing file
the question is whether TARGET exists under TREE; for a missing fragment, whether TARGET holds an
`id` on any element or a `name` on an `a` equal to FRAGMENT (already percent-decoded). Each
finding is printed with its verdict:

  missing   the finding is true: the file or the anchor is not there
  present   the finding is false: the file or the anchor is there
  no-file   a fragment finding whose target file is not there at all

and the counts follow. The page is read with the standard library's HTML parser, which decodes
character references in attribute values and reads tags in any order and case; the contents of
title and textarea are read as text, as a browser reads them.

Standard library only.
"""

import html.parser
import os
import re
import sys

# The compare form names one page for a target and counts the others: "T (and 3 more)".
MORE_SOURCES = re.compile(r" \(and \d+ more\)$")


# Elements whose contents are text, not markup, beyond the parser's own script and style.
RAW_TEXT = ("title", "textarea")


class AnchorCollector(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.anchors = set()

    def handle_starttag(self, tag, attrs):
        if tag in RAW_TEXT:
            self.set_cdata_mode(tag)
        for name, value in attrs:
            if value is None:
                continue
            if name == "id" or (name == "name" and tag == "a"):
                self.anchors.add(value)

    handle_startendtag = handle_starttag


_anchor_cache = {}


def anchors_of(path):
    if path not in _anchor_cache:
        collector = AnchorCollector()
        with open(path, "rb") as f:
            data = f.read()
        collector.feed(data.decode("utf-8", errors="surrogateescape"))
        collector.close()
        _anchor_cache[path] = collector.anchors
    return _anchor_cache[path]


def verdict(tree, line):
    """The verdict on one finding, or None for a line that is not a finding."""
    source, arrow, target = line.strip().partition(" -> ")
    if not arrow:
        return None
    target = MORE_SOURCES.sub("", target)
    file_part, hash_mark, fragment = target.partition("#")
    path = os.path.join(tree, file_part)
    if not hash_mark:
        # A name with a trailing "/" exists only as a directory, as the system sees it too.
        return "present" if os.path.exists(path) else "missing"
    if not os.path.isfile(path):
        return "no-file"
    return "present" if fragment in anchors_of(path) else "missing"


def main(argv):
    if not argv:
        sys.stderr.write(__doc__)
        return 2
    tree = argv[0]
    sources = argv[1:]
    lines = []
    if sources:
        for name in sources:
            with open(name, encoding="utf-8", errors="surrogateescape") as f:
                lines.extend(f)
    else:
        lines.extend(sys.stdin)
    counts = {"missing": 0, "present": 0, "no-file": 0}
    for line in lines:
        v = verdict(tree, line)
        if v is None:
            continue
        counts[v] += 1
        sys.stdout.write(f"{v:8} {line.strip()}\n")
    sys.stdout.write(
        f"verified: {counts['missing']} missing, {counts['present']} present, "
        f"{counts['no-file']} no-file\n"
    )
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
