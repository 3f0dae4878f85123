#!/usr/bin/env python3
"""A second reader of a site of today: walks it from its root file as a browser and a static host
would, with the standard library's HTML parser, and lists what is broken.

  second_reader.py TREE [ROOT]                 the findings of the tree, one a line
  second_reader.py compare TREE REPORT [ROOT]  a webtrawl /V1 /M report of the same tree held
                                               against the reader's findings; status 1 when
                                               they differ

ROOT is the root file, index.html by default; TREE is the site root ("/x.html" starts there).

A finding is "SOURCE -> TARGET" (nothing is there), "SOURCE -> DIR/ (no index file)" (a folder
that serves no page), "SOURCE -> ../X (above the site root)" or "SOURCE -> TARGET#FRAGMENT" (the
page is there, the anchor is not). Names are relative to the tree, "." and ".." removed, the
path percent-decoded, a folder written with its "/"; the fragment stands as written. Each
finding stands once, however many links make it.

How a page is read:
- Encoding: a byte order mark, else a charset named by a meta element in the first 1024 bytes.
  Single-byte encodings are decoded; a page that names none is UTF-8, a byte sequence that is
  not UTF-8 read as windows-1252; any other encoding byte for byte.
- Text, not tags: script, style, xmp, iframe, noembed, noframes, textarea, title; all that
  follows plaintext.
- Links: href of a, area, link; src of img, script, iframe, frame, embed, source, track, audio,
  video, input; each URL of srcset (img, source); poster of video; data of object; the URL of a
  meta refresh. The first base with an href sets where every link of the page resolves from.
- Anchors: an id on any element, a name on an a.

How a link is read: blanks around it stripped, tabs and line ends in it removed; a scheme
(letter, then letters, digits, "+", "-", ".", then ":", before any "/", "?" or "#") or a
leading "//" makes it far (not checked). The query is dropped, "\\" before the fragment is "/",
"%2e" segments are dots, the path is percent-decoded to bytes. A folder serves index.html, else
index.htm. A fragment that is empty or "top" (any case) needs no anchor; else an id equal to it
as written or percent-decoded (as UTF-8), or an a name equal to either.

Standard library only.
"""

import codecs
import html.entities
import html.parser
import os
import re
import sys
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import findings  # noqa: E402

SRC_TAGS = frozenset(
    ("img", "script", "iframe", "frame", "embed", "source", "track", "audio", "video", "input")
)
HREF_TAGS = frozenset(("a", "area", "link"))
RAW_TEXT = frozenset(
    ("script", "style", "xmp", "iframe", "noembed", "noframes", "textarea", "title")
)
INDEX_FILES = ("index.html", "index.htm")
SCHEME = re.compile(r"[A-Za-z][A-Za-z0-9+.-]*:")
ASCII_BLANKS = "\t\n\x0c\r "
PAGE_NAME = re.compile(rb"\.([xs]?html|htm)$", re.IGNORECASE)

# Encoding labels as browsers know them, for the encodings decoded here; every other label is
# read byte for byte.
LABELS = {}
for codec, labels in {
    "windows-1252": "ansi_x3.4-1968 ascii cp1252 cp819 csisolatin1 ibm819 iso-8859-1 iso-ir-100 "
    "iso8859-1 iso88591 iso_8859-1 iso_8859-1:1987 l1 latin1 us-ascii windows-1252 x-cp1252",
    "cp1250": "cp1250 windows-1250 x-cp1250",
    "cp1251": "cp1251 windows-1251 x-cp1251",
    "iso8859_2": "csisolatin2 iso-8859-2 iso-ir-101 iso8859-2 iso88592 iso_8859-2 "
    "iso_8859-2:1987 l2 latin2",
    "iso8859_15": "csisolatin9 iso-8859-15 iso8859-15 iso885915 iso_8859-15 l9 latin9",
    "koi8_r": "cskoi8r koi koi8 koi8-r koi8_r",
    "utf-8": "unicode-1-1-utf-8 unicode11utf8 unicode20utf8 utf-8 utf8 x-unicode20utf8",
    # A page cannot be UTF-16 by its own meta: it could not have been read to find it.
    "utf-8 ": "utf-16 utf-16le utf-16be",
}.items():
    for label in labels.split():
        LABELS[label] = codec.strip()


