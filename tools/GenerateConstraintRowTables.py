#!/usr/bin/env python3
"""Turns the device constraint rows (TSV, one row a line) into constexpr C++ records.

Each input file is one family's rows, with the columns set, label, guard, trigger, target and
options (deviceinterface/constraintsets/tables/README.md gives the notation). Every name is
checked against the feature and value dictionaries' tables (--features, --values) and the
predefined context sets (--context-sets); an unknown feature, value, context set or option, a
value its feature does not own, an operand unfit for its feature's syntax, and a duplicate or
missing label stop the build with the file and line.

    GenerateConstraintRowTables.py --output out.cpp --features F --values V --context-sets C rows.tsv...
"""

import argparse
import glob
import os
import re
import sys

from tsvtables import TableError, read_rows, write_if_changed

COLUMNS = ["set", "label", "guard", "trigger", "target", "options"]
SET_NAME = re.compile(r"^[A-Za-z][A-Za-z0-9]*$")
VARIABLE = re.compile(r"^\$([A-Z][A-Z0-9]*)$")
ENTRY_COLUMNS = ["table", "kind", "feature", "operand", "clear", "message"]
# The kinds of entry table and the syntax of their entries' features.
ENTRY_KINDS = {"sizes": "AVTE_OPTION", "value": "AVTE_OPTION", "number": "AVTE_INTEGER", "switch": "AVTE_BOOLEAN"}
LABEL = re.compile(r"^([A-Z]?)([1-9][0-9]*)([a-z]?)$")
PRODUCT_ID = re.compile(r"^[A-Z0-9]{4}$")
UNSPECIFIED = 5001

COMPARISONS = {
    "=": 27001, "!=": 27002, "<": 27003, ">": 27004, "<=": 27005, ">=": 27006,
    "=inverse": 27007, "!=inverse": 27008, "contains": 27009, "!contains": 27010,
}

# The comparisons' enumerators of DataModelIds::tagComparisonEnum (ConstraintEngineIds.h).
COMPARISON_NAMES = {27001: "EQUAL_TO", 27002: "NOT_EQUAL_TO", 27003: "LESS_THAN", 27004: "GREATER_THAN",
                    27005: "LESS_THAN_OR_EQUAL_TO", 27006: "GREATER_THAN_OR_EQUAL_TO", 27007: "EQUAL_TO_INVERSE_OF",
                    27008: "NOT_EQUAL_TO_INVERSE_OF", 27009: "CONTAINS", 27010: "DOES_NOT_CONTAIN"}

# The Options column: each name and the record kind and value it becomes.
OPTIONS = {
    "CT_INTERATTRIBUTE_RESTRICTION": ("Type", 10),
    "CT_INTERATTRIBUTE_PREFERENCE": ("Type", 11),
    "CT_INTERATTRIBUTE_SYNCHRONIZATION": ("Type", 12),
    "DBE_DISABLE_VALUES_ONLY": ("Disable", 20),
    "DBE_DISABLE_CONTROLS": ("Disable", 21),
    "DBE_DISABLE_CONTROLS_AND_HIDE": ("Disable", 22),
    "DBE_DISABLE_CONTROLS_AND_CLEAR": ("Disable", 23),
    "DBE_DISABLE_NOTHING": ("Disable", 24),
    "CRE_ALLOW_CAPABILITY_REMOVAL": ("Removal", 30),
    "CRE_PREVENT_CAPABILITY_REMOVAL": ("Removal", 31),
    "RB_ALLOW_ROLLBACK": ("Rollback", 50),
    "RB_PREVENT_ROLLBACK": ("Rollback", 51),
}
# The observer priorities, as DataModelIds.h names them.
IDS_HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "datamodel", "attributes", "DataModelIds.h")


def read_priorities():
    with open(IDS_HEADER, encoding="utf-8") as f:
        return set(re.findall(r"\b(OBSERVER_PRIORITY_[A-Z0-9_]+) = 260[0-9][0-9]", f.read()))


PRIORITIES = read_priorities()

# Condition options in brackets behind a condition.
CONDITION_OPTIONS = {
    "OR_VALUE_IS_UNSPECIFIED": ("Unspecified", 0),
    "AND_VALUE_IS_NOT_UNSPECIFIED": ("Unspecified", 1),
    "USE_JOB_LEVEL_VALUE": ("SpecialPages", 0),
    "USE_UNSPECIFIED": ("SpecialPages", 1),
    "CONDITION_INVALID_IF_FEATURE_UNSUPPORTED": ("Unsupported", 0),
    "CONDITION_TRUE_IF_FEATURE_UNSUPPORTED": ("Unsupported", 1),
    "CONDITION_FALSE_IF_FEATURE_UNSUPPORTED": ("Unsupported", 2),
}

