#!/usr/bin/env python3
"""The constraint-row generator refuses rows it cannot build truly, naming the file and line, and
accepts the notation's every form; run against the project's own dictionaries."""

import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
GENERATOR = os.path.join(ROOT, "tools", "GenerateConstraintRowTables.py")
DICTIONARIES = os.path.join(ROOT, "datamodel", "datamodeldll", "dictionaries", "tables")
CONTEXT_SETS = os.path.join(ROOT, "constraintengine", "tables", "contextSets.tsv")
HEADER = "set\tlabel\tguard\ttrigger\ttarget\toptions\n"
GOOD = "T\t1\tall\ttlmd-driver-pdl = pdl-ps\tadjust-bw-darkness-value = unspecified\t-\n"


ENTRIES_HEADER = "table\tkind\tfeature\toperand\tclear\tmessage\n"
GOOD_ENTRIES = ("T\tvalue\tsides\tone-sided\tno\t15001\n" "T\tnumber\ttlmd-ms-copies\t1\tyes\t0\n"
                "T\tsizes\ttlmd-media-size-option\tiso-a4\tno\t0\n" "T\tswitch\t-\t-\tno\t0\n")
PRIVATE = "feature\tname\tsyntax\n2300\tprivate-switch\tAVTE_BOOLEAN\n"


def run(rows, entries=GOOD_ENTRIES, private=PRIVATE):
    with tempfile.TemporaryDirectory() as folder:
        table = os.path.join(folder, "family.tsv")
        with open(table, "w", encoding="utf-8") as f:
            f.write(HEADER + rows)
        entries_path = os.path.join(folder, "family.entries.tsv")
        with open(entries_path, "w", encoding="utf-8") as f:
            f.write(ENTRIES_HEADER + entries)
        private_path = os.path.join(folder, "private.tsv")
        with open(private_path, "w", encoding="utf-8") as f:
            f.write(private)
        output = os.path.join(folder, "out.cpp")
        result = subprocess.run(
            [sys.executable, GENERATOR, "--output", output, "--features", os.path.join(DICTIONARIES, "features"),
             "--values", os.path.join(DICTIONARIES, "values"), "--context-sets", CONTEXT_SETS,
             "--entries", entries_path, "--private-features", private_path, table],
            capture_output=True, text=True)
        text = None
        if os.path.exists(output):
            with open(output, encoding="utf-8") as f:
                text = f.read()
        return result.returncode, result.stderr, text


def row(label="1", guard="all", trigger="tlmd-driver-pdl = pdl-ps", target="adjust-bw-darkness-value = unspecified",
        options="-", name="T"):
    return f"{name}\t{label}\t{guard}\t{trigger}\t{target}\t{options}\n"


