"""Compares what PSPP read through the syntax file with the document's own values.

  compare.py DOCUMENT VALUES.csv LABELS.csv
The document's data lines are split here independently of the program: blank-separated
numbers, "^" for a missing value, words passed over, absent values missing.
"""
import csv
import sys

# The names PSPP gives the variables (a reserved word gets "_"), and the labels as the
# document gives them.
NAMES = ["id", "to_", "grp", "weight", "change"]
LABELS = {"grp": {1: "it's 'one'", 2: "two", -9: "refused, 'n/a'"}, "to_": {0: "none", 12: "twelve"}}


def document_cases(path):
    lines = open(path, encoding="utf-8").read().splitlines()
    cases = []
    for line in lines[lines.index("begin data") + 1 :]:
        values = []
        for token in line.split():
            if token == "^":
                values.append(None)
                continue
            try:
                values.append(float(token))
            except ValueError:
                pass  # a word between the values
        values = values[: len(NAMES)]
        cases.append(values + [None] * (len(NAMES) - len(values)))
    return cases


def read_csv(path):
    with open(path, newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f))
    return rows[0], rows[1:]


def main():
    cases = document_cases(sys.argv[1])
    failures = []
    for which, path in (("values", sys.argv[2]), ("labels", sys.argv[3])):
        header, rows = read_csv(path)
        if header != NAMES:
            failures.append(f"{which}: variables {header}, expected {NAMES}")
            continue
        if len(rows) != len(cases):
            failures.append(f"{which}: {len(rows)} cases read back, the document has {len(cases)}")
        for number, (row, case) in enumerate(zip(rows, cases), 1):
            for name, cell, value in zip(NAMES, row, case):
                if value is None:
                    ok = cell.strip() == ""  # system-missing
                elif which == "labels" and int(value) == value and int(value) in LABELS.get(name, {}):
                    ok = cell == LABELS[name][int(value)]
                else:
                    try:
                        ok = float(cell) == value
                    except ValueError:
                        ok = False
                if not ok:
                    failures.append(f"{which}: case {number}, {name}: read {cell!r}, the document has {value!r}")
    for failure in failures:
        print(failure)
    checked = len(cases) * len(NAMES)
    print(f"{checked} values compared, {len(failures)} differences")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