PDL_BITS = {"pclxl": 0x40, "pcl5": 0x80, "raster": 0x100, "ps": 0x200, "xps": 0x400}
UNITS = {"mm": 5, "tmm": 6, "in": 0}
SIZE_TYPES = {25001, 25002, 25003, 25007, 25009}
# A feature reference as a token: no blanks but inside the braces of listed contexts.
FEATURE = r"((?:[^\s{]|\{[^}]*\})+)"


class RowError(Exception):
    pass


def read_dictionary(folder, key_column, wanted):
    """Every row of the *.tsv files of a dictionary folder, as dicts of the wanted columns."""
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "*.tsv"))):
        with open(path, encoding="utf-8") as f:
            header = None
            for line in f.read().splitlines():
                if not line.strip() or line.startswith("#"):
                    continue
                cells = line.split("\t")
                if header is None:
                    header = cells
                    if key_column not in header:
                        break  # a table of another shape (the deprecated features)
                    continue
                row = dict(zip(header, cells))
                rows.append({name: row.get(name, "") for name in wanted})
    return rows


class Dictionary:
    """Feature names to (number, syntax); value names to {number: owning features}."""

    def __init__(self, features, values, context_sets):
        self.features = {}
        for row in read_dictionary(features, "feature", ["feature", "name", "listName", "syntax"]):
            name = row["listName"] or row["name"]
            if name and row["feature"].isdigit():
                self.features.setdefault(name, (int(row["feature"]), row["syntax"]))
        self.values = {}
        self.value_numbers = set()
        for row in read_dictionary(values, "value", ["value", "features", "name"]):
            if not row["value"].isdigit():
                continue
            number = int(row["value"])
            owners = {int(f) for f in row["features"].split(",") if f.strip().isdigit()}
            self.values.setdefault(row["name"], {})[number] = owners
            self.value_numbers.add(number)
        self.private = {}  # the features a plug-in makes at run time, by number
        self.context_sets = {name for _, row in read_rows(context_sets, ["name", "key", "members"])
                             for name in [row["name"]]}

    def add_private(self, path):
        """Features a plug-in makes at run time (feature, name, syntax; `-`: a syntax no operand fits),
        which the dictionary must not have under that name or number."""
        numbers = {number for number, _ in self.features.values()}
        for line, row in read_rows(path, ["feature", "name", "syntax"]):
            if not row["feature"].isdigit() or not row["name"]:
                raise TableError(f"{path}:{line}: bad private feature")
            if row["name"] in self.features or int(row["feature"]) in numbers:
                raise TableError(f"{path}:{line}: the dictionary has {row['name']} or {row['feature']} already")
            self.features[row["name"]] = (int(row["feature"]), row["syntax"])
            self.private[int(row["feature"])] = row["name"]
            numbers.add(int(row["feature"]))

    def feature(self, name):
        if name not in self.features:
            raise RowError(f"unknown feature {name!r}")
        return self.features[name]

    def value(self, feature_name, feature, name):
        """The number of the value `name` that `feature` owns; `unspecified` belongs to every feature."""
        if name.startswith("#"):
            return self.raw_value(feature_name, feature, name)
        if name == "unspecified":
            return UNSPECIFIED
        numbers = self.values.get(name)
        if not numbers:
            raise RowError(f"unknown value {name!r} of {feature_name}")
        owned = [n for n, owners in numbers.items() if feature in owners]
        if not owned:
            raise RowError(f"value {name!r} does not belong to {feature_name}")
        return owned[0]

    def raw_value(self, feature_name, feature, text):
        """#n: a value number the dictionary lacks; #n! one it has, kept foreign to the feature on purpose."""
        match = re.fullmatch(r"#([0-9]+)(!?)", text)
        if not match:
            raise RowError(f"bad raw value {text!r}")
        number, foreign = int(match.group(1)), match.group(2) == "!"
        known = number in self.value_numbers
        if known and not foreign:
            raise RowError(f"raw value {text} of {feature_name} is in the dictionary: name it, or mark it foreign with !")
        if foreign and not known:
            raise RowError(f"raw value {text} of {feature_name} is marked foreign but the dictionary lacks it")
        if foreign and any(feature in owners for owners in self._owners(number)):
            raise RowError(f"raw value {text} belongs to {feature_name}: name it")
        return number

    def _owners(self, number):
        return [owners for numbers in self.values.values() for n, owners in numbers.items() if n == number]


