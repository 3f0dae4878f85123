#!/usr/bin/env python3
"""Checks of the normaliser and the verifier: python3 tests/crosscheck/findings_test.py"""

import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import findings  # noqa: E402
import sweep_tree  # noqa: E402
import verify_findings  # noqa: E402


class WebtrawlReport(unittest.TestCase):
    def test_lines_to_findings(self):
        # (report line, finding or None)
        cases = [
            ('@ index.html    2 "gone.html": file not found', "index.html -> gone.html"),
            ('@ a/b.html   12 "../x/./y.html#s": NAME not found', "a/b.html -> x/y.html#s"),
            ('@ a/b.html 1234 "#top": NAME not found', "a/b.html -> a/b.html#top"),
            ('@ a/b.html    3 "c.html#k": already not found', "a/b.html -> a/c.html"),
            ('@ a/b.html    3 "/r.html": path not found', "a/b.html -> r.html"),
            ('@ b.html    3 "x.html/": non-directory found', "b.html -> x.html/"),
            ('@ b.html    3 "gone/.": path not found', "b.html -> gone/"),
            ('@ b.html    3 "../../up.html": file not found', "b.html -> ../../up.html"),
            ('@ a/b.html    3 "../../up.html": file not found', "a/b.html -> ../up.html"),
            # A page with blanks and digits in its name, a link with a double quote in it.
            ('@ my page 2.html    7 "q"x.html": file not found <cr>', "my page 2.html -> q\"x.html"),
            # Already decoded by the program: "%41" stands as it was taken.
            ('@ i.html    1 "p%41.html": file not found', "i.html -> p%41.html"),
            # Not missing things.
            ('@ i.html    1 "d": directory found', None),
            ('@ i.html    1 "X.html" not lower case', None),
            ('@ i.html    1 <A CLAS ...> eh?', None),
            ('@ i.html 10 20 "s" repeated', None),
            (" LinkSeek   1,   1; index.html", None),
        ]
        for line, want in cases:
            with self.subTest(line=line):
                got = findings.webtrawl_findings([line + "\r\n"])
                self.assertEqual(got, {want} if want else set())


CSV_HEAD = (
    "# created by LinkChecker\n"
    "urlname;parentname;base;result;warningstring;infostring;valid;url;line;column;name;"
    "dltime;size;checktime;cached;level;modified\n"
)


def row(urlname, parent, result, warning, valid, url):
    return f"{urlname};{parent};;{result};{warning};;{valid};{url};1;1;;-1;-1;0;0;1;\n"


class PeerReport(unittest.TestCase):
    def test_rows_to_findings(self):
        t = "file:///t/site"
        rows = [
            row("gone.html", f"{t}/index.html",
                "URLError: <urlopen error [Errno 2] No such file or directory: '/t/site/gone.html'>",
                "", "False", f"{t}/gone.html"),
            row("b.html#x%20y", f"{t}/sub/a.html", "Valid: 200 OK",
                "Anchor `x%20y' (decoded: `x y') not found. Available anchors: -.", "True",
                f"{t}/sub/b.html#x%20y"),
            row("../../legal/c.html", f"{t}/sub/a.html",
                "URLError: <urlopen error [Errno 2] No such file or directory: '/t/legal/c.html'>",
                "", "False", "file:///t/legal/c.html"),
            row("my%20p.html", f"{t}/index.html",
                "URLError: <urlopen error [Errno 2] No such file or directory: '/t/site/my p.html'>",
                "", "False", f"{t}/my%20p.html"),
            # A valid link with an unrelated warning, and an error that is not a missing file.
            row("ok.html", f"{t}/index.html", "Valid", "Content size is zero.", "True",
                f"{t}/ok.html"),
            row("locked.html", f"{t}/index.html", "URLError: Permission denied", "", "False",
                f"{t}/locked.html"),
            row("mailto:x@y", f"{t}/index.html", "Error", "", "False", "mailto:x@y"),
            # A link to a fragment of its own page: the row starts with "#" like a comment.
            row("#self", f"{t}/sub/a.html", "Valid",
                "Anchor `self' (decoded: `self') not found. Available anchors: -.", "True",
                f"{t}/sub/a.html#self"),
            # The warning names every anchor of the page, here more than the csv module's
            # default limit on a field.
            row("big.html#k", f"{t}/index.html", "Valid",
                "Anchor `k' (decoded: `k') not found. Available anchors: "
                + ", ".join(f"`anchor-{i}'" for i in range(20000)) + ".", "True",
                f"{t}/big.html#k"),
        ]
        report = CSV_HEAD + "".join(rows) + "# Stopped checking at 2026-12-23 (1 seconds)\n"
        found, other = findings.peer_findings(io.StringIO(report), "/t/site")
        self.assertEqual(found, {
            "index.html -> gone.html",
            "sub/a.html -> sub/b.html#x y",
            "sub/a.html -> ../legal/c.html",
            "index.html -> my p.html",
            "sub/a.html -> sub/a.html#self",
            "index.html -> big.html#k",
        })
        self.assertEqual(other, ["index.html -> locked.html: URLError: Permission denied"])

    def test_compare_by_target(self):
        # The peer names one page for a missing target that many pages link to.
        out = io.StringIO()
        findings.compare({"a -> b", "c -> b", "z -> d#x", "y -> d#x", "a -> e#x"},
                         {"c -> b", "q -> d", "r -> e#x"}, out)
        self.assertEqual(out.getvalue(),
                         "only-in-webtrawl: 1\n  y -> d#x (and 1 more)\n"
                         "only-in-peer: 1\n  q -> d\nin-both: 2\n")


