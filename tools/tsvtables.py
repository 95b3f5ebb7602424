"""Reading the project's TSV tables and writing what the generators make of them.

A table is a TSV file whose first line names its columns; blank lines and lines starting with
'#' are skipped. The generators of tools/ share these helpers so that every table is read by one
set of rules.
"""

import os


class TableError(Exception):
    pass


def read_rows(path, wanted, required=None):
    """The rows of a TSV file as (line number, {column: cell}), in file order. The header must
    name each column at most once, every `required` column (default: all of `wanted`) and no
    column outside `wanted`; a column the file leaves out is empty in every row."""
    required = list(wanted) if required is None else list(required)
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except OSError as e:
        raise TableError(f"{path}: {e.strerror}")
    header = None
    rows = []
    for number, line in enumerate(lines, 1):
        if not line.strip() or line.startswith("#"):
            continue
        cells = line.split("\t")
        if header is None:
            header = cells
            if len(set(header)) != len(header) or not set(required) <= set(header) <= set(wanted):
                optional = sorted(set(wanted) - set(required))
                raise TableError(f"{path}:{number}: columns {header}, expected {list(wanted)}"
                                 + (f" (optional: {optional})" if optional else ""))
            continue
        if len(cells) != len(header):
            raise TableError(f"{path}:{number}: {len(cells)} cells, expected {len(header)}")
        row = {name: "" for name in wanted}
        row.update(zip(header, cells))
        rows.append((number, row))
    if header is None:
        raise TableError(f"{path}: no header line")
    return rows


def parse_slots(parser, items, what="slot"):
    """The "name=path.tsv" arguments of a generator as {name: path}."""
    tables = {}
    for item in items:
        slot, sep, path = item.partition("=")
        if not sep:
            parser.error(f"expected {what}=path, not {item!r}")
        tables[slot] = path
    return tables


def write_if_changed(path, text):
    """Writes whole (through a temporary file) and only when the text differs, so that the sources
    that include an unchanged output are not rebuilt."""
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(path + ".tmp", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(path + ".tmp", path)
