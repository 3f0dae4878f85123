#!/usr/bin/env python3
"""Writes char_ref_table.cc, the named character references of HTML5, from the list that Python's
own library holds (html.entities.html5). Run it from anywhere; it writes beside itself:

    python3 src/scan/make_char_refs.py
"""
import html.entities
import os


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
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, 'char_ref_table.cc'), 'w', encoding='ascii', newline='\n') as f:
        f.write('\n'.join(lines))


if __name__ == '__main__':
    main()
