#!/usr/bin/env python3
"""Turns the data model's dictionary tables (TSV, one row a line) into a C++ source.

Each table is a TSV file whose first line names its columns, as the row structures of
FeatureDictionaryTables.h, ValueDictionaryTables.h and CapabilityDictionaryTables.h name their
fields; blank lines and lines starting with '#' are skipped. Enumerations are written by their
enumerator names (AVTE_OPTION, DM_MODE_DOCUMENT, ECPSS_KEYWORD ...) or as numbers; lists of feature
enums are comma-separated. A column marked optional may be left out of a file (it is then empty in
every row); optional columns come last. The source defines one function that answers all tables of
a dictionary.

With --enumerators the generator also writes the enumerators of the dictionary's numbers, one line
each, in the order the rows are added, to be included in the body of DataModelIds::tagFeatureEnum
or tagValueEnum: FE_<unique name> for a feature (the list's name for a list row), VE_<keyword>_<value
enum> for a value (keywords repeat across features, the number makes the name unique). Letters are
capitalised and every other character becomes '_'; two feature names that give one enumerator both
take their number too.

    GenerateDictionaryTables.py --kind feature --function FeatureDictionaryTables::Generated \
        --output out.cpp [--enumerators FeatureEnumerators.inc] core=core.tsv media=media.tsv ...
"""

import argparse
import re
import sys

from tsvtables import TableError, parse_slots, read_rows, write_if_changed

ENUMERATOR = re.compile(r"^[A-Z][A-Z0-9_]*$")
NUMBER = re.compile(r"^-?[0-9]+$")

# Per column: the C++ type of an enumeration column, or a reader name.
FEATURE_COLUMNS = [
    ("feature", "long"), ("name", "text"), ("listName", "optional_text"),
    ("syntax", "AttributeValue::AttributeValueEnum"),
    ("mode", "DataModelIds::DataModelModeEnum"),
    ("capabilitySource", "DataModelIds::CapabilitySourceEnum"),
    ("required", "DataModelIds::RequiredEnum"),
    ("mutability", "DataModelIds::MutabilityEnum"),
    ("status", "DataModelIds::StatusEnum"),
    ("jotfCapable", "DataModelIds::JotfCapableEnum"),
    ("codeDriven", "DataModelIds::CodeDrivenEnum"),
    ("saveInDevMode", "DataModelIds::SaveInDevModeEnum"),
    ("loadFromDevMode", "DataModelIds::LoadDevModeEnum"),
    ("savedSettings", "DataModelIds::SavedSettingsSupportEnum"),
    ("loadSettings", "DataModelIds::LoadSettingsSupportEnum"),
    ("saveDefaults", "DataModelIds::SaveDefaultsSupportEnum"),
    ("loadDefaults", "DataModelIds::LoadDefaultsSupportEnum"),
    ("driverDefaults", "DataModelIds::DriverDefaultsSupportEnum"),
    ("stockList", "DataModelIds::StockListParticipateEnum"),
    ("validateCapabilities", "DataModelIds::ValidateCapabilitiesEnum"),
    ("kind", "DataModelIds::KindOfFeatureEnum"),
    ("parentType", "DataModelIds::ParentFeatureEnum"),
    ("managedParentType", "DataModelIds::ManagedParentEnum"),
    ("defaultName", "DataModelIds::DefaultNameEnum"),
    ("cpssSyntax", "CpssSyntax::CpssSyntaxEnum"),
    ("sameValues", "long_list"),
    # The enclosing collection of a member feature: its feature enum (its name is taken from its row).
    ("memberOf", "collection", "optional"),
]
VALUE_COLUMNS = [("value", "long"), ("features", "long_list"),
                 ("syntax", "AttributeValue::AttributeValueEnum"), ("name", "text")]
CAPABILITY_COLUMNS = [("name", "text"), ("feature", "long"), ("type", "DataModelIds::CapabilityTypeEnum"),
                      ("form", "form"), ("valueKind", "AttributeValue::AttributeValueEnum"),
                      ("syntax", "CpssSyntax::CpssSyntaxEnum"), ("scope", "DataModelIds::SpecScopeEnum")]
ID_SET_COLUMNS = [("feature", "long"), ("type", "DataModelIds::CapabilityTypeEnum")]
DEPRECATED_COLUMNS = [("feature", "long")]

