#!/usr/bin/env python3
"""Turns SystemMessages.tsv (id, name, text) into the rows of the system message table (C++)."""
import sys


def literal(text):
    out = []
    for ch in text:
        code = ord(ch)
        if ch in '\\"':
            out.append('\\' + ch)
        elif 0x20 <= code < 0x7F:
            out.append(ch)
        elif code <= 0xFFFF:
            out.append('\\u%04X' % code)
        else:
            out.append('\\U%08X' % code)
    # Each system message ends with a line break, as the Windows message tables keep them.
    return 'u"' + ''.join(out) + '\\r\\n"'


def main(source, target):
    rows = {}
    with open(source, encoding='utf-8') as f:
        header = f.readline().rstrip('\n').split('\t')
        if header != ['id', 'name', 'text']:
            sys.exit('%s: the header must be id, name, text' % source)
        for number, line in enumerate(f, start=2):
            line = line.rstrip('\n')
            if not line:
                continue
            fields = line.split('\t')
            if len(fields) != 3 or not fields[2]:
                sys.exit('%s:%d: expected id, name and text' % (source, number))
            ident = int(fields[0], 0)
            if ident in rows:
                sys.exit('%s:%d: id 0x%08X appears twice' % (source, number, ident))
            rows[ident] = (fields[1], fields[2])
    with open(target, 'w', encoding='utf-8') as f:
        f.write('// Generated from SystemMessages.tsv by GenerateMessageTable.py; edit the table, not this file.\n')
        for ident in sorted(rows):
            name, text = rows[ident]
            f.write('{0x%08Xu, %s},  // %s\n' % (ident, literal(text), name))


if __name__ == '__main__':
    if len(sys.argv) != 3:
        sys.exit('usage: GenerateMessageTable.py SystemMessages.tsv output.inc')
    main(sys.argv[1], sys.argv[2])
