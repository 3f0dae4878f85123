#!/usr/bin/env python3
"""A third checker, for trees too large to give to LinkChecker whole: reads every page reachable
from a start page and writes the missing files and missing fragments it finds, as findings.py
writes them, so that `findings.py compare` can hold them against webtrawl's.

  sweep_tree.py TREE [START]      (START defaults to index.html)

It reads tags with the standard library's HTML parser (attributes in any order and case,
character references decoded) and takes as links: href of a, area and link; src of img, script,
iframe, frame, embed, source, track, audio, video and input; every URL of srcset on img and
source; poster of video; data of object; the URL of a meta refresh. An anchor is an id on any
element or a name on an a; a fragment that is empty or "top" (in any case) needs none. The
contents of script, style, title and textarea are text, not markup. Pages are the files
ending in .html or .htm, read also above the tree when a link leads there; links with a scheme
or a host ("http:", "mailto:", "//host") are not followed. A base element is not honoured.

Standard library only; about a minute for each 50 MB of pages.
"""

import html.parser
import os
import re
import sys
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import findings  # noqa: E402
from verify_findings import RAW_TEXT  # noqa: E402

SRC_TAGS = {
    "img", "script", "iframe", "frame", "embed", "source", "track", "audio", "video", "input",
}
SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:")
REFRESH_URL = re.compile(r"^\s*\d*(?:\.\d*)?\s*[;,]?\s*(?:url\s*=\s*)?(.*)$", re.IGNORECASE | re.S)
PAGE = re.compile(r"\.html?$", re.IGNORECASE)


class PageReader(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.links = []
        self.anchors = set()

    def handle_starttag(self, tag, attrs):
        if tag in RAW_TEXT:
            self.set_cdata_mode(tag)
        values = {}
        for name, value in attrs:
            if value is None:
                continue
            values.setdefault(name, value)
            if name == "id" or (name == "name" and tag == "a"):
                self.anchors.add(value)
        if tag in ("a", "area", "link") and "href" in values:
            self.links.append(values["href"])
        if tag in SRC_TAGS and "src" in values:
            self.links.append(values["src"])
        if tag in ("img", "source") and "srcset" in values:
            for candidate in values["srcset"].split(","):
                words = candidate.split()
                if words:
                    self.links.append(words[0])
        if tag == "video" and "poster" in values:
            self.links.append(values["poster"])
        if tag == "object" and "data" in values:
            self.links.append(values["data"])
        if (
            tag == "meta"
            and values.get("http-equiv", "").lower() == "refresh"
            and "content" in values
        ):
            url = REFRESH_URL.match(values["content"]).group(1).strip().strip("'\"")
            if url:
                self.links.append(url)

    handle_startendtag = handle_starttag


def read_page(path):
    reader = PageReader()
    with open(path, "rb") as f:
        reader.feed(f.read().decode("utf-8", errors="surrogateescape"))
    reader.close()
    return reader


def sweep(tree, start):
    pages = {}  # tree-relative name -> PageReader
    # A link out of the tree and back in ("../specs/../api/x.html" on a tree named api) names a
    # page of the tree, under its own name.
    back_in = "../" + os.path.basename(os.path.abspath(tree)) + "/"

    def canonical(name):
        while name.startswith(back_in):
            name = name[len(back_in) :]
        return name

    def page(name):
        if name not in pages:
            pages[name] = read_page(os.path.join(tree, name))
        return pages[name]

    found = set()
    seen = {start}
    todo = [start]
    while todo:
        source = todo.pop()
        for link in page(source).links:
            link = link.strip()
            if SCHEME.match(link) or link.startswith("//"):
                continue
            target, fragment = findings.resolve(source, link)
            target = canonical(target)
            path = os.path.join(tree, target)
            if not os.path.exists(path):
                found.add(findings.finding(source, target, "", "file"))
                continue
            if not (PAGE.search(target) and os.path.isfile(path)):
                continue
            if target not in seen:
                seen.add(target)
                todo.append(target)
            # A browser goes to the top of the page for these, anchor or not.
            if fragment.lower() not in ("", "top") and fragment not in page(target).anchors:
                found.add(findings.finding(source, target, fragment, "fragment"))
    return found, len(seen)


def main(argv):
    if not 1 <= len(argv) <= 2:
        sys.stderr.write(__doc__)
        return 2
    found, count = sweep(argv[0], argv[1] if len(argv) == 2 else "index.html")
    for line in sorted(found):
        sys.stdout.write(line + "\n")
    sys.stderr.write(f"sweep_tree: {count} pages read, {len(found)} findings\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
