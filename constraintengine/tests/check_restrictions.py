#!/usr/bin/env python3
"""Checks, independently of the engine, the runs that GeneratedModelTests writes.

The input is a TSV file of records, one a line:
  model   SEED                         a new generated model begins
  populated LIMIT FEATURE=VALUE ...    the settings once the model is built; LIMIT as for a change
  restriction TRIGGER VALUES TARGET VALUES
                                       when TRIGGER holds one of its VALUES, TARGET must hold one of its
  change  FEATURE VALUE LIMIT          the user set FEATURE to VALUE; LIMIT 1 when a constraint
                                       reached its run limit during the change
  state   FEATURE=VALUE ...            the settings after the change (5001: unspecified)
Values are numbers joined by commas. After every change the user's value must stand and every
restriction must hold (its trigger false or its target true), unless a constraint reached its run
limit: from such a change on, restrictions may stay broken until a change runs them again, so the
rest of that model's script is held only to the user's values. Prints each violation and exits 1 when there is any, else prints a summary and exits 0.
"""

import sys


def numbers(text):
    return {int(v) for v in text.split(",") if v}


def check(path):
    restrictions = []
    change = None
    failures = []
    models = changes = 0
    seed = None
    exempt = False
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            cells = line.rstrip("\n").split("\t")
            kind = cells[0]
            if kind == "model":
                seed, restrictions, change, exempt = cells[1], [], None, False
                models += 1
            elif kind == "restriction":
                restrictions.append((int(cells[1]), numbers(cells[2]), int(cells[3]), numbers(cells[4])))
            elif kind == "populated":
                exempt = cells[1] == "1"
                state = {int(k): int(v) for k, v in (cell.split("=") for cell in cells[2:])}
                if not exempt:
                    for trigger, when, target, then in restrictions:
                        if state.get(trigger) in when and state.get(target) not in then:
                            failures.append(f"line {number} (seed {seed}, built): {trigger} in {sorted(when)} but "
                                            f"{target}={state.get(target)} not in {sorted(then)}")
            elif kind == "change":
                change = (int(cells[1]), int(cells[2]), cells[3] == "1")
                changes += 1
            elif kind == "state":
                state = {int(k): int(v) for k, v in (cell.split("=") for cell in cells[1:])}
                feature, value, limited = change
                where = f"line {number} (seed {seed}, {feature}={value})"
                if state.get(feature) != value:
                    failures.append(f"{where}: the user's change did not stand: {state.get(feature)}")
                exempt = exempt or limited
                if exempt:
                    continue
                for trigger, when, target, then in restrictions:
                    if state.get(trigger) in when and state.get(target) not in then:
                        failures.append(f"{where}: {trigger} in {sorted(when)} but {target}={state.get(target)} "
                                        f"not in {sorted(then)}")
            else:
                failures.append(f"line {number}: unknown record {kind!r}")
    for failure in failures:
        print(failure)
    print(f"{models} models, {changes} changes, {len(failures)} violations")
    return 1 if failures or changes == 0 else 0


if __name__ == "__main__":
    sys.exit(check(sys.argv[1]))