class Verify(unittest.TestCase):
    def test_verdicts_against_a_tree(self):
        with tempfile.TemporaryDirectory() as tree:
            os.mkdir(os.path.join(tree, "d"))
            with open(os.path.join(tree, "p.html"), "w") as f:
                f.write("<div class=x ID='sec one'></div><A Name=top2><span name=notanchor>"
                        "<p data-id=no id=a&amp;b><!-- <a id=hidden> -->"
                        "<textarea><a id=text></textarea><title><a name=text2></title>")
            cases = [
                ("i -> p.html", "present"),
                ("i -> gone.html", "missing"),
                ("i -> d/", "present"),
                ("i -> p.html/", "missing"),
                ("i -> p.html#sec one", "present"),
                ("i -> p.html#sec one (and 2 more)", "present"),
                ("i -> p.html#top2", "present"),
                ("i -> p.html#a&b", "present"),
                ("i -> p.html#notanchor", "missing"),
                ("i -> p.html#no", "missing"),
                ("i -> p.html#hidden", "missing"),
                ("i -> p.html#text", "missing"),
                ("i -> p.html#text2", "missing"),
                ("i -> p.html#Sec one", "missing"),
                ("i -> gone.html#x", "no-file"),
                ("only-in-peer: 3", None),
            ]
            for line, want in cases:
                with self.subTest(line=line):
                    self.assertEqual(verify_findings.verdict(tree, "  " + line + "\n"), want)


def write(tree, name, text):
    path = os.path.join(tree, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


class Sweep(unittest.TestCase):
    def test_findings_of_a_small_site(self):
        with tempfile.TemporaryDirectory() as top:
            tree = os.path.join(top, "site")
            write(tree, "index.html",
                  "<a class=c HREF='a.html#s&#49;'>x</a><img alt=i src=gone.png>"
                  "<img srcset='one.png 1x, two.png 2x'><video poster=p.png></video>"
                  "<object data=o.swf></object><link rel=x href=css/none.css>"
                  "<meta http-equiv=Refresh content='0; URL=moved.html'>"
                  "<a href='a.html#none'></a><a href=a.html#top></a><a href=a.html#></a>"
                  "<a href='http://far/gone.html'></a><a href='mailto:x@y'></a>"
                  "<a href='//host/gone.html'></a><a href='a.html?q=1#name%20two'></a>"
                  "<!-- <a href=hidden.html> --><a href=../up/back.html></a>"
                  "<title>t <a href=title.html></title><textarea><a href=text.html></textarea>"
                  "<a href=a.html#TOP></a><a href=a.html#in-text></a>")
            write(tree, "a.html", "<section id=s1></section><a name='name two'></a>"
                  "<textarea><a id=in-text></textarea>"
                  "<span name=n></span><a href='#n'></a><a href=sub/deep.html></a>")
            write(tree, "sub/deep.html", "<a href='../index.html#gone'></a>")
            write(top, "up/back.html", "<a href='../site/a.html#lost'></a><a href=../out.html>")
            for name in ("one.png", "p.png"):
                write(tree, name, "")
            found, pages = sweep_tree.sweep(tree, "index.html")
            self.assertEqual(found, {
                "index.html -> gone.png",
                "index.html -> two.png",
                "index.html -> o.swf",
                "index.html -> css/none.css",
                "index.html -> moved.html",
                "index.html -> a.html#none",
                "index.html -> a.html#in-text",
                "a.html -> a.html#n",
                "sub/deep.html -> index.html#gone",
                "../up/back.html -> a.html#lost",
                "../up/back.html -> ../out.html",
            })
            self.assertEqual(pages, 4)


if __name__ == "__main__":
    unittest.main()
