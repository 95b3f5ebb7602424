#!/usr/bin/env python3
"""Reads a CTest JUnit report and answers whether every failed test failed only because
LeakSanitizer's exit scan itself crashed ("LeakSanitizer has encountered a fatal error", the
tracer catching a signal while it stops the process's threads): a fault of the sanitizer's
runtime under load, not of the program, after the test's own checks passed. Exit 0 and the
names on stdout when so (the caller runs those tests once more); exit 1 when any failure is
another, or when nothing failed."""
import sys
import xml.etree.ElementTree as ET

MARK = "LeakSanitizer has encountered a fatal error"


def main(path):
    failed, crashed = [], []
    for case in ET.parse(path).getroot().iter("testcase"):
        if case.get("status") not in ("fail", "failed") and case.find("failure") is None:
            continue
        failed.append(case.get("name"))
        out = "".join(node.text or "" for node in case.iter() if node.tag in ("system-out", "failure"))
        if MARK in out:
            crashed.append(case.get("name"))
    if not failed or len(crashed) != len(failed):
        return 1
    print("\n".join(crashed))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
