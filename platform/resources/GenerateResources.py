#!/usr/bin/env python3
"""Turns a module's resource tables (string tables and binary-resource tables, TSV) into one C++
source that exports the module's resource directory.

The list file names one table a line: kind, language, binary root and table path, separated by
tabs (kind "strings" or "binary"; the root is where relative files of a binary table are found,
empty for the table's own folder).

String table rows: id<TAB>text, the text with the escapes \\n \\r \\t \\\\ and \\uXXXX.
Binary table rows: type<TAB>name-or-id<TAB>file. A type is a number, "#number", one of the RT_
names or a name of its own ("BINARY_DATA"); a name is a number, "#number" or a text.
Lines that are empty or begin with "#" are comments.
"""
import argparse
import os
import re
import sys

PREDEFINED_TYPES = {
    'RT_CURSOR': 1, 'RT_BITMAP': 2, 'RT_ICON': 3, 'RT_MENU': 4, 'RT_DIALOG': 5, 'RT_STRING': 6,
    'RT_FONTDIR': 7, 'RT_FONT': 8, 'RT_ACCELERATOR': 9, 'RT_RCDATA': 10, 'RT_MESSAGETABLE': 11,
    'RT_GROUP_CURSOR': 12, 'RT_GROUP_ICON': 14, 'RT_VERSION': 16, 'RT_DLGINCLUDE': 17,
    'RT_PLUGPLAY': 19, 'RT_VXD': 20, 'RT_ANICURSOR': 21, 'RT_ANIICON': 22, 'RT_HTML': 23,
    'RT_MANIFEST': 24,
}
RT_STRING = 6
MAX_TEXT_UNITS = 0xFFFF
MAX_DATA_BYTES = 0xFFFFFFFF


class TableError(Exception):
    pass


def fail(where, message):
    raise TableError('%s: %s' % (where, message))


def unescape(where, text):
    out = []
    i = 0
    while i < len(text):
        ch = text[i]
        if ch != '\\':
            out.append(ch)
            i += 1
            continue
        if i + 1 >= len(text):
            fail(where, 'the text ends with a lone backslash')
        code = text[i + 1]
        if code in 'nrt\\':
            out.append({'n': '\n', 'r': '\r', 't': '\t', '\\': '\\'}[code])
            i += 2
        elif code == 'u':
            digits = text[i + 2:i + 6]
            if not re.fullmatch(r'[0-9A-Fa-f]{4}', digits):
                fail(where, '\\u needs four hexadecimal digits')
            out.append(chr(int(digits, 16)))
            i += 6
        else:
            fail(where, 'unknown escape \\%s' % code)
    return ''.join(out)


def utf16_units(text):
    """The UTF-16 code units of a text; lone surrogates from \\u escapes are kept as written."""
    units = []
    for ch in text:
        code = ord(ch)
        if code > 0xFFFF:
            code -= 0x10000
            units += [0xD800 + (code >> 10), 0xDC00 + (code & 0x3FF)]
        else:
            units.append(code)
    return units


def data_lines(path):
    try:
        with open(path, encoding='utf-8', newline='') as f:
            content = f.read()
    except (OSError, UnicodeDecodeError) as e:
        raise TableError('%s: cannot be read: %s' % (path, e))
    for number, line in enumerate(content.split('\n'), start=1):
        if line.endswith('\r'):
            line = line[:-1]
        if not line or line.startswith('#'):
            continue
        yield '%s:%d' % (path, number), line


def read_string_table(path):
    rows = {}
    for where, line in data_lines(path):
        ident, tab, text = line.partition('\t')
        if not tab:
            fail(where, 'expected id<TAB>text')
        if not re.fullmatch(r'[0-9]+', ident) or int(ident) > 0xFFFF:
            fail(where, 'the id must be a number from 0 to 65535')
        units = utf16_units(unescape(where, text))
        if not units:
            fail(where, 'a text may not be empty (an empty string resource reads as missing)')
        if len(units) > MAX_TEXT_UNITS:
            fail(where, 'the text is longer than 65535 characters')
        if int(ident) in rows:
            fail(where, 'id %s appears twice' % ident)
        rows[int(ident)] = (where, units)
    return rows


def parse_key(where, field, predefined):
    """An integer id or a name, as FindResourceW takes them."""
    if not field:
        fail(where, 'an empty type or name')
    if predefined and field in PREDEFINED_TYPES:
        return PREDEFINED_TYPES[field]
    digits = field[1:] if field.startswith('#') else field
    if re.fullmatch(r'[0-9]+', digits):
        value = int(digits)
        if value < 1 or value > 0xFFFF:
            fail(where, 'an integer type or id must be from 1 to 65535')
        return value
    if field.startswith('#'):
        fail(where, '"#" must be followed by a number')
    return field


def read_binary_table(path, root):
    rows = []
    base = root or os.path.dirname(path)
    for where, line in data_lines(path):
        fields = line.split('\t')
        if len(fields) != 3:
            fail(where, 'expected type<TAB>name-or-id<TAB>file')
        rtype = parse_key(where, fields[0], True)
        if rtype == RT_STRING:
            fail(where, 'string resources belong in a string table')
        name = parse_key(where, fields[1], False)
        file = fields[2] if os.path.isabs(fields[2]) else os.path.join(base, fields[2])
        try:
            with open(file, 'rb') as f:
                data = f.read()
        except OSError as e:
            fail(where, 'the file %s cannot be read: %s' % (file, e.strerror))
        if len(data) > MAX_DATA_BYTES:
            fail(where, 'the file %s is too large' % file)
        rows.append((where, rtype, name, data, file))
    return rows


