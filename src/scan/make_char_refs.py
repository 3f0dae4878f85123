#!/usr/bin/env python3
"""Writes char_ref_table.cc, the named character references of HTML5, from the list that Python's
own library holds (html.entities.html5). Run it from anywhere; it writes beside itself:

    python3 src/scan/make_char_refs.py

With --check it writes nothing and fails when the table beside it is not what it would write, so
that the tests catch a table edited by hand or left behind.
"""
import html.entities
import os
import sys


def c_string(data: bytes) -> str:
    # Octal escapes of three digits never run on into a following character.
    out = []
    for b in data:
        if 0x20 <= b < 0x7F and chr(b) not in '"\\?':
            out.append(chr(b))
        else:
            out.append('\\%03o' % b)
    return '"' + ''.join(out) + '"'


def main() -> None:
    refs = sorted((name.encode('ascii'), value.encode('utf-8'))
                  for name, value in html.entities.html5.items())
    lines = [
        '// Written by make_char_refs.py from the named character references of HTML5; do not edit.',
        '#include "scan/char_refs.h"',
        '',
        'namespace webtrawl::scan {',
        '',
        '// Sorted by name, byte by byte; a name that ends in ";" has to be written with it.',
        'const NamedRef kNamedRefs[] = {',
    ]
    for name, value in refs:
        lines.append('    {%s, %s},' % (c_string(name), c_string(value)))
    lines += [
        '};',
        '',
        'const std::size_t kNamedRefCount = sizeof kNamedRefs / sizeof kNamedRefs[0];',
        '',
        '}  // namespace webtrawl::scan',
        '',
    ]
    text = '\n'.join(lines)
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'char_ref_table.cc')
    if '--check' in sys.argv[1:]:
        with open(path, encoding='ascii', newline='') as f:
            if f.read() != text:
                sys.exit('%s is not what make_char_refs.py writes: run it again' % path)
        return
    with open(path, 'w', encoding='ascii', newline='\n') as f:
        f.write(text)


if __name__ == '__main__':
    main()
