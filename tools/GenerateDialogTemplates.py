#!/usr/bin/env python3
"""Turns a table of dialogs (TSV) into dialog templates in the extended binary form, one file per
dialog, and the binary-resource table that embeds them as RT_DIALOG resources.

Usage: GenerateDialogTemplates.py --table dialogs.tsv --output-dir DIR --resource-table DIR/x.tsv

Rows (tab-separated; empty lines and lines beginning with "#" are comments):
  dialog<TAB>id<TAB>x<TAB>y<TAB>cx<TAB>cy<TAB>styles<TAB>caption
  control<TAB>dialog<TAB>class<TAB>id<TAB>x<TAB>y<TAB>cx<TAB>cy<TAB>styles<TAB>text
Styles are names joined with "|" (or numbers); a text "#n" is the ordinal of resource n. Every
dialog gets the font "MS Shell Dlg" 8; every control is a visible child.
"""
import argparse
import os
import struct
import sys

STYLES = {
    'WS_POPUP': 0x80000000, 'WS_CHILD': 0x40000000, 'WS_VISIBLE': 0x10000000, 'WS_DISABLED': 0x08000000,
    'WS_CAPTION': 0x00C00000, 'WS_BORDER': 0x00800000, 'WS_VSCROLL': 0x00200000, 'WS_SYSMENU': 0x00080000,
    'WS_GROUP': 0x00020000, 'WS_TABSTOP': 0x00010000,
    'DS_SETFONT': 0x0040, 'DS_MODALFRAME': 0x0080, 'DS_CENTER': 0x0800, 'DS_CONTEXTHELP': 0x2000,
    'SS_LEFT': 0x0000, 'SS_BITMAP': 0x000E,
    'ES_PASSWORD': 0x0020, 'ES_AUTOHSCROLL': 0x0080, 'ES_READONLY': 0x0800, 'ES_NUMBER': 0x2000,
    'BS_PUSHBUTTON': 0x0000, 'BS_DEFPUSHBUTTON': 0x0001, 'BS_AUTOCHECKBOX': 0x0003, 'BS_AUTORADIOBUTTON': 0x0009,
    'CBS_DROPDOWNLIST': 0x0003,
}
CLASSES = {'Button': 0x0080, 'Edit': 0x0081, 'Static': 0x0082, 'ComboBox': 0x0085}
FONT = 'MS Shell Dlg'
FONT_POINTS = 8


class TableError(Exception):
    pass


def styles(where, text):
    value = 0
    for name in filter(None, text.split('|')):
        if name in STYLES:
            value |= STYLES[name]
        elif name.isdigit() or name.lower().startswith('0x'):
            value |= int(name, 0)
        else:
            raise TableError('%s: unknown style %s' % (where, name))
    return value


def number(where, text, low, high):
    try:
        value = int(text)
    except ValueError:
        raise TableError('%s: %r is not a number' % (where, text))
    if not low <= value <= high:
        raise TableError('%s: %d is outside %d to %d' % (where, value, low, high))
    return value


def sz(text):
    return text.encode('utf-16-le') + b'\0\0'


def text_or_ordinal(where, text):
    if text.startswith('#'):
        return struct.pack('<HH', 0xFFFF, number(where, text[1:], 0, 0xFFFF))
    return sz(text)


def template(dialog):
    out = bytearray()
    style = dialog['style'] | STYLES['DS_SETFONT']
    out += struct.pack('<HHIII', 1, 0xFFFF, 0, 0, style)
    out += struct.pack('<H', len(dialog['controls']))
    out += struct.pack('<hhhh', *dialog['rect'])
    out += struct.pack('<HH', 0, 0)  # no menu, the dialog manager's class
    out += sz(dialog['caption'])
    out += struct.pack('<HHBB', FONT_POINTS, 400, 0, 1) + sz(FONT)
    for control in dialog['controls']:
        while len(out) % 4:
            out += b'\0'
        out += struct.pack('<III', 0, 0, control['style'] | STYLES['WS_CHILD'] | STYLES['WS_VISIBLE'])
        out += struct.pack('<hhhh', *control['rect'])
        out += struct.pack('<I', control['id'])
        out += struct.pack('<HH', 0xFFFF, CLASSES[control['class']])
        out += control['text']
        out += struct.pack('<H', 0)  # no creation data
    return bytes(out)


def read(path):
    dialogs = {}
    order = []
    with open(path, encoding='utf-8', newline='') as f:
        for line_number, line in enumerate(f, 1):
            line = line.rstrip('\r\n')
            where = '%s:%d' % (path, line_number)
            if not line or line.startswith('#'):
                continue
            cells = line.split('\t')
            if cells[0] == 'dialog' and len(cells) == 8:
                dialog_id = number(where, cells[1], 1, 0xFFFF)
                if dialog_id in dialogs:
                    raise TableError('%s: dialog %d twice' % (where, dialog_id))
                rect = [number(where, c, -32768, 32767) for c in cells[2:6]]
                dialogs[dialog_id] = {'rect': rect, 'style': styles(where, cells[6]), 'caption': cells[7],
                                      'controls': [], 'ids': set()}
                order.append(dialog_id)
            elif cells[0] == 'control' and len(cells) == 10:
                dialog_id = number(where, cells[1], 1, 0xFFFF)
                if dialog_id not in dialogs:
                    raise TableError('%s: control of dialog %d before the dialog' % (where, dialog_id))
                if cells[2] not in CLASSES:
                    raise TableError('%s: unknown class %s' % (where, cells[2]))
                control_id = number(where, cells[3], 0, 0xFFFF)
                if control_id in dialogs[dialog_id]['ids']:
                    raise TableError('%s: control %d twice in dialog %d' % (where, control_id, dialog_id))
                dialogs[dialog_id]['ids'].add(control_id)
                dialogs[dialog_id]['controls'].append({
                    'class': cells[2], 'id': control_id, 'rect': [number(where, c, -32768, 32767) for c in cells[4:8]],
                    'style': styles(where, cells[8]), 'text': text_or_ordinal(where, cells[9])})
            else:
                raise TableError('%s: not a dialog or control row' % where)
    return [(i, dialogs[i]) for i in order]


def write_if_changed(path, data):
    try:
        with open(path, 'rb') as f:
            if f.read() == data:
                return
    except OSError:
        pass
    temporary = path + '.tmp'
    with open(temporary, 'wb') as f:
        f.write(data)
    os.replace(temporary, path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--table', required=True)
    parser.add_argument('--output-dir', required=True)
    parser.add_argument('--resource-table', required=True)
    args = parser.parse_args()
    try:
        dialogs = read(args.table)
    except (TableError, OSError) as error:
        print('GenerateDialogTemplates: %s' % error, file=sys.stderr)
        return 1
    os.makedirs(args.output_dir, exist_ok=True)
    rows = ['# Generated from %s: the dialog templates as RT_DIALOG resources.' % os.path.basename(args.table)]
    for dialog_id, dialog in dialogs:
        name = 'dialog-%d.bin' % dialog_id
        write_if_changed(os.path.join(args.output_dir, name), template(dialog))
        rows.append('RT_DIALOG\t%d\t%s' % (dialog_id, name))
    # Always written: it is the build's mark that the templates are up to date.
    with open(args.resource_table, 'w', encoding='utf-8') as f:
        f.write('\n'.join(rows) + '\n')
    return 0


if __name__ == '__main__':
    sys.exit(main())
