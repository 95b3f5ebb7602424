#!/usr/bin/env python3
"""Reads the device constraint row files on its own and prints each row as `tlmhost model
constraints --all-rows` lists it: set#label, trigger, target and the folded options, tab-separated.

    ConstraintRowsReader.py SOURCE_DIR [--set SET] [--labels]

--labels prints "set<TAB>label" a line per row instead. It shares no code with the generator: its
own reading of the notation, the dictionaries and the context sets is the point. Variables ($S)
are read as their row file declares them; a table row stands for one line per entry of its
declared tables, one after the other, labelled label.1, label.2 ...
"""

import glob
import os
import re
import sys

UNSPECIFIED = 5001
JOIN_RESULT_DISABLE = 24
TYPE_NAMES = {"CT_INTERATTRIBUTE_RESTRICTION": 10, "CT_INTERATTRIBUTE_PREFERENCE": 11,
              "CT_INTERATTRIBUTE_SYNCHRONIZATION": 12}
DISABLE_NAMES = {"DBE_DISABLE_VALUES_ONLY": 20, "DBE_DISABLE_CONTROLS": 21, "DBE_DISABLE_CONTROLS_AND_HIDE": 22,
                 "DBE_DISABLE_CONTROLS_AND_CLEAR": 23, "DBE_DISABLE_NOTHING": 24}
REMOVAL_NAMES = {"CRE_ALLOW_CAPABILITY_REMOVAL", "CRE_PREVENT_CAPABILITY_REMOVAL"}
ROLLBACK_NAMES = {"RB_ALLOW_ROLLBACK", "RB_PREVENT_ROLLBACK"}
UNSPECIFIED_OPTIONS = {"OR_VALUE_IS_UNSPECIFIED", "AND_VALUE_IS_NOT_UNSPECIFIED"}
SPECIAL_OPTIONS = {"USE_JOB_LEVEL_VALUE", "USE_UNSPECIFIED"}
UNSUPPORTED_OPTIONS = {"CONDITION_INVALID_IF_FEATURE_UNSUPPORTED", "CONDITION_TRUE_IF_FEATURE_UNSUPPORTED",
                       "CONDITION_FALSE_IF_FEATURE_UNSUPPORTED"}
TO_MM = {"mm": 1.0, "tmm": 0.1, "in": 25.4}


def table(path):
    """A TSV file's rows as dicts, comments and blank lines skipped."""
    header, rows = None, []
    with open(path, encoding="utf-8") as f:
        for line in f.read().splitlines():
            if not line.strip() or line.startswith("#"):
                continue
            cells = line.split("\t")
            if header is None:
                header = cells
            else:
                rows.append(dict(zip(header, cells)))
    return rows


class Names:
    def __init__(self, source):
        tables = os.path.join(source, "datamodel", "datamodeldll", "dictionaries", "tables")
        self.values = {}
        for path in sorted(glob.glob(os.path.join(tables, "values", "*.tsv"))):
            for row in table(path):
                owners = {int(n) for n in row["features"].split(",") if n.strip().isdigit()}
                self.values.setdefault(row["name"], []).append((int(row["value"]), owners))
        self.features = {}
        for path in sorted(glob.glob(os.path.join(tables, "features", "*.tsv"))):
            for row in table(path):
                if "syntax" in row and row.get("feature", "").isdigit():
                    self.features.setdefault(row.get("listName") or row["name"], (int(row["feature"]), row["syntax"]))
        # Features made at run time (the LAN-fax feature's private ones), which the dictionaries
        # lack, are listed by the names the row files give them.
        self.sets = []  # (name, sorted members), in the table's order
        for row in table(os.path.join(source, "constraintengine", "tables", "contextSets.tsv")):
            members = [m.strip() for m in row["members"].split(";")]
            self.sets.append((row["name"], ["/".join(p.strip() for p in m.split("/")) for m in members]))

    def value(self, feature_name, text):
        if text == "unspecified":
            return UNSPECIFIED
        if text.startswith("#run-time:"):
            return text[1:]
        if text.startswith("#"):
            return int(text[1:].rstrip("!"))
        number = self.features[feature_name][0]
        return next(v for v, owners in self.values[text] if number in owners)


def feature_name(names, name):
    # The job's own collection (tlmd-job) as a step of a path is the job itself, as in the
    # settings tree: tlmd-job/media-col/input-tray is media-col/input-tray.
    steps = [step for step in name.split("/") if step != "tlmd-job"] or ["tlmd-job"]
    return "/".join(steps)