def _c1_as_is(error):
    """Bytes a single-byte table leaves undefined stand for the code point of the same number,
    as browsers read them."""
    return "".join(chr(b) for b in error.object[error.start : error.end]), error.end


codecs.register_error("c1_as_is", _c1_as_is)


def windows_1252(data):
    return data.decode("cp1252", errors="c1_as_is")


def _undeclared(error):
    return windows_1252(error.object[error.start : error.end]), error.end


codecs.register_error("undeclared_as_1252", _undeclared)


class MetaCharset(html.parser.HTMLParser):
    """The first encoding a meta element names."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.label = None

    def handle_starttag(self, tag, attrs):
        if tag != "meta" or self.label is not None:
            return
        values = {}
        for name, value in attrs:
            values.setdefault(name, value or "")
        if "charset" in values:
            self.label = values["charset"]
        elif values.get("http-equiv", "").strip().lower() == "content-type":
            m = re.search(r"charset\s*=\s*[\"']?([^\"';\s]+)", values.get("content", ""), re.I)
            if m:
                self.label = m.group(1)

    handle_startendtag = handle_starttag


def decode_page(data):
    """The text of a page's bytes, and the codec it was read with ("bytes" for byte for byte)."""
    if data.startswith(codecs.BOM_UTF8):
        return data[3:].decode("utf-8", errors="surrogateescape"), "utf-8"
    if data.startswith(codecs.BOM_UTF16_LE) or data.startswith(codecs.BOM_UTF16_BE):
        return data.decode("utf-16", errors="replace"), "utf-16"
    meta = MetaCharset()
    meta.feed(data[:1024].decode("latin-1"))
    label = meta.label
    if label is None:
        return data.decode("utf-8", errors="undeclared_as_1252"), "undeclared"
    codec = LABELS.get(label.strip(ASCII_BLANKS).lower())
    if codec == "windows-1252":
        return windows_1252(data), codec
    if codec is None or codec == "utf-8":
        return data.decode("utf-8", errors="surrogateescape"), "bytes"
    return data.decode(codec, errors="c1_as_is"), codec


def srcset_urls(value):
    """The URLs of a srcset, split as HTML splits it: a URL ends at a blank, trailing commas are
    not part of it, and descriptors run to the next comma outside parentheses."""
    urls = []
    i, n = 0, len(value)
    while True:
        while i < n and (value[i] in ASCII_BLANKS or value[i] == ","):
            i += 1
        if i >= n:
            return urls
        start = i
        while i < n and value[i] not in ASCII_BLANKS:
            i += 1
        url = value[start:i]
        if url.endswith(","):
            url = url.rstrip(",")
        else:
            depth = 0
            while i < n:
                c = value[i]
                if c == "(":
                    depth += 1
                elif c == ")" and depth:
                    depth -= 1
                elif c == "," and not depth:
                    break
                i += 1
        if url:
            urls.append(url)


def refresh_url(content):
    """The URL of a meta refresh's content, as HTML takes it, or None."""
    s = content.lstrip(ASCII_BLANKS)
    m = re.match(r"[0-9.]*", s)
    if m.end() == 0:
        return None
    s = s[m.end() :].lstrip(ASCII_BLANKS)
    if not s:
        return None
    if s[0] not in ";,":
        return None
    s = s[1:].lstrip(ASCII_BLANKS)
    m = re.match(r"url\s*=\s*", s, re.IGNORECASE)
    if m:
        s = s[m.end() :]
    if s[:1] in ("'", '"'):
        quote, s = s[0], s[1:]
        s = s.split(quote, 1)[0]
    s = s.strip(ASCII_BLANKS)
    return s or None


