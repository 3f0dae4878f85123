#!/usr/bin/env python3
"""Writes the seed corpora in fuzz/corpus/<target>/ from the tests' own inputs.

Sites and command lines come from the end-to-end tests (their File(...) and Run({...}) calls with
literal arguments) and the demo site; names, numbers and command tails from the tables of the unit
tests. Run it again when the tests change: python3 fuzz/make_corpus.py
"""
import glob
import hashlib
import os
import re
import shutil

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIELD = b"\x01"
LIT = r'"(?:[^"\\\n]|\\.)*"'
LITS = r'(?:%s\s*)+' % LIT


def unquote(literals):
    """The bytes of adjacent C++ string literals."""
    out = bytearray()
    for lit in re.findall(LIT, literals):
        body, i = lit[1:-1], 0
        while i < len(body):
            c = body[i]
            if c != "\\":
                out += c.encode()
                i += 1
                continue
            e = body[i + 1]
            i += 2
            if e == "x":
                m = re.match(r"[0-9a-fA-F]+", body[i:])
                out.append(int(m.group(0), 16) & 0xFF)
                i += len(m.group(0))
            elif e in "01234567":
                m = re.match(r"[0-7]{1,3}", body[i - 1:])
                out.append(int(m.group(0), 8) & 0xFF)
                i += len(m.group(0)) - 1
            else:
                out += {"n": b"\n", "r": b"\r", "t": b"\t", "0": b"\0"}.get(e, e.encode())
    return bytes(out)


def source(*patterns):
    for pattern in patterns:
        for path in sorted(glob.glob(os.path.join(ROOT, pattern))):
            with open(path, encoding="utf-8") as f:
                yield f.read()


def rows(text):
    """The string literals of each row of a table: a brace followed by literals."""
    for m in re.finditer(r"\{\s*(%s(?:\s*,\s*%s)*)" % (LITS, LITS), text):
        yield [unquote(part) for part in re.findall(LITS, m.group(1))]


def sites():
    """(files, arguments) of every end-to-end test whose calls are literal."""
    for text in source("tests/e2e/*_test.cc"):
        for block in re.split(r"\n(?=TEST)", text):
            files = [(unquote(n), unquote(c)) for n, c in
                     re.findall(r"File\(\s*(%s)\s*,\s*(%s)\)" % (LITS, LITS), block)]
            for args in re.findall(r"Run\(\{([^}]*)\}", block) or [""]:
                if re.sub(r"%s|[\s,]" % LIT, "", args):
                    continue
                yield files, [unquote(a) for a in re.findall(LIT, args)]
    demo = os.path.join(ROOT, "examples/site")
    files = []
    for path in sorted(glob.glob(os.path.join(demo, "**/*"), recursive=True)):
        if os.path.isfile(path):
            with open(path, "rb") as f:
                files.append((os.path.relpath(path, demo).encode(), f.read()))
    yield files, [b"/V1", b"index.htm"]


def write(target, seeds):
    folder = os.path.join(ROOT, "fuzz/corpus", target)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for seed in set(seeds):
        name = hashlib.sha1(seed).hexdigest()[:16]
        with open(os.path.join(folder, name), "wb") as f:
            f.write(seed)


def main():
    all_sites = list(sites())
    pages = {c for files, _ in all_sites for _, c in files if len(c) < 20000}
    tails = [b" ".join(args) for _, args in all_sites]

    write("scan_fuzz", [bytes([knobs, 0x3F]) + page for page in pages for knobs in (0x02, 0xD5)])

    html5_tests = ("src/scan/html5_*_test.cc", "src/scan/page_encoding_test.cc",
                   "tests/e2e/html5_test.cc", "tests/e2e/html5_text_test.cc")
    html5_rows = [r[0] for text in source(*html5_tests) for r in rows(text) if b"<" in r[0]]
    write("html5_fuzz", [bytes([knobs, 0x3F]) + page
                         for page in pages | set(html5_rows) for knobs in (0x03, 0x58)])

    # The far pages are pages like the site's own, and far URLs as the tests write them.
    far_urls = [r[0] for r in rows(next(source("src/external/far_url_test.cc")))
                if r[0].startswith((b"http", b"HTTP", b" ", b"m", b"t", b"j", b"d", b"f"))]
    write("far_page_fuzz", list(pages | set(html5_rows)) + far_urls)

    write("css_fuzz", [r[0] for r in rows(next(source("src/scan/css_links_test.cc")))])

    write("run_fuzz", [b"\0" + b"\n".join(args) + FIELD +
                       FIELD.join(n + FIELD + c for n, c in files)
                       for files, args in all_sites if sum(len(c) for _, c in files) < 20000])
    # The same sites for the threaded walk, with the knobs asking for two and for eight workers.
    write("threads_fuzz", [bytes([knobs]) + b"\n".join(args) + FIELD +
                           FIELD.join(n + FIELD + c for n, c in files)
                           for files, args in all_sites if sum(len(c) for _, c in files) < 20000
                           for knobs in (0x00, 0x0C)])

    arg_rows = [r[0] for r in rows(next(source("src/lfn/args_test.cc")))]
    write("args_fuzz", arg_rows + tails)

    numbers = [r[0] for r in rows(next(source("src/driver/command_line_test.cc")))]
    write("options_fuzz", [b"\1" + n + FIELD + t for n, t in zip(numbers * 4, tails)] +
          [b"\0" + n + FIELD for n in numbers])

    names = [r for r in rows(next(source("src/verify/resolve_test.cc"))) if len(r) >= 3]
    tests = "".join(source("tests/e2e/*_test.cc", "src/scan/*_test.cc"))
    opt_b = sorted({m.encode() for m in re.findall(r'"/B([^"]*)"', tests)})
    bases = sorted({m.encode() for m in re.findall(r'(?i)base href=\\"([^"\\]*)\\"', tests)})
    seeds = [b"\x02" + r[1] + FIELD + FIELD + FIELD + r[2] for r in names]
    for i, base in enumerate(bases):
        b = opt_b[i % len(opt_b)] if opt_b else b""
        seeds.append(b"\x04sub/" + FIELD + b + FIELD + base + FIELD +
                     FIELD.join(r[2] for r in names[i::len(bases)]))
    write("resolve_fuzz", seeds)


if __name__ == "__main__":
    main()
