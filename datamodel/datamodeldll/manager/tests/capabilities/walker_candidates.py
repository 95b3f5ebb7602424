#!/usr/bin/env python3
"""Candidate paths of an inherited setting, written from the inheritance rule itself.

Reads one case a line from stdin and prints its candidates, one a line, each case closed by a
line "--". A case is "<reach-root 0|1> <element> <element> ...": the start path, outermost first,
its last element the leaf. An element is "name[items]=kind" with kind
  c             a context
  c>companion   a context with a job-ticket companion
  x<feature     a job-ticket companion standing for that context
  n             a plain feature or a level that is no context
  l             a collection that is no context
  cap           a capability (its name is printed as it is)
A candidate prints its elements joined by "/", the root path as "-".
"""
import sys


class Element:
    def __init__(self, token):
        text, _, kind = token.partition("=")
        self.text = text
        self.name = text.split("[", 1)[0]
        self.companion = None
        self.standsFor = None
        if kind.startswith("c>"):
            self.kind, self.companion = "c", kind[2:]
        elif kind.startswith("x<"):
            self.kind, self.standsFor = "x", kind[2:]
        else:
            self.kind = kind

    def is_context(self):
        return self.kind in ("c", "x")


def lists_of_pass(rem):
    """The component lists one pass offers, most specific first."""
    m = len(rem)
    lists = [rem]
    if m == 2:
        lists.append(rem[:1])
    if m >= 4:
        # all but one, never the outermost, the innermost dropped first
        lists += [rem[:j] + rem[j + 1:] for j in range(m - 1, 0, -1)]
    if m >= 3:
        lists += [[rem[0], rem[j]] for j in range(1, m)]
        lists.append(rem[:1])
    return lists


def render(components, varied, suffix):
    parts = []
    for i, c in enumerate(components):
        if varied is None:
            swap = None  # the list as it is
        elif i == varied:
            swap = c.companion or c.standsFor
        else:
            swap = c.standsFor
        parts.append(swap if swap else c.text)
    if suffix is not None:
        parts.append(suffix.text)
    return "/".join(parts)


def candidates(reach_root, elements):
    leaf = elements[-1]
    if leaf.kind != "cap" and leaf.is_context():
        context, suffix = list(elements), None
    else:
        context, suffix = list(elements[:-1]), leaf
    while context and not context[-1].is_context():
        context.pop()
    if not context:
        return []
    stop = not reach_root and (suffix is None or suffix.kind == "l")
    out = []
    first = True
    for start in range(len(context)):
        for components in lists_of_pass(context[start:]):
            if not first:
                out.append(render(components, None, suffix))
            # one variant per component, the innermost first
            for varied in reversed(range(len(components))):
                out.append(render(components, varied, suffix))
            first = False
    if not stop:
        out.append(suffix.text if suffix is not None else "-")
    return out


def main():
    for line in sys.stdin:
        tokens = line.split()
        if not tokens:
            continue
        for candidate in candidates(tokens[0] == "1", [Element(t) for t in tokens[1:]]):
            print(candidate)
        print("--")


if __name__ == "__main__":
    main()