CHAR_REF = re.compile(r"&(#[0-9]+;?|#[xX][0-9a-fA-F]+;?|[^\t\n\x0c <&#;]{1,32};?)")


def unescape_attribute(value):
    """VALUE with its character references decoded as HTML decodes them in an attribute: a
    name without its ";" (as "&amp" and "&copy") stands as written when a letter, a digit or
    "=" follows it."""

    def decode(m):
        ref = m.group(1)
        if ref.startswith("#") or ref in html.entities.html5:
            return html.unescape(m.group(0))
        for end in range(len(ref), 1, -1):
            name = ref[:end]
            if name in html.entities.html5:
                rest = ref[end:]
                if rest[:1].isalnum() or rest[:1] == "=":
                    return m.group(0)
                return html.entities.html5[name] + rest
        return m.group(0)

    return CHAR_REF.sub(decode, value)


COMMENT_END = re.compile(r"--!?>")
SCRIPT_OPEN = re.compile(r"<script[\t\n\x0c\r />]", re.IGNORECASE)
SCRIPT_CLOSE = re.compile(r"</script[\t\n\x0c\r />]", re.IGNORECASE)
DASHES_CLOSE = re.compile(r"-*>")


def script_end(text, i):
    """Where the script whose text starts at I ends: the index of its "</script", or the end of
    TEXT. Inside "<!--" a "<script" starts text that a "</script" only ends, as in HTML."""
    state = "data"
    n = len(text)
    while i < n:
        if state == "data":
            j = text.find("<", i)
            if j < 0:
                return n
            if SCRIPT_CLOSE.match(text, j):
                return j
            if text.startswith("<!--", j):
                i = j + 4
                m = DASHES_CLOSE.match(text, i)
                if m:
                    i = m.end()
                else:
                    state = "escaped"
            else:
                i = j + 1
        elif state == "escaped":
            if text.startswith("-->", i):
                state, i = "data", i + 3
            elif SCRIPT_CLOSE.match(text, i):
                return i
            elif SCRIPT_OPEN.match(text, i):
                state, i = "double", i + 7
            else:
                i += 1
        else:
            if text.startswith("-->", i):
                state, i = "data", i + 3
            elif SCRIPT_CLOSE.match(text, i):
                state, i = "escaped", i + 8
            else:
                i += 1
    return n


