"""Compares what PSPP read back from a system file with the output file it came from.

  compare_system_file.py OUTPUT-FILE VALUES.csv LABELS.csv
The output file is read here on its own terms: the dictionary's "name (first-last)"
lines give the fields, its label blocks between "/" lines the labels, and each data
line's field is its number, or missing when blank.
"""
import csv
import re
import sys


def read_output(path):
    lines = open(path, encoding="utf-8", newline="").read().split("\r\n")
    fields, labels = [], {}
    index = 0
    while lines[index] != "begin data":
        line = lines[index]
        if line == "/":
            variable = fields[-1][0]
            index += 1
            while lines[index] != "/":
                code, text = lines[index].split(" ", 1)
                labels.setdefault(variable, {})[float(code)] = text.rstrip()
                index += 1
        else:
            name, first, last = re.fullmatch(r"(\S+)\s+\((\d+)-(\d+)\)", line).groups()
            fields.append((name, int(first), int(last)))
        index += 1
    cases = []
    for line in lines[index + 1 :]:
        if line == "":
            continue
        case = []
        for _, first, last in fields:
            text = line[first - 1 : last].strip()
            case.append(float(text) if text else None)
        cases.append(case)
    return [name for name, _, _ in fields], cases, labels


def main():
    names, cases, labels = read_output(sys.argv[1])
    failures = []
    for which, path in (("values", sys.argv[2]), ("labels", sys.argv[3])):
        with open(path, newline="", encoding="utf-8") as f:
            rows = list(csv.reader(f))
        if rows[0] != names:
            failures.append(f"{which}: variables {rows[0]}, the output has {names}")
            continue
        if len(rows) - 1 != len(cases):
            failures.append(f"{which}: {len(rows) - 1} cases, the output has {len(cases)}")
        for number, (row, case) in enumerate(zip(rows[1:], cases), 1):
            for name, cell, value in zip(names, row, case):
                if value is None:
                    wanted = ""
                elif which == "labels" and value in labels.get(name, {}):
                    wanted = labels[name][value]
                else:
                    wanted = None
                if wanted is not None:
                    ok = cell.strip() == wanted
                else:
                    try:
                        ok = float(cell) == value
                    except ValueError:
                        ok = False
                if not ok:
                    failures.append(f"{which}: case {number}, {name} is {cell!r}, the output has {value!r}")
    for failure in failures:
        print("FAIL:", failure)
    sys.exit(1 if failures else 0)


main()