def split_top(text, separator):
    """Splits at `separator` outside braces, brackets and quotes."""
    parts, depth, quoted, start, i = [], 0, False, 0, 0
    while i < len(text):
        c = text[i]
        if c == '"':
            quoted = not quoted
        elif not quoted and c in "{[":
            depth += 1
        elif not quoted and c in "}]":
            depth -= 1
        elif not quoted and depth == 0 and text.startswith(separator, i):
            parts.append(text[start:i])
            start = i + len(separator)
            i = start
            continue
        i += 1
    parts.append(text[start:])
    return [p.strip() for p in parts]


class RowParser:
    def __init__(self, dictionary, tables=None):
        self.d = dictionary
        self.tables = tables or {}  # (kind, name): entries
        self.variables = {}  # the current set's declared variables by name

    def variable(self, text, *kinds, feature=None):
        """A use of a declared variable $NAME of one of the kinds; a value variable only for the
        feature whose values it holds."""
        match = VARIABLE.match(text)
        if not match or match.group(1) not in self.variables:
            raise RowError(f"unknown variable {text!r}")
        declared = self.variables[match.group(1)]
        if declared["kind"] not in kinds:
            raise RowError(f"variable {text} holds {declared['kind']}, not {' or '.join(kinds)}")
        if feature is not None and declared["feature"] != feature["path"][-1]:
            raise RowError(f"variable {text} holds values of {declared['featureName']}, not of {feature['name']}")
        return declared

    def declare(self, name, kind_text, declared_text):
        """$NAME: `value F`, `values F`, `contexts` or `table KIND`, with what a listing binds it to."""
        words = kind_text.split()
        if not words or words[0] not in ("value", "values", "contexts", "table"):
            raise RowError(f"unknown variable kind {kind_text!r}")
        record = {"name": name, "kind": words[0], "feature": 0, "featureName": "", "declared": [], "keyword": None,
                  "sets": [], "contexts": [], "tables": [], "tableKind": ""}
        if words[0] in ("value", "values"):
            if len(words) != 2:
                raise RowError(f"variable ${name} names one feature: {kind_text!r}")
            number, syntax = self.d.feature(words[1])
            if syntax != "AVTE_OPTION":
                raise RowError(f"variable ${name} holds values of an option feature, not of {words[1]}")
            record.update(feature=number, featureName=words[1])
            ref = {"name": words[1], "path": [number]}
            if words[0] == "values":
                if not (declared_text.startswith("{") and declared_text.endswith("}")):
                    raise RowError(f"variable ${name} is declared as a value set, not {declared_text!r}")
                record["declared"] = self.value_set(ref, declared_text)
            elif declared_text.startswith("run-time "):
                keyword = declared_text[len("run-time "):].strip()
                if not keyword or '"' in keyword or "\\" in keyword:
                    raise RowError(f"bad run-time value {declared_text!r}")
                record["keyword"] = keyword
            else:
                record["declared"] = [self.d.value(words[1], number, declared_text)]
        elif words[0] == "contexts":
            if len(words) != 1:
                raise RowError(f"bad variable kind {kind_text!r}")
            ref = self.feature_ref("tlmd-job@" + declared_text)
            record.update(sets=ref["sets"], contexts=ref["contexts"])
        else:
            if len(words) != 2 or words[1] not in ENTRY_KINDS:
                raise RowError(f"unknown table kind {kind_text!r}")
            names = [n.strip() for n in declared_text.split(",")]
            for table in names:
                if (words[1], table) not in self.tables:
                    raise RowError(f"no {words[1]} table {table!r}")
            record.update(tables=names, tableKind=words[1])
        return record

    def feature_ref(self, text):
        """f, a/b/c, or f@ (f@! to exclude) and a union, by |, of predefined sets and {listed; contexts}:
        the path's numbers, the compared feature's name and syntax, the sets and the listed contexts."""
        path_text, at, sets_text = text.partition("@")
        names = [n.strip() for n in path_text.split("/")]
        if not all(names):
            raise RowError(f"bad feature reference {text!r}")
        path = [self.d.feature(n)[0] for n in names]
        sets, contexts, exclude = [], [], sets_text.startswith("!")
        variable = None
        if at and VARIABLE.match(sets_text):
            if len(names) != 1:
                raise RowError(f"a path takes no context set: {text!r}")
            variable = self.variable(sets_text, "contexts")["name"]
        elif at:
            if len(names) != 1:
                raise RowError(f"a path takes no context set: {text!r}")
            for part in split_top(sets_text[1:] if exclude else sets_text, "|"):
                if part.startswith("{") and part.endswith("}"):
                    contexts.extend(self.listed_contexts(part[1:-1]))
                elif part in self.d.context_sets:
                    sets.append(part)
                else:
                    raise RowError(f"unknown context set {part!r}")
        return {"path": path, "sets": sets, "contexts": contexts, "exclude": exclude, "name": names[-1],
                "syntax": self.d.feature(names[-1])[1], "variable": variable}

    def listed_contexts(self, text):
        """job, or a path of feature names from the job, separated by ;."""
        contexts = []
        for member in [m.strip() for m in text.split(";")]:
            if member == "job":
                contexts.append([])
                continue
            steps = [s.strip() for s in member.split("/")]
            if not member or not all(steps):
                raise RowError(f"bad listed context {member!r}")
            contexts.append([self.d.feature(s)[0] for s in steps])
        return contexts

    def condition_options(self, text):
        options = []
        for word in [w.strip() for w in text.split(",")]:
            if word in CONDITION_OPTIONS:
                options.append(CONDITION_OPTIONS[word])
            elif word.startswith("preferred "):
                options.append(("Preferred", word[len("preferred "):].strip()))
            else:
                raise RowError(f"unknown condition option {word!r}")
        return options

    def value_set(self, feature, text):
        inner = text[1:-1].strip()
        names = [n.strip() for n in inner.split(",")] if inner else []
        if not all(names):
            raise RowError(f"bad value set {text!r}")
        return sorted({self.d.value(feature["name"], feature["path"][-1], n) for n in names})

    def condition(self, text):
        options = []
        match = re.fullmatch(r"(.*?)\s*\[([^\]]*)\]", text)
        if match:
            text, options = match.group(1), self.condition_options(match.group(2))
        words = text.split(None, 1)
        if not words:
            raise RowError("empty condition")
        if words[0] == "disable":
            record = self.disable(words[1] if len(words) > 1 else "")
        elif words[0] in ("sizetype", "size"):
            record = self.size(words[0], words[1] if len(words) > 1 else "")
        else:
            record = self.compare(text)
        # A preferred value belongs to the condition's feature.
        resolved = []
        for kind, value in options:
            if kind == "Preferred" and value.startswith("$"):
                resolved.append((kind, 0, self.variable(value, "value", feature=record["feature"])["name"]))
                continue
            if kind == "Preferred":
                value = self.d.value(record["feature"]["name"], record["feature"]["path"][-1], value)
            resolved.append((kind, value, None))
        record["options"] = resolved
        return record

    def disable(self, text):
        match = re.fullmatch(FEATURE + r"(?:\s+(except\s+)?(\{.*\}))?", text.strip())
        if not match:
            raise RowError(f"bad disable condition {text!r}")
        feature = self.feature_ref(match.group(1))
        values = self.value_set(feature, match.group(3)) if match.group(3) else []
        kind = "DisableExcept" if match.group(2) else ("DisableValues" if values else "Disable")
        return {"kind": kind, "feature": feature, "comparison": 27001, "operand": "ValueSet", "values": values}

    def size(self, word, text):
        match = re.fullmatch(FEATURE + r"\s+(=|!=)\s+(.*)", text.strip())
        if not match:
            raise RowError(f"bad {word} condition {text!r}")
        feature = self.feature_ref(match.group(1))
        comparison = COMPARISONS[match.group(2)]
        if word == "sizetype":
            if not match.group(3).isdigit() or int(match.group(3)) not in SIZE_TYPES:
                raise RowError(f"unknown page-size type {match.group(3)!r}")
            return {"kind": "SizeType", "feature": feature, "comparison": comparison, "operand": "Integer",
                    "values": [int(match.group(3))]}
        number = r"([0-9]+(?:\.[0-9]+)?)"
        bounds = re.fullmatch(number + r"\.\." + number + r"\s+x\s+" + number + r"\.\." + number + r"\s+(mm|tmm|in)",
                              match.group(3).strip())
        if not bounds:
            raise RowError(f"bad size range {match.group(3)!r}")
        return {"kind": "SizeRange", "feature": feature, "comparison": comparison, "operand": "Integer",
                "values": [], "bounds": [bounds.group(i) for i in range(1, 5)], "unit": UNITS[bounds.group(5)]}

    def compare(self, text):
        match = re.fullmatch(FEATURE + r"\s+(=|!=|<|>|<=|>=|=inverse|!=inverse|contains|!contains)\s+(.+)",
                             text.strip())
        if not match:
            raise RowError(f"bad condition {text!r}")
        feature = self.feature_ref(match.group(1))
        record = {"kind": "Compare", "feature": feature, "comparison": COMPARISONS[match.group(2)], "values": []}
        record.update(self.operand(feature, match.group(3).strip()))
        return record

    def operand(self, feature, text):
        """The feature's syntax decides what the operand is; `unspecified` fits every feature."""
        syntax = feature["syntax"]
        if text.startswith("$"):
            declared = self.variable(text, "value", "values", feature=feature)
            return {"operand": "Value" if declared["kind"] == "value" else "ValueSet", "variable": declared["name"]}
        if text.startswith("feature:"):
            return {"operand": "Feature", "other": self.feature_ref(text[len("feature:"):])}
        if text.startswith("{"):
            if syntax != "AVTE_OPTION" or not text.endswith("}"):
                raise RowError(f"a value set {text!r} fits an option feature only, not {feature['name']}")
            return {"operand": "ValueSet", "values": self.value_set(feature, text)}
        if text == "unspecified":
            return {"operand": "Value", "values": [UNSPECIFIED]}
        if syntax == "AVTE_OPTION":
            return {"operand": "Value", "values": [self.d.value(feature["name"], feature["path"][-1], text)]}
        if syntax == "AVTE_INTEGER":
            range_match = re.fullmatch(r"(-?[0-9]+)\.\.(-?[0-9]+)", text)
            if range_match:
                return {"operand": "IntegerRange", "values": [int(range_match.group(1)), int(range_match.group(2))]}
            if not re.fullmatch(r"-?[0-9]+", text):
                raise RowError(f"operand {text!r} does not fit integer feature {feature['name']}")
            return {"operand": "Integer", "values": [int(text)]}
        if syntax == "AVTE_BOOLEAN":
            if text not in ("true", "false"):
                raise RowError(f"operand {text!r} does not fit boolean feature {feature['name']}")
            return {"operand": "Boolean", "values": [1 if text == "true" else 0]}
        if syntax == "AVTE_STRING":
            if len(text) < 2 or not text.startswith('"') or not text.endswith('"') or '"' in text[1:-1]:
                raise RowError(f"operand {text!r} does not fit text feature {feature['name']}")
            return {"operand": "Text", "text": text[1:-1]}
        raise RowError(f"feature {feature['name']} of syntax {syntax} takes no operand {text!r}")

    def template(self, text):
        """entry $V [with a/b/c]: the entry's feature compared with its operand; an entry for the
        path's last feature constrains the path instead."""
        match = re.fullmatch(r"entry\s+(\$[A-Z][A-Z0-9]*)(?:\s+with\s+(\S+))?", text.strip())
        if not match:
            raise RowError(f"bad table row target {text!r}")
        declared = self.variable(match.group(1), "table")
        if declared["tableKind"] == "sizes":
            raise RowError(f"a size list makes no table rows: {match.group(1)}")
        path = []
        if match.group(2):
            ref = self.feature_ref(match.group(2))
            if len(ref["path"]) < 2 or ref["sets"] or ref["contexts"]:
                raise RowError(f"a table row maps an entry to a path: {match.group(2)!r}")
            path = ref["path"]
        return declared["name"], path

    def conjunction(self, text):
        if not text.strip():
            raise RowError("empty condition")
        return [self.condition(part) for part in split_top(text, " & ")]

    def options(self, text):
        if text.strip() == "-":
            return []
        if text.strip() == "entry":
            return [("Entry", 0)]
        records = []
        for word in split_top(text, " + "):
            if word in OPTIONS:
                records.append(OPTIONS[word])
            elif word in PRIORITIES:
                records.append(("Priority", word))
            elif re.fullmatch(r"info [1-9][0-9]*", word):
                records.append(("Info", int(word.split()[1])))
            else:
                raise RowError(f"unknown option {word!r}")
        return records

    def guard(self, text):
        atoms = []
        for atom in [a.strip() for a in text.split(";")]:
            negated = atom.startswith("!")
            body = atom[1:] if negated else atom
            if atom == "all":
                atoms.append(("All", False, [], 0))
            elif body == "supported:entry":
                atoms.append(("EntrySupported", negated, [], 0))
            elif body == "colour":
                atoms.append(("Colour", negated, [], 0))
            elif body == "mkii":
                atoms.append(("MkII", negated, [], 0))
            elif body.startswith("pdl:") and body[4:] in PDL_BITS:
                atoms.append(("Pdl", negated, [], PDL_BITS[body[4:]]))
            elif body.startswith("supported:"):
                atoms.append(("Supported", negated, [], self.d.feature(body[len("supported:"):])[0]))
            elif body.startswith("model:"):
                names = [n.strip() for n in body[len("model:"):].split(",")]
                if not all(names):
                    raise RowError(f"bad model guard {atom!r}")
                atoms.append(("Models", negated, names, 0))
            else:
                ids = [n.strip() for n in body.split(",")]
                if not all(PRODUCT_ID.match(i) for i in ids):
                    raise RowError(f"unknown guard {atom!r}")
                atoms.append(("Ids", negated, ids, 0))
        if len(atoms) > 1 and any(a[0] == "All" for a in atoms):
            raise RowError("all stands alone")
        return atoms


