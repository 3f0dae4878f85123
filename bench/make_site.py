#!/usr/bin/env python3
"""Writes a synthetic site for measuring the checker at scale.

Files are spread over a few directories; each holds filler text, a given number of anchors and
links to other files of the site (with fragments that name their anchors), so that the checker
reads, resolves and seeks as on a real site. With --chain, file i links only to file i+1: the
deepest walk there can be.
"""
import argparse
import os
import random


def name_of(i, dirs):
    d = i % dirs
    return ("d%d/" % d if d else "") + "p%d.htm" % i


def relative(src, dst):
    src_dir = os.path.dirname(src)
    return os.path.relpath(dst, src_dir or ".").replace(os.sep, "/")


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("out")
    ap.add_argument("--files", type=int, default=10000)
    ap.add_argument("--links", type=int, default=20)
    ap.add_argument("--anchors", type=int, default=10)
    ap.add_argument("--dirs", type=int, default=10)
    ap.add_argument("--filler", type=int, default=2000, help="bytes of text per file")
    ap.add_argument("--chain", action="store_true")
    ap.add_argument("--seed", type=int, default=1)
    a = ap.parse_args()
    rnd = random.Random(a.seed)
    words = "the quick brown fox jumps over a lazy dog while rowing club news".split()
    dirs = 1 if a.chain else a.dirs
    for d in range(1, dirs):
        os.makedirs(os.path.join(a.out, "d%d" % d), exist_ok=True)
    os.makedirs(a.out, exist_ok=True)
    for i in range(a.files):
        me = name_of(i, dirs)
        parts = ["<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n<html><head>"
                 "<title>Page %d</title><link rel=\"stylesheet\" href=\"%s\"></head>\n<body>\n"
                 % (i, relative(me, "style.css"))]
        for k in range(a.anchors):
            parts.append("<h2 id=\"s%d\">Section %d</h2>\n<p>" % (k, k))
            text = []
            size = 0
            while size < a.filler // max(a.anchors, 1):
                w = rnd.choice(words)
                text.append(w)
                size += len(w) + 1
            parts.append(" ".join(text) + "\n")
        targets = [i + 1] if a.chain else [rnd.randrange(a.files) for _ in range(a.links)]
        for t in targets:
            if t >= a.files:
                continue
            frag = "#s%d" % rnd.randrange(a.anchors) if a.anchors else ""
            parts.append("<a href=\"%s%s\">link</a>\n" % (relative(me, name_of(t, dirs)), frag))
        parts.append("<!-- end of page -->\n</body></html>\n")
        with open(os.path.join(a.out, me), "w") as f:
            f.write("".join(parts))
    with open(os.path.join(a.out, "style.css"), "w") as f:
        f.write("body { margin: 0 }\n")
    if a.files and name_of(0, dirs) != "index.htm":
        with open(os.path.join(a.out, "index.htm"), "w") as f:
            f.write("<html><body><a href=\"%s\">start</a></body></html>\n" % name_of(0, dirs))


if __name__ == "__main__":
    main()
