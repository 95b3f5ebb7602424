#!/usr/bin/env python3
"""Recomputes feature-change subject hashes from their inputs, independently of the C++ code.

Each input line: settings-instance change-kind element-value... = hash. The path checksum is
the Park-Miller step over the shifted sum of the element values; the subject hash the same
step over instance * 7168 + kind * 13312 + path checksum, all as signed 32-bit sums.
Exits 1 and names the line when a hash differs."""
import sys


def signed32(x):
    x &= 0xFFFFFFFF
    return x - (1 << 32) if x & 0x80000000 else x


def park_miller(x):
    q = int(x / 127773)  # truncating toward zero
    r = x - q * 127773
    h = signed32(16807 * r - 2836 * q)
    if h < 0:
        h += 2147483647
    return h & 0xFFFFFFFF


def path_checksum(values):
    if not values:
        return 0
    h = 0
    for v in values:
        h = ((h << 5) + v) & 0xFFFFFFFF
    return park_miller(signed32(h))


def subject_hash(instance, change, values):
    x = signed32(instance * 7168 + change * 13312 + path_checksum(values))
    return park_miller(x)


def main(path):
    failures = 0
    with open(path) as lines:
        for number, line in enumerate(lines, 1):
            left, expected = line.split("=")
            fields = [int(f) for f in left.split()]
            got = subject_hash(fields[0], fields[1], fields[2:])
            if got != int(expected):
                print(f"line {number}: expected {expected.strip()}, computed {got}")
                failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
