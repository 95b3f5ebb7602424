#!/usr/bin/env python3
"""tools/tracer-crashes.py over JUnit reports as CTest writes them: only a run whose every
failure is LeakSanitizer's own exit-scan crash is answered with the tests to run again."""
import os
import subprocess
import sys
import tempfile

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tracer-crashes.py")
CRASH = ("[  PASSED  ] 1 test.\nTracer caught signal 11: addr=0x0 pc=0x1 sp=0x2\n"
         "==7==LeakSanitizer has encountered a fatal error.\n")


def case(name, status, out):
    failure = '<failure message="Failed"/>' if status == "fail" else ""
    return f'<testcase name="{name}" classname="{name}" status="{status}">{failure}<system-out>{out}</system-out></testcase>'


def run(*cases):
    with tempfile.NamedTemporaryFile("w", suffix=".xml", delete=False) as f:
        f.write('<?xml version="1.0"?><testsuite name="x">' + "".join(cases) + "</testsuite>")
    try:
        done = subprocess.run([sys.executable, SCRIPT, f.name], capture_output=True, text=True)
        return done.returncode, done.stdout.split()
    finally:
        os.unlink(f.name)


CASES = [
    # (cases, exit code, tests named)
    ([case("A.a", "run", "ok"), case("B.b", "fail", CRASH), case("C.c", "fail", CRASH)], 0, ["B.b", "C.c"]),
    ([case("B.b", "fail", CRASH), case("D.d", "fail", "Expected equality\n")], 1, []),
    ([case("A.a", "run", CRASH)], 1, []),  # nothing failed: nothing to run again
    ([case("E.e", "fail", "ERROR: LeakSanitizer: detected memory leaks\n")], 1, []),  # a real leak
]

failures = 0
for cases, code, names in CASES:
    got = run(*cases)
    if got != (code, names):
        print(f"FAIL: expected {(code, names)}, got {got}")
        failures += 1
sys.exit(1 if failures else 0)