class PageReader(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.links = []
        self.ids = set()
        self.names = set()
        self.base = None
        self.plaintext = False

    def handle_starttag(self, tag, attrs):
        if self.plaintext:
            return
        values = {}
        for name, value in attrs:
            # The first of two attributes of one name counts, as in HTML.
            if name not in values:
                values[name] = value if value is not None else ""
        if values.get("id"):
            self.ids.add(values["id"])
        if tag == "a" and values.get("name"):
            self.names.add(values["name"])
        if tag == "base" and "href" in values and self.base is None:
            self.base = values["href"]
        if tag in HREF_TAGS and "href" in values:
            self.links.append(values["href"])
        if tag in SRC_TAGS and "src" in values:
            self.links.append(values["src"])
        if tag in ("img", "source") and "srcset" in values:
            self.links.extend(srcset_urls(values["srcset"]))
        if tag == "video" and "poster" in values:
            self.links.append(values["poster"])
        if tag == "object" and "data" in values:
            self.links.append(values["data"])
        if tag == "meta" and values.get("http-equiv", "").strip().lower() == "refresh":
            url = refresh_url(values.get("content", ""))
            if url is not None:
                self.links.append(url)
        if tag == "plaintext":
            self.plaintext = True
        elif tag in RAW_TEXT:
            self.set_cdata_mode(tag)

    def handle_startendtag(self, tag, attrs):
        # "<script/>" still opens a script in HTML: only void elements close themselves.
        self.handle_starttag(tag, attrs)

    # The parser's own ends of comments and raw text are not HTML's; these are.

    def parse_comment(self, i, report=1):
        # "<!-->" and "<!--->" are whole comments, and "--!>" ends one too. The page is fed
        # whole, so a comment left open runs to its end.
        j = i + 4
        for empty in (">", "->"):
            if self.rawdata.startswith(empty, j):
                return j + len(empty)
        m = COMMENT_END.search(self.rawdata, j)
        return m.end() if m else len(self.rawdata)

    def set_cdata_mode(self, elem):
        self.cdata_elem = elem
        self.interesting = re.compile(r"</%s(?=[\t\n\x0c\r />])" % elem, re.IGNORECASE)

    def parse_starttag(self, i):
        # The parser decodes every value with the rules for text; a value has its own.
        text_rules = html.parser.unescape
        html.parser.unescape = unescape_attribute
        try:
            k = super().parse_starttag(i)
        finally:
            html.parser.unescape = text_rules
        if k >= 0 and self.cdata_elem == "script":
            # The text of a script is skipped to where HTML ends it, past any "<script>" and
            # "</script>" written inside "<!--" ... "-->".
            return script_end(self.rawdata, k)
        return k

    def parse_endtag(self, i):
        if self.cdata_elem and self.interesting.match(self.rawdata, i):
            gt = self.rawdata.find(">", i)
            if gt < 0:
                return -1
            self.handle_endtag(self.cdata_elem)
            self.clear_cdata_mode()
            return gt + 1
        return super().parse_endtag(i)


def read_page(data):
    """The links, ids, names and base of a page's bytes."""
    text, _ = decode_page(data)
    reader = PageReader()
    reader.feed(text)
    reader.close()
    return reader


def clean_link(value):
    return value.strip(ASCII_BLANKS).replace("\t", "").replace("\n", "").replace("\r", "")


def is_far(link):
    """True for a link with a scheme or a host: not a name on this disk. A backslash before
    the fragment is a "/", so "\\\\host" and "/\\host" name a host too."""
    return bool(SCHEME.match(link)) or (len(link) >= 2 and link[0] in "/\\" and link[1] in "/\\")


def split_link(link):
    """(path, fragment or None) of a cleaned relative link, the query dropped."""
    before, hash_mark, fragment = link.partition("#")
    path = before.partition("?")[0].replace("\\", "/")
    return path, (fragment if hash_mark else None)


SINGLE_DOTS = (".", "%2e")
DOUBLE_DOTS = ("..", ".%2e", "%2e.", "%2e%2e")


def merge(base_dir, path):
    """The segments (bytes) of PATH resolved from the folder BASE_DIR (a list of bytes segments
    from the site root), and whether it climbed above the root. The last segment is b"" for a
    folder."""
    if path.startswith("/"):
        segments = []
        path = path[1:]
    else:
        segments = list(base_dir)
    above = False
    parts = path.split("/")
    for i, seg in enumerate(parts):
        last = i == len(parts) - 1
        low = seg.lower()
        if low in SINGLE_DOTS:
            if last:
                segments.append(b"")
            continue
        if low in DOUBLE_DOTS:
            if segments:
                segments.pop()
            else:
                above = True
            if last:
                segments.append(b"")
            continue
        segments.append(urllib.parse.unquote_to_bytes(seg.encode("utf-8", "surrogateescape")))
    return segments, above


def name_of(segments):
    return b"/".join(segments)


def text_of(name):
    return name.decode("utf-8", errors="surrogateescape")


def decoded_fragment(fragment):
    try:
        return urllib.parse.unquote_to_bytes(fragment.encode("utf-8", "surrogateescape")).decode(
            "utf-8"
        )
    except UnicodeDecodeError:
        return None


class Site:
    def __init__(self, tree):
        self.tree = os.fsencode(os.path.abspath(tree))
        self.pages = {}  # bytes name -> PageReader

    def path(self, name):
        return os.path.join(self.tree, name) if name else self.tree

    def page(self, name):
        if name not in self.pages:
            try:
                with open(self.path(name), "rb") as f:
                    self.pages[name] = read_page(f.read())
            except OSError:
                # A page named in a report but gone from the disk resolves as if it had no base.
                self.pages[name] = read_page(b"")
        return self.pages[name]

    def base_of(self, source):
        """The segments of the address a page's relative links resolve from (its folder's, then
        its last segment, b"" for a folder), or None when its base is on another site."""
        page = source.split(b"/")
        base = self.page(source).base
        if base is None:
            return page
        base = clean_link(base)
        if is_far(base):
            return None
        path, _ = split_link(base)
        # "", "#x" and "?q" name the page itself.
        if not path:
            return page
        segments, _ = merge(page[:-1], path)
        return segments

    def resolve(self, source, written):
        """What a link written in the page SOURCE names: None for a far link, else
        (segments, fragment or None, above the root). A link with nothing before its fragment
        names the base address itself, which is the page when it has no base."""
        link = clean_link(written)
        if is_far(link):
            return None
        base = self.base_of(source)
        if base is None:
            return None
        path, fragment = split_link(link)
        if not path:
            return list(base), fragment, False
        segments, above = merge(base[:-1], path)
        return segments, fragment, above

    def target(self, segments):
        """(kind, name): "page"/"file" with the file's name, "no-index" with the folder's name
        and its "/", "missing" with the name as linked."""
        name = name_of(segments)
        path = self.path(name)
        if os.path.isdir(path):
            folder = name.rstrip(b"/")
            for index in INDEX_FILES:
                candidate = (folder + b"/" if folder else b"") + index.encode()
                if os.path.isfile(self.path(candidate)):
                    return "page", candidate
            return "no-index", (folder + b"/" if folder else b"")
        if name.endswith(b"/") or not os.path.isfile(path):
            return "missing", name
        return ("page" if PAGE_NAME.search(name) else "file"), name

    def has_anchor(self, page, fragment):
        decoded = decoded_fragment(fragment)
        # A browser goes to the top for these, as written or decoded, anchor or not.
        if fragment.lower() in ("", "top") or (decoded or "").lower() == "top":
            return True
        reader = self.page(page)
        return (
            fragment in reader.ids
            or decoded in reader.ids
            or fragment in reader.names
            or decoded in reader.names
        )

    def finding(self, source, resolved):
        """The finding one resolved link makes, or None when it is good."""
        segments, fragment, above = resolved
        src = text_of(source)
        if above:
            return f"{src} -> {text_of(b'../' + name_of(segments))} (above the site root)"
        kind, name = self.target(segments)
        if kind == "missing":
            return f"{src} -> {text_of(name)}"
        if kind == "no-index":
            return f"{src} -> {text_of(name)} (no index file)"
        if kind == "page" and fragment is not None and not self.has_anchor(name, fragment):
            shown = text_of(name)
            if os.path.isdir(self.path(name_of(segments))):
                shown = text_of(name.rpartition(b"/")[0] + b"/" if b"/" in name else b"")
            return f"{src} -> {shown}#{fragment}"
        return None

    def walk(self, root):
        """(findings, pages read in the order met)."""
        root = os.fsencode(root)
        found = set()
        order = [root]
        seen = {root}
        todo = [root]
        while todo:
            source = todo.pop(0)
            for written in self.page(source).links:
                resolved = self.resolve(source, written)
                if resolved is None:
                    continue
                f = self.finding(source, resolved)
                if f is not None:
                    found.add(f)
                if resolved[2]:
                    continue
                kind, name = self.target(resolved[0])
                if kind == "page" and name not in seen:
                    seen.add(name)
                    order.append(name)
                    todo.append(name)
        return found, [text_of(n) for n in order]


# The words of webtrawl's problem lines for a broken link, by the form of finding they make.
PAGE_LINE = re.compile(r"^ LinkSeek *\d+, *\d+; ")
MISSING_WORDS = ("file not found", "path not found", "already not found", "non-directory found")
# '@ ' page, line number, '"' the link as written '": ' and the words, which may go on with a
# hint in quotes ("; case differs from "X" on disk").
PROBLEM_LINE = re.compile(
    r'^@ (?P<file>.*?) +(?P<line>\d+) "(?P<link>.*)": (?P<words>(?:'
    + "|".join(MISSING_WORDS + ("no index file", "above the site root", "NAME not found"))
    + r')(?:; .*)?)$'
)


def webtrawl_side(site, lines):
    """The findings and the pages tested in a webtrawl /V1 /M report. Its problem lines show
    each link as written, so each is resolved from its page as the reader resolves it."""
    found = set()
    pages = []
    for raw in lines:
        text = raw.rstrip("\r\n")
        # " LinkSeek   7,   3; name": the counts are right-aligned in 4 columns, so that from
        # 1000 on no blank stands after the word.
        if PAGE_LINE.match(text):
            pages.append(text.partition("; ")[2])
            continue
        m = PROBLEM_LINE.match(text)
        if not m:
            continue
        words = m.group("words")
        source = os.fsencode(m.group("file"))
        resolved = site.resolve(source, m.group("link"))
        if resolved is None:
            found.add(f"{m.group('file')} -> ?? {m.group('link')} (taken as far by the reader)")
            continue
        segments, fragment, above = resolved
        src = m.group("file")
        name = name_of(segments)
        if words == "above the site root":
            found.add(f"{src} -> {text_of(b'../' + name)} (above the site root)")
        elif words == "no index file":
            found.add(f"{src} -> {text_of(name.rstrip(b'/') + b'/' if name.strip(b'/') else b'')} (no index file)")
        elif words.startswith(MISSING_WORDS):
            found.add(f"{src} -> {text_of(name)}")
        elif words == "NAME not found":
            kind, page = site.target(segments)
            shown = text_of(page)
            if os.path.isdir(site.path(name)):
                shown = text_of(page.rpartition(b"/")[0] + b"/" if b"/" in page else b"")
            found.add(f"{src} -> {shown}#{fragment}")
    return found, pages


SHOWN = 200


def compare(title_a, a, title_b, b, out):
    """Writes what only one side holds, and what both hold; the number of differences."""
    only_a, only_b = sorted(a - b), sorted(b - a)
    for title, only in ((title_a, only_a), (title_b, only_b)):
        out.write(f"{title}: {len(only)}\n")
        # A fault that makes names without end (a page read again under ever longer names)
        # would otherwise bury the rest.
        for line in only[:SHOWN]:
            out.write(f"  {line}\n")
        if len(only) > SHOWN:
            out.write(f"  ... and {len(only) - SHOWN} more\n")
    out.write(f"in-both: {len(a & b)}\n")
    return len(only_a) + len(only_b)


def main(argv):
    if argv and argv[0] == "compare" and len(argv) in (3, 4):
        tree, report = argv[1], argv[2]
        root = argv[3] if len(argv) == 4 else "index.html"
        site = Site(tree)
        ours, read = site.walk(root)
        with open(report, encoding="utf-8", errors="surrogateescape", newline="") as f:
            theirs, tested = webtrawl_side(site, f)
        out = sys.stdout
        out.write(f"second-reader: {len(read)} pages read, {len(ours)} findings; "
                  f"webtrawl: {len(tested)} pages tested, {len(theirs)} findings\n")
        differences = compare("only-in-webtrawl", theirs, "only-in-reader", ours, out)
        out.write("pages:\n")
        differences += compare("only-in-webtrawl", set(tested), "only-in-reader", set(read), out)
        return 1 if differences else 0
    if argv and argv[0] != "compare" and len(argv) <= 2:
        found, read = Site(argv[0]).walk(argv[1] if len(argv) == 2 else "index.html")
        for line in sorted(found):
            sys.stdout.write(line + "\n")
        sys.stderr.write(f"second_reader: {len(read)} pages read, {len(found)} findings\n")
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