KINDS = {
    "feature": {
        "header": "FeatureDictionaryTables.h", "type": "FeatureDictionaryTables",
        "slots": [("core", "FeatureTable", FEATURE_COLUMNS, "FeatureTableRow"),
                  ("lanFax", "FeatureTable", FEATURE_COLUMNS, "FeatureTableRow"),
                  ("media", "FeatureTable", FEATURE_COLUMNS, "FeatureTableRow"),
                  ("finishing", "FeatureTable", FEATURE_COLUMNS, "FeatureTableRow"),
                  ("cbrAndQnmf", "FeatureTable", FEATURE_COLUMNS, "FeatureTableRow"),
                  ("misc", "FeatureTable", FEATURE_COLUMNS, "FeatureTableRow"),
                  ("context", "FeatureTable", FEATURE_COLUMNS, "FeatureTableRow"),
                  ("deprecated", "flat", DEPRECATED_COLUMNS, "LONG")],
    },
    "value": {
        "header": "ValueDictionaryTables.h", "type": "ValueDictionaryTables",
        "slots": [(slot, "ValueTable", VALUE_COLUMNS, "ValueTableRow")
                  for slot in ("some", "stock", "inputTray", "moreStatus", "ms", "color", "finishing", "lanFax",
                               "more", "more2")],
    },
    "capability": {
        "header": "CapabilityDictionaryTables.h", "type": "CapabilityDictionaryTables",
        "slots": [(slot, "CapabilityTable", CAPABILITY_COLUMNS, "CapabilityTableRow")
                  for slot in ("first", "additional1", "additional2", "additional3", "additional4", "additional5",
                               "additional6")]
                 + [(slot, "CapabilityIdSet", ID_SET_COLUMNS, "CapabilityIdRow")
                    for slot in ("scopeExceptions", "rangeNames", "possibleNames")],
    },
}


def read_table(path, columns):
    """The rows of a TSV file as dictionaries by column name."""
    wanted = [column[0] for column in columns]
    required = [column[0] for column in columns if "optional" not in column[2:]]
    return read_rows(path, wanted, required)


def cxx_text(value, where):
    if any(ord(c) < 0x20 or ord(c) > 0x7E for c in value):
        raise TableError(f"{where}: only printable ASCII text is allowed: {value!r}")
    return 'u"' + value.replace("\\", "\\\\").replace('"', '\\"') + '"'


def cxx_long(value, where):
    if not NUMBER.match(value):
        raise TableError(f"{where}: not a number: {value!r}")
    return str(int(value))  # a leading zero would make C++ read the number as octal


def cxx_enum(value, type_name, where):
    scope = type_name.rsplit("::", 1)[0]
    if NUMBER.match(value):
        return f"static_cast<{type_name}>({int(value)})"
    if not ENUMERATOR.match(value):
        raise TableError(f"{where}: not an enumerator: {value!r}")
    return f"{scope}::{value}"


def cxx_list(value, where):
    items = [item.strip() for item in value.split(",")] if value.strip() else []
    for item in items:
        cxx_long(item, where)
    return items


class Writer:
    def __init__(self):
        self.lines = []
        self.lists = 0

    def list_constant(self, items):
        name = f"kList{self.lists}"
        self.lists += 1
        self.lines.append(f"constexpr LONG {name}[] = {{{', '.join(items)}}};")
        return name


def row_initializer(writer, columns, cells, where, names):
    parts = []
    for name, kind, *_ in columns:
        value = cells[name]
        at = f"{where} ({name})"
        if kind == "long":
            parts.append(cxx_long(value, at))
        elif kind == "text":
            if not value:
                raise TableError(f"{at}: empty")
            parts.append(cxx_text(value, at))
        elif kind == "optional_text":
            parts.append(cxx_text(value, at) if value else "nullptr")
        elif kind == "long_list":
            items = cxx_list(value, at)
            parts.append(writer.list_constant(items) if items else "nullptr")
            parts.append(str(len(items)))
        elif kind == "collection":
            if not value:
                parts.append("0, nullptr")
                continue
            collection = cxx_long(value, at)
            if collection not in names:
                raise TableError(f"{at}: no feature row {collection} for the enclosing collection")
            parts.append(f"{collection}, {cxx_text(names[collection], at)}")
        elif kind == "form":
            if value not in ("list", "plain"):
                raise TableError(f"{at}: form is list or plain, not {value!r}")
            parts.append("true" if value == "list" else "false")
        else:
            parts.append(cxx_enum(value, kind, at))
    return "{" + ", ".join(parts) + "}"