def read_family(path, parser):
    family = os.path.splitext(os.path.basename(path))[0]
    sets = {}
    variables = {}  # set: {name: declaration}
    for number, row in read_rows(path, COLUMNS):
        where = f"{path}:{number}"
        try:
            if not SET_NAME.match(row["set"]):
                raise RowError(f"bad set name {row['set']!r}")
            declared = variables.setdefault(row["set"], {})
            parser.variables = declared
            variable = VARIABLE.match(row["label"])
            if variable:
                # A per-call variable of the set, declared before its first use.
                if variable.group(1) in declared:
                    raise RowError(f"variable {row['label']} of {row['set']} declared twice")
                if row["target"] != "-" or row["options"] != "-":
                    raise RowError(f"a variable's line leaves target and options '-'")
                declared[variable.group(1)] = parser.declare(variable.group(1), row["guard"], row["trigger"])
                sets.setdefault(row["set"], [])
                continue
            label = LABEL.match(row["label"])
            if not label:
                raise RowError(f"bad label {row['label']!r}")
            rows = sets.setdefault(row["set"], [])
            if any(r["label"] == row["label"] for r in rows):
                raise RowError(f"duplicate label {row['set']}#{row['label']}")
            # A capital letter before the number opens a group of its own, numbered from 1 again
            # (B1 ... B5, U1); a group's letter comes once.
            last = LABEL.match(rows[-1]["label"]) if rows else None
            if last and last.group(1) != label.group(1) and any(
                    LABEL.match(r["label"]).group(1) == label.group(1) for r in rows):
                raise RowError(f"label out of order {row['set']}#{row['label']}")
            expected = int(last.group(2)) if last and last.group(1) == label.group(1) else 0
            if int(label.group(2)) not in (expected, expected + 1) or (int(label.group(2)) == expected and not label.group(3)):
                raise RowError(f"missing label before {row['set']}#{row['label']}")
            guard = parser.guard(row["guard"])
            entries, entry_path, target = None, [], []
            if row["target"].startswith("entry "):
                # A table row: one definition per entry of the table the member binds.
                entries, entry_path = parser.template(row["target"])
                if row["options"] != "entry":
                    raise RowError("a table row takes the options 'entry'")
            else:
                target = parser.conjunction(row["target"])
                if row["options"] == "entry":
                    raise RowError("the options 'entry' belong to a table row")
                if any(atom[0] == "EntrySupported" for atom in guard):
                    raise RowError("supported:entry belongs to a table row")
            rows.append({
                "label": row["label"],
                "guard": guard,
                "trigger": parser.conjunction(row["trigger"]),
                "target": target,
                "options": parser.options(row["options"]),
                "entries": entries,
                "entryPath": entry_path,
            })
        except RowError as e:
            raise TableError(f"{where}: {e}")
    return family, sets, variables