class Refusals(unittest.TestCase):
    # Each case: the rows after a good first row, and what the error names.
    CASES = [
        ("unknown feature", row("2", trigger="tlmd-driver-pdlx = pdl-ps"), "unknown feature 'tlmd-driver-pdlx'"),
        ("unknown value", row("2", trigger="tlmd-driver-pdl = pdl-postscript"), "unknown value 'pdl-postscript'"),
        # monochrome-grayscale exists, but of the colour features, not of the driver language.
        ("value of another feature", row("2", trigger="tlmd-driver-pdl = monochrome-grayscale"),
         "does not belong to tlmd-driver-pdl"),
        ("value of another feature in a set", row("2", trigger="tlmd-driver-pdl = {pdl-ps, collated}"),
         "does not belong to tlmd-driver-pdl"),
        ("preferred value of another feature", row("2", trigger="tlmd-driver-pdl = pdl-ps [preferred collated]"),
         "does not belong to tlmd-driver-pdl"),
        ("unknown context set", row("2", trigger="color-effects-type@AnyJobOrExceptions = color"),
         "unknown context set 'AnyJobOrExceptions'"),
        ("unknown option", row("2", options="DBE_DISABLE_EVERYTHING"), "unknown option 'DBE_DISABLE_EVERYTHING'"),
        ("unknown priority", row("2", options="OBSERVER_PRIORITY_SOON"), "unknown option 'OBSERVER_PRIORITY_SOON'"),
        ("unknown condition option", row("2", trigger="tlmd-driver-pdl = pdl-ps [MAYBE_UNSPECIFIED]"),
         "unknown condition option"),
        ("unknown guard", row("2", guard="QLS"), "unknown guard 'QLS'"),
        ("unknown guard feature", row("2", guard="supported:no-such-feature"), "unknown feature"),
        # A raw number only for what the dictionary lacks, or marked as kept foreign on purpose.
        ("raw number the dictionary has", row("2", trigger="tlmd-driver-pdl = #7363"), "is in the dictionary"),
        ("raw number marked but unknown", row("2", trigger="tlmd-driver-pdl = #99999!"), "dictionary lacks it"),
        ("raw number marked but owned", row("2", trigger="tlmd-driver-pdl = #7363!"), "belongs to tlmd-driver-pdl"),
        # Digits: a value name of an option feature, never a number; an integer feature takes no value name.
        ("digits on an option feature", row("2", trigger="tlmd-driver-pdl = 7363"), "unknown value '7363'"),
        ("value name on an integer feature", row("2", target="adjust-bw-darkness-value = pdl-ps"),
         "does not fit integer feature"),
        ("raw number on an integer feature", row("2", target="adjust-bw-darkness-value = #5"),
         "does not fit integer feature"),
        ("set on an integer feature", row("2", target="adjust-bw-darkness-value = {1, 2}"),
         "fits an option feature only"),
        ("number on a boolean feature", row("2", target="tlmd-secure-saved-job = 1"), "does not fit boolean feature"),
        ("unquoted text", row("2", target="save-name = draft"), "does not fit text feature"),
        ("gap", row("3"), "missing label before T#3"),
        ("duplicate", row("1"), "duplicate label T#1"),
        ("variant without its place", row("3a"), "missing label before T#3a"),
        ("bad label", row("x"), "bad label 'x'"),
        ("all beside another atom", row("2", guard="all; colour"), "all stands alone"),
        ("unknown page-size type", row("2", trigger="sizetype tlmd-media-size-option = 25004"),
         "unknown page-size type"),
        ("size range without unit", row("2", trigger="size tlmd-media-size-option != 1..2 x 3..4"), "bad size range"),
        ("unknown listed context", row("2", trigger="tlmd-media-size-option@{tlmd-effective-colx} = unspecified"),
         "unknown feature 'tlmd-effective-colx'"),
        ("empty listed context", row("2", trigger="tlmd-media-size-option@{job; } = unspecified"),
         "bad listed context"),
        ("path with a context set", row("2", trigger="media-col/media-type@Job = envelope"),
         "a path takes no context set"),
    ]

    def test_refusals(self):
        for name, rows, message in self.CASES:
            with self.subTest(name):
                code, error, text = run(GOOD + rows)
                self.assertEqual(code, 1, error)
                self.assertIn(message, error)
                self.assertIn("family.tsv:3:", error)  # the header is line 1, the good row line 2
                self.assertIsNone(text)

    # Variables and table rows: the declarations (line 3 on) and the line the error names.
    SIZES = row("$S", guard="values tlmd-media-size-option", trigger="{iso-a4, na-letter}", target="-")
    PREFERRED = row("$P", guard="value tlmd-media-size-option", trigger="iso-a4", target="-")
    TABLE = row("$V", guard="table value", trigger="T", target="-")
    VARIABLE_CASES = [
        ("unknown variable", row("2", target="tlmd-media-size-option = $X"), 3, "unknown variable '$X'"),
        ("variable of another feature", PREFERRED + row("2", target="tlmd-driver-pdl = $P"), 4,
         "holds values of tlmd-media-size-option, not of tlmd-driver-pdl"),
        ("preferred variable of another feature", PREFERRED + row("2", target="tlmd-driver-pdl = pdl-ps [preferred $P]"),
         4, "holds values of tlmd-media-size-option"),
        ("value variable as contexts", PREFERRED + row("2", target="color-effects-type@$P = color"), 4,
         "holds value, not contexts"),
        ("declared value of another feature", row("$P", guard="value tlmd-driver-pdl", trigger="collated", target="-"),
         3, "does not belong to tlmd-driver-pdl"),
        ("variable of an integer feature", row("$N", guard="value adjust-bw-darkness-value", trigger="1", target="-"),
         3, "holds values of an option feature"),
        ("declared twice", PREFERRED + PREFERRED, 4, "declared twice"),
        ("unknown variable kind", row("$S", guard="list tlmd-media-size-option", trigger="{iso-a4}", target="-"), 3,
         "unknown variable kind"),
        ("unknown table", row("$V", guard="table value", trigger="Nope", target="-"), 3, "no value table 'Nope'"),
        ("unknown table kind", row("$V", guard="table colour", trigger="T", target="-"), 3, "unknown table kind"),
        ("table row without entry options", TABLE + row("2", target="entry $V"), 4, "takes the options 'entry'"),
        ("entry options on a plain row", row("2", options="entry"), 3, "belong to a table row"),
        ("supported:entry on a plain row", row("2", guard="supported:entry"), 3, "belongs to a table row"),
        ("a size list as a table row", row("$L", guard="table sizes", trigger="T", target="-") +
         row("2", target="entry $L", options="entry"), 4, "a size list makes no table rows"),
        ("a table row of a value variable", SIZES + row("2", target="entry $S", options="entry"), 4, "holds values"),
        ("a table row mapped to one feature", TABLE + row("2", target="entry $V with media-type", options="entry"), 4,
         "maps an entry to a path"),
    ]
    ENTRY_CASES = [
        ("value its feature does not own", "T\tvalue\tsides\tcollated\tno\t0\n", "does not belong to sides"),
        ("number table of an option feature", "T\tnumber\tsides\t1\tno\t0\n", "takes features of syntax AVTE_INTEGER"),
        ("digits on an option feature", "T\tvalue\tsides\t1\tno\t0\n", "value '1' does not belong to sides"),
        ("a value set", "T\tvalue\tsides\t{one-sided}\tno\t0\n", "one value"),
        ("bad clear flag", "T\tvalue\tsides\tone-sided\t1\t0\n", "clear takes yes or no"),
        ("bad message", "T\tvalue\tsides\tone-sided\tno\t-1\n", "bad message id"),
        ("unknown kind", "T\tlist\tsides\tone-sided\tno\t0\n", "unknown table kind"),
        ("a size with a message", "T\tsizes\ttlmd-media-size-option\tiso-a4\tno\t5\n", "no clear flag and no message"),
    ]

    def test_variable_and_table_refusals(self):
        for name, rows, line, message in self.VARIABLE_CASES:
            with self.subTest(name):
                code, error, text = run(GOOD + rows)
                self.assertEqual(code, 1, error)
                self.assertIn(message, error)
                self.assertIn(f"family.tsv:{line}:", error)
                self.assertIsNone(text)

    def test_entry_refusals(self):
        for name, entries, message in self.ENTRY_CASES:
            with self.subTest(name):
                code, error, text = run(GOOD, entries=entries)
                self.assertEqual(code, 1, error)
                self.assertIn(message, error)
                self.assertIn("family.entries.tsv:2:", error)
                self.assertIsNone(text)
        code, error, _ = run(GOOD, private="feature\tname\tsyntax\n231\tprivate-pdl\tAVTE_OPTION\n")
        self.assertEqual(code, 1, error)
        self.assertIn("the dictionary has private-pdl or 231 already", error)

    def test_variables_and_table_rows_are_accepted(self):
        rows = "".join([
            GOOD, self.SIZES, self.PREFERRED, self.TABLE,
            row("$W", guard="value tlmd-lanfax-coversheet-watermark", trigger="run-time 0", target="-"),
            row("$C", guard="contexts", trigger="AnyCover|{job}", target="-"),
            row("$N", guard="table number", trigger="T", target="-"),
            row("2", target="media-col/tlmd-media-size-option = $S [preferred $P]"),
            row("3", trigger="tlmd-lanfax-coversheet-watermark = $W", target="color-effects-type@$C = color"),
            row("4", guard="supported:entry; !pdl:ps", target="entry $V with tlmd-effective-col/media-col/media-type",
                options="entry"),
            row("5", guard="supported:entry", target="entry $N", options="entry"),
            row("6", target="private-switch = true"),
        ])
        code, error, text = run(rows)
        self.assertEqual(code, 0, error)
        self.assertIn('"V", kPath', text)
        self.assertIn('{"W", RowVariable::Value, 365, {}, u"0", ', text)
        self.assertIn("RowVariable::Contexts", text)
        self.assertIn('{"value", "T", kEntries', text)
        self.assertIn('{"switch", "T", {}}', text)
        self.assertIn("2300", text)

    def test_every_form_is_accepted(self):
        rows = "".join([
            GOOD,
            row("2", guard="QKBD,QKBG; !pdl:ps; colour; mkii; supported:color-effects-type",
                trigger="color-effects-type@AnyCover|AnyException = color & tlmd-driver-pdl != {pdl-pcl5, pdl-pclxl}",
                target="media-col/media-type = envelope [AND_VALUE_IS_NOT_UNSPECIFIED, preferred envelope]",
                options="CT_INTERATTRIBUTE_PREFERENCE + info 1234 + OBSERVER_PRIORITY_CONSTRAINTS_LOW"),
            row("3", guard="!model:Fixture Model,Other Model", trigger="tlmd-driver-pdl = feature:tlmd-colorcapability",
                target="disable tlmd-driver-pdl except {pdl-ps}"),
            row("4", guard="!QLIS", trigger="sizetype tlmd-media-size-option != 25009",
                target="size tlmd-media-size-option != 1397..4318 x 982..3302 tmm"),
            row("4a", trigger="adjust-bw-darkness-value = -3..7", target="save-name != \"\""),
            row("4b", trigger="tlmd-secure-saved-job = true", target="disable tlmd-ms-color-mode"),
            row("5", trigger="tlmd-media-size-option@{tlmd-effective-col; tlmd-application-col} = unspecified",
                target="color-effects-type@!AnyJobOrException|{job; cover-front/media-col} != color"),
            row("1", name="Other", trigger="tlmd-driver-pdl = #99999", target="disable tlmd-driver-pdl {pdl-ps}"),
        ])
        code, error, text = run(rows)
        self.assertEqual(code, 0, error)
        self.assertIn('{"family", "Other", ', text)
        self.assertIn("&ContextSet::AnyCover, &ContextSet::AnyException", text)
        self.assertIn("99999", text)


if __name__ == "__main__":
    unittest.main()
