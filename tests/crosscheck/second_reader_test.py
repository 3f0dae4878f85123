#!/usr/bin/env python3
"""Checks of the second reader: python3 tests/crosscheck/second_reader_test.py"""

import io
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import second_reader as sr  # noqa: E402

FIXTURE = os.path.join(HERE, "fixtures", "site")


def make_site(files):
    """A temporary tree of {name: bytes or str}."""
    tmp = tempfile.TemporaryDirectory()
    for name, data in files.items():
        path = os.path.join(tmp.name, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if isinstance(data, str):
            data = data.encode("utf-8")
        with open(path, "wb") as f:
            f.write(data)
    return tmp


class Links(unittest.TestCase):
    def test_far_or_relative(self):
        cases = [
            ("http://example.org/", True),
            ("HTTPS://example.org/", True),
            ("mailto:x@example.org", True),
            ("javascript:void(0)", True),
            ("c:/x.html", True),
            ("a+b-c.d:rest", True),
            ("//cdn.example.org/x.js", True),
            ("\\\\host\\share", True),
            ("/\\host/x.html", True),
            ("\\/host/x.html", True),
            ("/x\\y.html", False),
            ("p.html#fn:1", False),
            ("#index-0-command:find_package", False),
            ("./ns:page.html", False),
            ("sub/x:y.html", False),
            ("?q=a:b", False),
            ("1abc:x", False),
            ("-x:y", False),
            ("/abs:x.html", False),
            ("", False),
        ]
        for link, far in cases:
            with self.subTest(link=link):
                self.assertEqual(sr.is_far(sr.clean_link(link)), far)

    def test_clean_link(self):
        cases = [
            ("  p.html \n", "p.html"),
            ("p\t.ht\nml\r", "p.html"),
            ("\x0c#x ", "#x"),
            # Only ASCII blanks: a no-break space is part of the name.
            ("\u00a0p.html", "\u00a0p.html"),
        ]
        for written, cleaned in cases:
            with self.subTest(written=written):
                self.assertEqual(sr.clean_link(written), cleaned)

    def test_resolve(self):
        # (page, link, (target or None for far, fragment, above the root))
        site = make_site(
            {
                "index.html": "<a>",
                "a/b/page.html": "<a>",
                "based/page.html": '<base href="../sub/x.html?q#f"><a>',
                "far/page.html": '<base href="https://example.org/"><a>',
                "host/page.html": '<base href="//example.org/"><a>',
                "rootbase/page.html": '<base href="/"><a>',
                "twobases/page.html": '<base href="one/"><base href="two/">',
                "fragbase/page.html": '<base href="#zz">',
                "emptybase/page.html": '<base href="">',
                "querybase/page.html": '<base href="?q">',
            }
        )
        self.addCleanup(site.cleanup)
        s = sr.Site(site.name)
        cases = [
            ("index.html", "p.html", ("p.html", None, False)),
            ("a/b/page.html", "../c.html#x", ("a/c.html", "x", False)),
            ("a/b/page.html", "/r.html", ("r.html", None, False)),
            ("a/b/page.html", "q.html?x=1#fn:1", ("a/b/q.html", "fn:1", False)),
            ("a/b/page.html", "?q#part", ("a/b/page.html", "part", False)),
            ("a/b/page.html", "", ("a/b/page.html", None, False)),
            ("a/b/page.html", "#top", ("a/b/page.html", "top", False)),
            ("a/b/page.html", "sub\\x.html#a\\b", ("a/b/sub/x.html", "a\\b", False)),
            ("a/b/page.html", "caf%C3%A9.html", ("a/b/café.html", None, False)),
            ("a/b/page.html", "%2e%2E/x.html", ("a/x.html", None, False)),
            ("a/b/page.html", "%2E/x.html", ("a/b/x.html", None, False)),
            ("a/b/page.html", "x/%2e", ("a/b/x/", None, False)),
            ("a/b/page.html", "d/.", ("a/b/d/", None, False)),
            ("a/b/page.html", "..", ("a/", None, False)),
            ("a/b/page.html", "dir/", ("a/b/dir/", None, False)),
            ("a/b/page.html", "../../../up.html", ("up.html", None, True)),
            ("index.html", "/../up.html", ("up.html", None, True)),
            ("based/page.html", "p.html", ("sub/p.html", None, False)),
            ("based/page.html", "/p.html", ("p.html", None, False)),
            # A fragment alone resolves from the base, as a browser resolves it.
            ("based/page.html", "#x", ("sub/x.html", "x", False)),
            ("based/page.html", "", ("sub/x.html", None, False)),
            ("fragbase/page.html", "#k", ("fragbase/page.html", "k", False)),
            ("fragbase/page.html", "p.html", ("fragbase/p.html", None, False)),
            ("emptybase/page.html", "#k", ("emptybase/page.html", "k", False)),
            ("querybase/page.html", "#k", ("querybase/page.html", "k", False)),
            ("rootbase/page.html", "p.html", ("p.html", None, False)),
            ("twobases/page.html", "p.html", ("twobases/one/p.html", None, False)),
            ("far/page.html", "p.html", None),
            ("host/page.html", "p.html", None),
            ("index.html", "http://example.org/p.html", None),
        ]
        for page, link, want in cases:
            with self.subTest(page=page, link=link):
                got = s.resolve(os.fsencode(page), link)
                if got is not None:
                    got = (sr.text_of(sr.name_of(got[0])), got[1], got[2])
                self.assertEqual(got, want)


class Reading(unittest.TestCase):
    def test_encodings(self):
        # (page bytes, the name of its one link)
        cases = [
            (b'<meta charset="iso-8859-1"><a href="caf\xe9.html">', "café.html"),
            (b"<meta charset=latin1><a href='caf\xe9.html'>", "café.html"),
            (
                b'<meta http-equiv="Content-Type" content="text/html; charset=windows-1252">'
                b'<a href="\x93q\x94.html">',
                "\u201cq\u201d.html",
            ),
            (b'<meta charset="windows-1251"><a href="\xe0.html">', "\u0430.html"),
            (b'<meta charset="iso-8859-2"><a href="\xb1.html">', "\u0105.html"),
            (b'<meta charset="koi8-r"><a href="\xc1.html">', "\u0430.html"),
            # No encoding named: UTF-8, and what is not UTF-8 is windows-1252.
            (b'<a href="caf\xc3\xa9.html">', "café.html"),
            (b'<a href="caf\xe9.html">', "café.html"),
            (b'<a href="\x81.html">', "\x81.html"),
            (b'\xef\xbb\xbf<meta charset=iso-8859-1><a href="caf\xc3\xa9.html">', "café.html"),
            ('\ufeff<a href="café.html">'.encode("utf-16-le"), "café.html"),
            # The meta is looked for in the first 1024 bytes only.
            (b" " * 1100 + b'<meta charset=iso-8859-1><a href="caf\xc3\xa9.html">', "café.html"),
            # A meta cannot make a page UTF-16.
            (b'<meta charset="utf-16"><a href="caf\xc3\xa9.html">', "café.html"),
        ]
        for data, link in cases:
            with self.subTest(data=data[:60]):
                self.assertEqual(sr.read_page(data).links, [link])

    def test_raw_text_holds_no_links(self):
        for tag in ("script", "style", "xmp", "iframe", "noembed", "noframes", "textarea", "title"):
            with self.subTest(tag=tag):
                page = sr.read_page(
                    f'<{tag}><a href="fake.html" id="fake"></{tag}><a href="real.html">'.encode()
                )
                self.assertEqual(page.links, ["real.html"])
                self.assertEqual(page.ids, set())

    def test_comments_and_scripts_end_where_html_ends_them(self):
        # (page, the links it holds)
        cases = [
            ('<!-- <a href="c.html"> --><a href="r.html">', ["r.html"]),
            ('<!--><a href="r.html">', ["r.html"]),
            ('<!---><a href="r.html">', ["r.html"]),
            ('<!-- x --!><a href="r.html">', ["r.html"]),
            ('<!-- x -- ><a href="c.html"> --><a href="r.html">', ["r.html"]),
            ('<!-- never closed <a href="c.html">', []),
            ('<script>"</scriptx>"; <a href="c.html"></script ><a href="r.html">', ["r.html"]),
            ('<script><!-- <script>x</script> <a href="c.html"> --></script><a href="r.html">',
             ["r.html"]),
            ('<script><!-- <a href="c.html"> </script><a href="r.html">', ["r.html"]),
            ('<script><!--><a href="c.html"></script><a href="r.html">', ["r.html"]),
            ('<script><!-- --><script> </script><a href="r.html">', ["r.html"]),
            ('<SCRIPT><a href="c.html"></Script\n><a href="r.html">', ["r.html"]),
            ('<title><a href="c.html"></title/><a href="r.html">', ["r.html"]),
            ('<textarea></textareax><a href="c.html"></textarea foo><a href="r.html">',
             ["r.html"]),
            ('<script src="s.js"/><a href="c.html"></script><a href="r.html">', ["s.js", "r.html"]),
        ]
        for text, links in cases:
            with self.subTest(text=text):
                self.assertEqual(sr.read_page(text.encode()).links, links)

    def test_plaintext_runs_to_the_end(self):
        page = sr.read_page(b'<a href="a.html"><plaintext></plaintext><a href="b.html" id="x">')
        self.assertEqual(page.links, ["a.html"])
        self.assertEqual(page.ids, set())

    def test_links_and_anchors_taken(self):
        page = sr.read_page(
            b'<A HREF="a.html" href="second.html" NAME="n1" id="i1">'
            b'<area href="area.html"><link rel="stylesheet" href="s.css">'
            b'<img src="i.png" srcset="i1.png 1x, i2.png 2x"><source srcset="s1.png">'
            b'<script src="j.js"></script><iframe src="f.html"></iframe><frame src="fr.html">'
            b'<embed src="e.swf"><track src="t.vtt"><audio src="a.ogg"></audio>'
            b'<video src="v.webm" poster="p.png"></video><input type="image" src="in.png">'
            b'<object data="o.svg"></object>'
            b'<meta http-equiv="refresh" content="0; url=r.html">'
            b'<div name="not-an-anchor" id="i2" href="no.html" src="no.png"></div>'
            b'<a href="&#47;x&amp;y.html">'
        )
        self.assertEqual(
            page.links,
            [
                "a.html", "area.html", "s.css", "i.png", "i1.png", "i2.png", "s1.png", "j.js",
                "f.html", "fr.html", "e.swf", "t.vtt", "a.ogg", "v.webm", "p.png", "in.png",
                "o.svg", "r.html", "/x&y.html",
            ],
        )
        self.assertEqual(page.ids, {"i1", "i2"})
        self.assertEqual(page.names, {"n1"})

    def test_character_references_in_values(self):
        cases = [
            ("a&amp;b.html", "a&b.html"),
            ("caf&eacute;.html", "café.html"),
            ("&#47;x.html", "/x.html"),
            ("&#x2F;x.html", "/x.html"),
            ("&#x80;.html", "\u20ac.html"),
            ("a&amp.html", "a&.html"),
            # A name without its ";" stands before a letter, a digit or "=".
            ("a&ampb.html", "a&ampb.html"),
            ("x&copy=1.html", "x&copy=1.html"),
            ("x&copy2.html", "x&copy2.html"),
            ("x&copy.html", "x\u00a9.html"),
            ("&notit;", "&notit;"),
            ("&not;it", "\u00acit"),
            ("&nosuch;x", "&nosuch;x"),
            ("a & b", "a & b"),
        ]
        for written, value in cases:
            with self.subTest(written=written):
                page = sr.read_page(f'<a href="{written}">'.encode())
                self.assertEqual(page.links, [value])

    def test_first_base_with_an_href(self):
        page = sr.read_page(b'<base target="_top"><base href="a/"><base href="b/">')
        self.assertEqual(page.base, "a/")

    def test_srcset(self):
        cases = [
            ("a.png", ["a.png"]),
            ("a.png 1x, b.png 2x", ["a.png", "b.png"]),
            ("a.png 100w,b.png 200w", ["a.png", "b.png"]),
            (" ,a.png, b.png", ["a.png", "b.png"]),
            ("a,b.png 1x", ["a,b.png"]),
            ("a.png (x, y), b.png", ["a.png", "b.png"]),
            ("", []),
        ]
        for value, urls in cases:
            with self.subTest(value=value):
                self.assertEqual(sr.srcset_urls(value), urls)

    def test_refresh(self):
        cases = [
            ("0; url=a.html", "a.html"),
            ("5;URL='a b.html'", "a b.html"),
            ('3, "q.html" ', "q.html"),
            ("0;a.html", "a.html"),
            ("1.5; url = x.html#y", "x.html#y"),
            ("0", None),
            ("url=a.html", None),
            ("0 a.html", None),
        ]
        for content, url in cases:
            with self.subTest(content=content):
                self.assertEqual(sr.refresh_url(content), url)


class Findings(unittest.TestCase):
    def test_fragments(self):
        site = make_site(
            {
                "p.html": '<h1 id="fn:1"></h1><h2 id="a%3Cb%3E"></h2><h2 id="café"></h2>'
                '<a name="old"></a><a name="x y"></a><div name="div-name"></div>',
            }
        )
        self.addCleanup(site.cleanup)
        s = sr.Site(site.name)
        cases = [
            ("fn:1", True),
            ("fn%3A1", True),
            ("a%3Cb%3E", True),
            ("a<b>", False),
            ("caf%C3%A9", True),
            ("café", True),
            ("caf%E9", False),
            ("old", True),
            ("x%20y", True),
            ("div-name", False),
            ("", True),
            ("TOP", True),
            ("Top", True),
            ("%74op", True),
            ("%54OP", True),
            ("%74o", False),
            ("nowhere", False),
        ]
        for fragment, found in cases:
            with self.subTest(fragment=fragment):
                self.assertEqual(s.has_anchor(b"p.html", fragment), found)

    def test_folders_and_missing_things(self):
        site = make_site(
            {
                "index.html": '<a href="both/"><a href="htm"><a href="none/"><a href="gone/">'
                '<a href="page.html/"><a href="htm/#sec"><a href="both/#none">',
                "both/index.html": '<a href="../page.html">',
                "both/index.htm": '<a href="never-read.html">',
                "htm/index.htm": '<h1 id="sec"></h1><a href="x.html">',
                "none/other.html": "",
                "page.html": "",
            }
        )
        self.addCleanup(site.cleanup)
        found, read = sr.Site(site.name).walk("index.html")
        self.assertEqual(
            found,
            {
                "index.html -> none/ (no index file)",
                "index.html -> gone/",
                "index.html -> page.html/",
                "index.html -> both/#none",
                # The links of a folder's index file go from the folder, "/" or not.
                "htm/index.htm -> htm/x.html",
            },
        )
        self.assertEqual(read, ["index.html", "both/index.html", "htm/index.htm", "page.html"])

    def test_the_fixture_site(self):
        found, read = sr.Site(FIXTURE).walk("index.html")
        with open(os.path.join(HERE, "fixtures", "site.findings"), encoding="utf-8") as f:
            want = {line.rstrip("\n") for line in f if line.strip()}
        self.assertEqual(found, want)
        self.assertEqual(len(read), 15)


class Report(unittest.TestCase):
    def test_report_lines_resolved_from_their_page(self):
        site = make_site(
            {
                "index.html": "",
                "d/based.html": '<base href="../sub/">',
                "dir/index.html": "",
                "empty/x.txt": "",
            }
        )
        self.addCleanup(site.cleanup)
        s = sr.Site(site.name)
        cases = [
            ('@ index.html    2 "gone.html": file not found', "index.html -> gone.html"),
            ('@ index.html    2 "a/gone.html?x": path not found', "index.html -> a/gone.html"),
            ('@ index.html    2 "gone.html": already not found', "index.html -> gone.html"),
            (
                '@ index.html    2 "G.html": file not found; case differs from "g.html" on disk',
                "index.html -> G.html",
            ),
            ('@ index.html    2 "x.html/": non-directory found', "index.html -> x.html/"),
            ('@ index.html    2 "caf%C3%A9.html": file not found', "index.html -> café.html"),
            ('@ index.html    2 "empty": no index file', "index.html -> empty/ (no index file)"),
            ('@ index.html    2 "../up.html": above the site root',
             "index.html -> ../up.html (above the site root)"),
            ('@ index.html    2 "#fn:1": NAME not found', "index.html -> index.html#fn:1"),
            ('@ index.html    2 "dir#x": NAME not found', "index.html -> dir/#x"),
            ('@ d/based.html   12 "p.html": file not found', "d/based.html -> sub/p.html"),
            ('@ my page 2.html    7 "q"x.html": file not found', "my page 2.html -> q\"x.html"),
            ('@ index.html    2 "x.html" not 8.3', None),
            ('@ index.html 10 20 "s" repeated', None),
        ]
        for line, want in cases:
            with self.subTest(line=line):
                found, _ = sr.webtrawl_side(s, [line + "\r\n"])
                self.assertEqual(found, {want} if want else set())

    def test_pages_tested(self):
        lines = [" LinkSeek   1,   1; index.html", " LinkSeek1000,1000; a b.html", "LinkSeek x"]
        _, pages = sr.webtrawl_side(None, lines)
        self.assertEqual(pages, ["index.html", "a b.html"])

    def test_compare_shows_the_first_differences(self):
        out = io.StringIO()
        many = {f"p{i:03}" for i in range(sr.SHOWN + 5)}
        self.assertEqual(sr.compare("a", many, "b", set(), out), sr.SHOWN + 5)
        lines = out.getvalue().splitlines()
        self.assertEqual(lines[1], "  p000")
        self.assertEqual(lines[sr.SHOWN + 1], "  ... and 5 more")

    def test_compare(self):
        out = io.StringIO()
        differences = sr.compare("only-in-webtrawl", {"a", "b"}, "only-in-reader", {"b", "c"}, out)
        self.assertEqual(differences, 2)
        self.assertEqual(
            out.getvalue(),
            "only-in-webtrawl: 1\n  a\nonly-in-reader: 1\n  c\nin-both: 1\n",
        )


if __name__ == "__main__":
    unittest.main()