def read_tables(layout, tables):
    """The rows of every table given, by slot; a slot without a file is absent."""
    known = {slot for slot, _, _, _ in layout["slots"]}
    for slot in tables:
        if slot not in known:
            raise TableError(f"unknown table {slot!r} (known: {sorted(known)})")
    return {slot: read_table(tables[slot], columns)
            for slot, _, columns, _ in layout["slots"] if slot in tables}


def feature_names(layout, tables, read):
    """The unique name of every feature row (the list's name for a list row), by feature enum."""
    names = {}
    for slot, table_type, _, _ in layout["slots"]:
        if table_type != "FeatureTable":
            continue
        for number, cells in read.get(slot, []):
            where = f"{tables[slot]}:{number}"
            feature = cxx_long(cells["feature"], where)
            if feature in names:
                raise TableError(f"{where}: feature {feature} has a row already")
            names[feature] = cells["listName"] or cells["name"]
    return names


def enumerator_stem(text):
    return re.sub(r"[^A-Z0-9]", "_", text.upper())


def enumerators(kind, layout, tables, read, names):
    """The lines of the enumerators of a feature or value dictionary, in the order rows are added."""
    lines = []
    if kind == "feature":
        # Two names that differ only in case or punctuation make one stem; both then carry their
        # number, as values do.
        stems = [enumerator_stem(name) for name in names.values()]
        for (feature, name), stem in zip(names.items(), stems):
            suffix = f"_{feature}" if stems.count(stem) > 1 else ""
            lines.append(f"  FE_{stem}{suffix} = {feature},")
        return lines
    values = set()
    for slot, _, _, _ in layout["slots"]:
        for number, cells in read.get(slot, []):
            where = f"{tables[slot]}:{number}"
            value = cxx_long(cells["value"], where)
            if value in values:
                raise TableError(f"{where}: value {value} has a row already")
            values.add(value)
            lines.append(f"  VE_{enumerator_stem(cells['name'])}_{value} = {value},")
    return lines


def generate(kind, function, tables):
    """The C++ source of the tables, and the enumerator lines (none for capabilities)."""
    layout = KINDS[kind]
    read = read_tables(layout, tables)
    names = feature_names(layout, tables, read) if kind == "feature" else {}
    writer = Writer()
    fields = []
    for slot, table_type, columns, row_type in layout["slots"]:
        rows = read.get(slot, [])
        if not rows:
            fields.append("nullptr, 0" if table_type == "flat" else "{nullptr, 0}")
            continue
        array = f"k_{slot}"
        if table_type == "flat":
            values = [cxx_long(cells[columns[0][0]], f"{tables[slot]}:{n}") for n, cells in rows]
            writer.lines.append(f"constexpr LONG {array}[] = {{{', '.join(values)}}};")
            fields.append(f"{array}, {len(values)}")
            continue
        initializers = [row_initializer(writer, columns, cells, f"{tables[slot]}:{n}", names) for n, cells in rows]
        writer.lines.append(f"constexpr {row_type} {array}[] = {{")
        writer.lines.extend(f"    {i}," for i in initializers)
        writer.lines.append("};")
        fields.append(f"{{{array}, {len(initializers)}}}")
    out = [
        "// Generated by tools/GenerateDictionaryTables.py from the dictionary's TSV tables. Do not edit.",
        f'#include "{layout["header"]}"',
        "",
        "namespace {",
        "",
        *writer.lines,
        "",
        "}  // namespace",
        "",
        f"{layout['type']} const& {function}() {{",
        f"  static constexpr {layout['type']} tables{{{', '.join(fields)}}};",
        "  return tables;",
        "}",
        "",
    ]
    listed = [] if kind == "capability" else enumerators(kind, layout, tables, read, names)
    enumerator_text = "\n".join(
        ["// Generated by tools/GenerateDictionaryTables.py from the dictionary's TSV tables. Do not edit.",
         *listed, ""])
    return "\n".join(out), enumerator_text


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--kind", required=True, choices=sorted(KINDS))
    parser.add_argument("--function", required=True)
    parser.add_argument("--output", required=True)
    parser.add_argument("--enumerators", help="where to write the enumerators of the feature or value enums")
    parser.add_argument("tables", nargs="*", help="slot=path.tsv")
    args = parser.parse_args()
    tables = parse_slots(parser, args.tables)
    if args.enumerators and args.kind == "capability":
        parser.error("capabilities have no enumerators")
    try:
        text, enumerator_text = generate(args.kind, args.function, tables)
    except TableError as e:
        print(f"GenerateDictionaryTables: {e}", file=sys.stderr)
        return 1
    write_if_changed(args.output, text)
    if args.enumerators:
        write_if_changed(args.enumerators, enumerator_text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