def feature_text(names, ref):
    name, _, sets = ref.partition("@")
    name = feature_name(names, name)
    if not sets:
        return name
    exclude = sets.startswith("!")
    at = "@!" if exclude else "@"
    members = set()
    for part in re.findall(r"\{[^}]*\}|[^|]+", sets[1:] if exclude else sets):
        if part.startswith("{"):
            members.update("/".join(s.strip() for s in m.split("/")) for m in part[1:-1].split(";"))
        else:
            members.update(dict(names.sets)[part.strip()])
    members = sorted(members)
    if len(members) == 1 and not exclude:
        return name if members[0] == "job" else members[0] + "/" + name
    for set_name, set_members in names.sets:
        if sorted(set_members) == members:
            return name + at + set_name
    return name + at + "{" + ";".join(members) + "}"


def compared(ref):
    return ref.partition("@")[0].split("/")[-1]


def value_set(names, feature, text):
    inner = text.strip()[1:-1]
    return "{" + ",".join(str(v) for v in sorted({names.value(feature, n.strip()) for n in inner.split(",")})) + "}"


def brackets(names, feature, text):
    unspecified = special = preferred = "-"
    unsupported = ""  # a fourth field only where the row sets it
    for word in [w.strip() for w in text.split(",")] if text else []:
        if word in UNSPECIFIED_OPTIONS:
            unspecified = word
        elif word in SPECIAL_OPTIONS:
            special = word
        elif word in UNSUPPORTED_OPTIONS:
            unsupported = "," + word
        else:
            preferred = str(names.value(feature, word.split(None, 1)[1]))
    return f" [{unspecified},{special},{preferred}{unsupported}]"


def operand(names, feature, text):
    if text.startswith("feature:"):
        return None
    if text.startswith("{"):
        return value_set(names, feature, text)
    if text in ("true", "false") or text.startswith('"'):
        return text
    if re.fullmatch(r"-?\d+\.\.-?\d+", text):
        return "int:" + text
    # The feature's syntax decides: digits on an integer feature are a number, on an option
    # feature a value's name.
    if names.features[feature][1] == "AVTE_INTEGER" and text != "unspecified":
        return "int:" + text
    return str(names.value(feature, text))


FEATURE = r"((?:[^\s{]|\{[^}]*\})+)"


def condition(names, text):
    options = ""
    match = re.fullmatch(r"(.*?)\s*\[([^\]]*)\]", text)
    if match:
        text, options = match.group(1), match.group(2)
    disable = re.fullmatch(r"disable\s+" + FEATURE + r"\s*(.*)", text)
    if disable:
        ref, rest = disable.group(1), disable.group(2)
        if rest.startswith("except"):
            return "disable " + feature_text(names, ref) + " except " + value_set(names, compared(ref), rest[6:])
        return "disable " + feature_text(names, ref) + (" " + value_set(names, compared(ref), rest) if rest else "")
    sized = re.fullmatch(r"(sizetype|size)\s+" + FEATURE + r"\s+(=|!=)\s+(.*)", text)
    if sized:
        kind, ref, comparison, rest = sized.groups()
        if kind == "sizetype":
            types = "25003,25007" if rest == "25009" else rest
            return f"sizetype {feature_text(names, ref)} {comparison} {types}" + brackets(names, compared(ref), options)
        bounds = re.fullmatch(r"([\d.]+)\.\.([\d.]+) x ([\d.]+)\.\.([\d.]+) (mm|tmm|in)", rest)
        mm = [f"{float(bounds.group(i)) * TO_MM[bounds.group(5)]:.3f}" for i in range(1, 5)]
        return (f"size {feature_text(names, ref)} {comparison} {mm[0]}..{mm[1]} x {mm[2]}..{mm[3]} mm" +
                brackets(names, compared(ref), options))
    ref, comparison, rest = re.fullmatch(FEATURE + r"\s+(\S+)\s+(.*)", text).groups()
    if rest.startswith("feature:"):
        shown = "feature:" + feature_text(names, rest[len("feature:"):])
    else:
        shown = operand(names, compared(ref), rest)
    return f"{feature_text(names, ref)} {comparison} {shown}" + brackets(names, compared(ref), options)


def conditions(names, text):
    return " & ".join(condition(names, part.strip()) for part in text.split(" & "))