def read_entries(path, dictionary):
    """The entry tables of a file: (kind, table) to its entries in file order, each
    (feature, operand kind, value, clear, message); every name checked."""
    tables = {}
    parser = RowParser(dictionary)
    for number, row in read_rows(path, ENTRY_COLUMNS):
        where = f"{path}:{number}"
        try:
            kind = row["kind"]
            if kind not in ENTRY_KINDS:
                raise RowError(f"unknown table kind {kind!r}")
            if not SET_NAME.match(row["table"]):
                raise RowError(f"bad table name {row['table']!r}")
            if row["feature"] == "-":
                # A table that holds only its end entry.
                if row["operand"] != "-" or row["clear"] != "no" or row["message"] != "0":
                    raise RowError("an empty table's line is '-\t-\tno\t0'")
                if tables.get((kind, row["table"])):
                    raise RowError(f"the {kind} table {row['table']} has entries")
                tables[(kind, row["table"])] = []
                continue
            feature_number, syntax = dictionary.feature(row["feature"])
            # A value table may leave a feature of any syntax unspecified.
            if syntax != ENTRY_KINDS[kind] and not (kind == "value" and row["operand"] == "unspecified"):
                raise RowError(f"a {kind} table takes features of syntax {ENTRY_KINDS[kind]}, not {row['feature']}")
            operand = parser.operand({"name": row["feature"], "path": [feature_number], "syntax": syntax},
                                     row["operand"])
            if operand["operand"] not in ("Value", "Integer", "Boolean") or "variable" in operand:
                raise RowError(f"an entry's operand is one value, not {row['operand']!r}")
            if row["clear"] not in ("yes", "no"):
                raise RowError(f"clear takes yes or no, not {row['clear']!r}")
            if not re.fullmatch(r"0|[1-9][0-9]{0,8}", row["message"]):
                raise RowError(f"bad message id {row['message']!r}")
            if kind == "sizes" and (row["clear"] != "no" or row["message"] != "0"):
                raise RowError("a size list's entries have no clear flag and no message")
            tables.setdefault((kind, row["table"]), []).append(
                (feature_number, operand["operand"], operand["values"][0], row["clear"] == "yes", int(row["message"])))
        except RowError as e:
            raise TableError(f"{where}: {e}")
    return tables