def string_blocks(rows):
    """Windows string-table blocks: block (id >> 4) + 1 holds 16 counted strings."""
    blocks = {}
    for ident, (_, units) in rows.items():
        blocks.setdefault((ident >> 4) + 1, [[] for _ in range(16)])[ident & 15] = units
    encoded = {}
    for block, slots in blocks.items():
        out = []
        for units in slots:
            out.append(len(units))
            out += units
        encoded[block] = out
    return encoded


def key_sort(key):
    return (0, key, '') if isinstance(key, int) else (1, 0, key.upper())


def cpp_text(text):
    parts = []
    for unit in utf16_units(text):
        ch = chr(unit)
        if ch in '\\"':
            parts.append('\\' + ch)
        elif 0x20 <= unit < 0x7F:
            parts.append(ch)
        else:
            parts.append('\\x%04X' % unit)  # hexadecimal escapes end at a character that is no digit
            parts.append('""')
    return 'u"' + ''.join(parts) + '"'


def cpp_array(kind, name, values, per_line, width):
    lines = ['alignas(8) const %s %s[] = {' % (kind, name)]
    if not values:
        values = [0]  # a zero-byte resource still needs an address
    for i in range(0, len(values), per_line):
        lines.append('    ' + ', '.join('0x%0*X' % (width, v) for v in values[i:i + per_line]) + ',')
    lines.append('};')
    return '\n'.join(lines)


def generate(tables):
    resources = {}  # (type, name, language) -> (where, kind, values, size)
    inputs = []
    for kind, language, root, path in tables:
        inputs.append(path)
        if kind == 'strings':
            for block, units in string_blocks(read_string_table(path)).items():
                key = (RT_STRING, block, language)
                if key in resources:
                    fail(path, 'string ids of block %d appear in two tables of language %d' % (block, language))
                resources[key] = (path, 'char16_t', units, len(units) * 2)
        else:
            for where, rtype, name, data, file in read_binary_table(path, root):
                inputs.append(file)
                key = (rtype, name, language)
                if key in resources:
                    fail(where, 'the resource %s %s of language %d appears twice' % (rtype, name, language))
                resources[key] = (where, 'unsigned char', list(data), len(data))

    order = sorted(resources, key=lambda k: (key_sort(k[0]), key_sort(k[1]), k[2]))
    out = ['// Generated by GenerateResources.py from the resource tables of this module; edit the tables.',
           '#include "tlmwin/resources.h"', '', 'namespace {', '']
    entries = []
    for index, key in enumerate(order):
        _, kind, values, size = resources[key]
        name = 'kData%d' % index
        if kind == 'char16_t':
            out.append(cpp_array('char16_t', name, values, 12, 4))
        else:
            out.append(cpp_array('unsigned char', name, values, 16, 2))
        rtype, rname, language = key
        type_text = 'nullptr, %d' % rtype if isinstance(rtype, int) else '%s, 0' % cpp_text(rtype)
        name_text = 'nullptr, %d' % rname if isinstance(rname, int) else '%s, 0' % cpp_text(rname)
        entries.append('    {%s, %s, 0x%04X, %s, %d},' % (type_text, name_text, language, name, size))
    out += ['', 'const tlm::platform::EmbeddedResource kEntries[] = {'] + entries + ['};', '',
            'const tlm::platform::EmbeddedResourceDirectory kDirectory = {',
            '    tlm::platform::kResourceDirectoryMagic, tlm::platform::kResourceDirectoryVersion, kEntries,',
            '    %d};' % len(order), '',
            '}  // namespace', '',
            '/// The resources of this module, for the layer\'s FindResourceW and LoadStringW.',
            'TLM_API const tlm::platform::EmbeddedResourceDirectory* TlmResourceDirectory() { return &kDirectory; }',
            '']
    return '\n'.join(out), inputs


def read_list(path):
    tables = []
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, start=1):
            line = line.rstrip('\n')
            if not line:
                continue
            fields = line.split('\t')
            if len(fields) != 4 or fields[0] not in ('strings', 'binary') or not fields[1].isdigit():
                raise TableError('%s:%d: expected kind, language, root and table' % (path, number))
            language = int(fields[1])
            if language > 0xFFFF:
                raise TableError('%s:%d: a language is a number from 0 to 65535' % (path, number))
            tables.append((fields[0], language, fields[2], fields[3]))
    if not tables:
        raise TableError('%s: names no table' % path)
    return tables


def write_if_changed(path, text):
    try:
        with open(path, encoding='utf-8') as f:
            if f.read() == text:
                return
    except OSError:
        pass
    temporary = path + '.tmp'
    with open(temporary, 'w', encoding='utf-8') as f:
        f.write(text)
    os.replace(temporary, path)


def depfile_path(path):
    return path.replace('\\', '\\\\').replace(' ', '\\ ').replace('#', '\\#').replace('$', '$$')


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--tables', required=True)
    parser.add_argument('--output', required=True)
    parser.add_argument('--depfile')
    args = parser.parse_args()
    try:
        source, inputs = generate(read_list(args.tables))
    except TableError as e:
        sys.exit('error: %s' % e)
    write_if_changed(args.output, source)
    if args.depfile:
        write_if_changed(args.depfile, '%s: %s\n' % (depfile_path(args.output),
                                                     ' '.join(depfile_path(p) for p in inputs)))


if __name__ == '__main__':
    main()