def options_text(text):
    """The names folded from left to right: the right one wins field by field; a join whose type is
    other than restriction never disables."""
    fields = {}

    def one(word):
        if word in TYPE_NAMES:
            made = {"type": word}
            if word == "CT_INTERATTRIBUTE_SYNCHRONIZATION":
                made.update(disable="DBE_DISABLE_NOTHING", rollback="RB_PREVENT_ROLLBACK")
            return made
        if word in DISABLE_NAMES:
            return {"disable": word}
        if word in REMOVAL_NAMES:
            return {"removal": word}
        if word in ROLLBACK_NAMES:
            return {"rollback": word}
        if word.startswith("info "):
            return {"info": word.split()[1]}
        return {"priority": word}

    words = [] if text.strip() == "-" else [w.strip() for w in text.split(" + ")]
    for i, word in enumerate(words):
        fields.update(one(word))
        if i and "type" in fields and TYPE_NAMES[fields["type"]] != 10 and "disable" in fields and \
                DISABLE_NAMES[fields["disable"]] != JOIN_RESULT_DISABLE:
            fields["disable"] = "DBE_DISABLE_NOTHING"
    order = ["type", "disable", "removal", "bypriority", "rollback", "cbr", "debug", "info", "priority"]
    return " ".join(f"{name}={fields.get(name, '-')}" for name in order)


def substitute(text, declared):
    """Each $NAME of a value or value-set variable replaced by what its line declares."""
    def one(match):
        kind, value = declared[match.group(1)]
        return value
    return re.sub(r"\$([A-Z][A-Z0-9]*)", one, text)


def entries_of(source):
    """(kind, table) to its entries (feature, operand, clear, message), in file order."""
    entries = {}
    path = os.path.join(source, "complugins", "printfeatures", "tables", "lanfax.entries.tsv")
    for row in table(path):
        items = entries.setdefault((row["kind"], row["table"]), [])
        if row["feature"] != "-":
            items.append((row["feature"], row["operand"], row["clear"] == "yes", int(row["message"])))
    return entries


def entry_lines(names, row, set_name, declared, entries):
    """A table row: "entry $V [with a/b/c]", one line per entry of the declared tables."""
    match = re.fullmatch(r"entry \$([A-Z0-9]+)(?: with (\S+))?", row["target"])
    kind, tables = declared[match.group(1)]
    path = match.group(2)
    number = 0
    for name in [t.strip() for t in tables.split(",")]:
        for feature, operand_text, clear, message in entries[(kind, name)]:
            number += 1
            ref = path if path and path.split("/")[-1] == feature else feature
            words = ["CT_INTERATTRIBUTE_RESTRICTION"] + ([f"info {message}"] if message else []) + \
                (["DBE_DISABLE_CONTROLS_AND_CLEAR"] if clear else [])
            target = condition(names, f"{ref} = {operand_text}")
            print("\t".join([f"{set_name}#{row['label']}.{number}", conditions(names, substitute(row["trigger"], declared)),
                             target, options_text(" + ".join(words))]))


def row_files(source):
    folder = os.path.join(source, "deviceinterface", "constraintsets", "tables")
    return sorted(glob.glob(os.path.join(folder, "*.tsv"))) + [
        os.path.join(source, "complugins", "printfeatures", "tables", name) for name in ("lanfax.tsv", "watermark.tsv")]


def main(argv):
    source = argv[1]
    only = argv[argv.index("--set") + 1] if "--set" in argv else None
    names = Names(source)
    entries = entries_of(source)
    for path in row_files(source):
        rows = table(path)
        order = []
        for row in rows:
            if row["set"] not in order:
                order.append(row["set"])
        for set_name in order:
            if only and set_name != only:
                continue
            declared = {}
            for row in (r for r in rows if r["set"] == set_name):
                if row["label"].startswith("$"):
                    kind = row["guard"].split()
                    value = row["trigger"]
                    if value.startswith("run-time "):
                        # A value made at run time: the listing shows its keyword.
                        value = "#run-time:" + value[len("run-time "):]
                    declared[row["label"][1:]] = (kind[1] if kind[0] == "table" else kind[0], value)
                    continue
                if "--labels" in argv:
                    print(f"{set_name}\t{row['label']}")
                    continue
                if row["target"].startswith("entry "):
                    entry_lines(names, row, set_name, declared, entries)
                    continue
                print("\t".join([f"{set_name}#{row['label']}", conditions(names, substitute(row["trigger"], declared)),
                                 conditions(names, substitute(row["target"], declared)), options_text(row["options"])]))


if __name__ == "__main__":
    main(sys.argv)