def cpp_text(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


class Emitter:
    def __init__(self):
        self.lines = []
        self.count = 0

    def name(self, prefix):
        self.count += 1
        return f"k{prefix}{self.count}"

    def array(self, prefix, ctype, items):
        if not items:
            return "{}"
        name = self.name(prefix)
        self.lines.append(f"constexpr {ctype} {name}[] = {{{', '.join(items)}}};")
        return name

    def feature(self, ref):
        path = self.array("Path", "LONG", [str(n) for n in ref["path"]])
        sets = self.array("Sets", "ContextSetGetter", [f"&ContextSet::{s}" for s in ref["sets"]])
        listed = [self.array("Context", "LONG", [str(n) for n in context]) for context in ref.get("contexts", [])]
        contexts = self.array("Contexts", "std::span<LONG const>",
                              ["std::span<LONG const>()" if name == "{}" else f"std::span<LONG const>({name})"
                               for name in listed])
        exclude = "true" if ref.get("exclude") else "false"
        variable = cpp_text(ref["variable"]) if ref.get("variable") else "nullptr"
        return f"RowFeature{{{path}, {sets}, {contexts}, {exclude}, {variable}}}"

    def condition(self, c):
        values = self.array("Values", "LONG", [str(v) for v in c.get("values", [])])
        options = self.array("CondOptions", "ConditionOption",
                             [f"{{ConditionOption::{k}, {v}, {cpp_text(n) if n else 'nullptr'}}}"
                              for k, v, n in c["options"]])
        other = self.feature(c["other"]) if "other" in c else "RowFeature{}"
        bounds = ", ".join(c.get("bounds", ["0", "0", "0", "0"]))
        text = "u" + cpp_text(c["text"]) if "text" in c else "nullptr"
        comparison = "DataModelIds::" + COMPARISON_NAMES[c["comparison"]]
        return (f"{{ConditionKind::{c['kind']}, {self.feature(c['feature'])}, {comparison}, "
                f"OperandKind::{c.get('operand', 'Value')}, {values}, {text}, {other}, {{{bounds}}}, "
                f"{c.get('unit', 5)}, {options}, {cpp_text(c['variable']) if c.get('variable') else 'nullptr'}}}")

    @staticmethod
    def option_value(kind, value):
        """The option's enumerator by name: ConstraintMkIIOptions' own, or an observer priority."""
        if kind == "Priority":
            return "DataModelIds::" + value
        if kind in ("Info", "Entry"):
            return str(value)
        return "ConstraintMkIIOptions::" + next(name for name, (k, v) in OPTIONS.items() if k == kind and v == value)

    def row(self, set_name, row):
        guards = []
        for kind, negated, names, number in row["guard"]:
            ids = self.array("Names", "char16_t const*", ["u" + cpp_text(n) for n in names])
            guards.append(f"{{GuardAtom::{kind}, {str(negated).lower()}, {ids}, {number}}}")
        guard = self.array("Guards", "GuardAtom", guards)
        trigger = self.array("Conditions", "ConditionRecord", [self.condition(c) for c in row["trigger"]])
        target = self.array("Conditions", "ConditionRecord", [self.condition(c) for c in row["target"]])
        options = self.array("Options", "OptionRecord",
                             [f"{{OptionRecord::{k}, {self.option_value(k, v)}}}" for k, v in row["options"]])
        origin = "u" + cpp_text(f"{set_name}#{row['label']}")
        entries = cpp_text(row["entries"]) if row["entries"] else "nullptr"
        path = self.array("Path", "LONG", [str(n) for n in row["entryPath"]])
        return (f"{{{cpp_text(set_name)}, {cpp_text(row['label'])}, {origin}, {guard}, {trigger}, {target}, {options}, "
                f"{entries}, {path}}}")

    def variable(self, v):
        kind = {"value": "Value", "values": "ValueSet", "contexts": "Contexts", "table": "Table"}[v["kind"]]
        declared = self.array("Values", "LONG", [str(n) for n in v["declared"]])
        keyword = "u" + cpp_text(v["keyword"]) if v["keyword"] else "nullptr"
        ref = self.feature({"path": [], "sets": v["sets"], "contexts": v["contexts"]})
        tables = self.array("Tables", "char const*", [cpp_text(t) for t in v["tables"]])
        return (f"{{{cpp_text(v['name'])}, RowVariable::{kind}, {v['feature']}, {declared}, {keyword}, {ref}, "
                f"{tables}, {cpp_text(v['tableKind'])}}}")

    def entry_table(self, kind, name, entries):
        items = [f"{{{f}, OperandKind::{o}, {v}, {str(c).lower()}, {m}u}}" for f, o, v, c, m in entries]
        records = self.array("Entries", "TableEntry", items)
        return f"{{{cpp_text(kind)}, {cpp_text(name)}, {records}}}"


def generate(families, tables, private):
    emit = Emitter()
    entries = []
    for family, sets, variables in families:
        for set_name, rows in sets.items():
            records = emit.array("Rows", "RowRecord", [emit.row(set_name, r) for r in rows])
            declared = emit.array("Variables", "RowVariable",
                                  [emit.variable(v) for v in variables.get(set_name, {}).values()])
            entries.append(f"{{{cpp_text(family)}, {cpp_text(set_name)}, {records}, {declared}}}")
    entry_tables = [emit.entry_table(kind, name, items) for (kind, name), items in tables.items()]
    out = [
        "// Generated by tools/GenerateConstraintRowTables.py from the constraint-row TSV tables. Do not edit.",
        '#include "ConstraintRows.h"',
        "",
        "#include \"ConstraintEngineIds.h\"",
        "#include \"ConstraintMkIIOptions.h\"",
        "#include \"ContextSet.h\"",
        "",
        "namespace constraintrows {",
        "namespace {",
        "",
        *emit.lines,
        "",
        "constexpr RowSetEntry kSets[] = {",
        *(f"    {e}," for e in entries),
        "};",
        "",
        *(["constexpr EntryTable kEntryTables[] = {", *(f"    {e}," for e in entry_tables), "};"]
          if entry_tables else ["constexpr std::span<EntryTable const> kEntryTables;"]),
        "",
        *(["constexpr PrivateFeatureName kPrivateFeatures[] = {",
           *(f"    {{{number}, {cpp_text(name)}}}," for number, name in sorted(private.items())), "};"]
          if private else ["constexpr std::span<PrivateFeatureName const> kPrivateFeatures;"]),
        "",
        "}  // namespace",
        "",
        "std::span<RowSetEntry const> GeneratedRowSets() { return kSets; }",
        "std::span<EntryTable const> GeneratedEntryTables() { return kEntryTables; }",
        "std::span<PrivateFeatureName const> GeneratedPrivateFeatures() { return kPrivateFeatures; }",
        "",
        "}  // namespace constraintrows",
        "",
    ]
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--output", required=True)
    parser.add_argument("--features", required=True)
    parser.add_argument("--values", required=True)
    parser.add_argument("--context-sets", required=True)
    parser.add_argument("--entries", action="append", default=[],
                        help="a file of entry tables (table, kind, feature, operand, clear, message)")
    parser.add_argument("--private-features", action="append", default=[],
                        help="features made at run time that rows may name (feature, name, syntax)")
    parser.add_argument("tables", nargs="+")
    args = parser.parse_args()
    try:
        dictionary = Dictionary(args.features, args.values, args.context_sets)
        for path in args.private_features:
            dictionary.add_private(path)
        tables = {}
        for path in args.entries:
            for key, items in read_entries(path, dictionary).items():
                if key in tables:
                    raise TableError(f"{path}: the {key[0]} table {key[1]} is given twice")
                tables[key] = items
        row_parser = RowParser(dictionary, tables)
        families = [read_family(path, row_parser) for path in args.tables]
        write_if_changed(args.output, generate(families, tables, dictionary.private))
    except TableError as e:
        print(f"GenerateConstraintRowTables.py: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
