"""Compares what PSPP reads from the SPSS file with the document.

  check_sav.py DOCUMENT DICTIONARY.csv VALUES.csv LABELS.csv [--input-formats]
DICTIONARY.csv is PSPP's DISPLAY DICTIONARY in CSV; VALUES.csv and LABELS.csv the cases
as SAVE TRANSLATE writes them, with values and with value labels. With --input-formats
(a dictionary that PSPP's DATA LIST made, which widens the print formats of fields with
decimals) the formats are not compared.
"""
import csv
import sys

from expected import MISSING_CODES, SAV_NAMES, parse


def tables(path):
    found, current = {}, None
    for row in csv.reader(open(path, encoding="utf-8")):
        if len(row) == 1 and row[0].startswith("Table: "):
            current = row[0][len("Table: ") :]
            found.setdefault(current, [])
        elif current and row:
            found[current].append(row)
    return found


def main():
    names, labels, cases, formats = parse(sys.argv[1])
    failures = []
    fail = failures.append
    found = tables(sys.argv[2])
    rows = found.get("Variables", [])
    header, rows = rows[0], rows[1 : 1 + len(names)]
    column = {title: k for k, title in enumerate(header)}
    expected_names = [SAV_NAMES.get(n, n) for n in names]
    if [r[column["Name"]] for r in rows] != expected_names:
        fail(f"names {[r[0] for r in rows]}, expected {expected_names}")
    for name, row in zip(names, rows):
        width, decimals = formats[name]
        for which in ("Print Format", "Write Format") if "--input-formats" not in sys.argv else ():
            if row[column[which]] != f"F{width}.{decimals}":
                fail(f"{name}: {which} {row[column[which]]}, expected F{width}.{decimals}")
        label = name if name in SAV_NAMES else ""
        if row[column["Label"]] != label:
            fail(f"{name}: variable label {row[column['Label']]!r}, expected {label!r}")
        missing = row[column["Missing Values"]] if "Missing Values" in column else ""
        if missing != "-9; -8":
            fail(f"{name}: missing values {missing!r}, expected -9; -8")
    # Value labels: a row opens with the variable's name or label, then the rows of its
    # labels; user-missing codes are marked [a].
    read_labels, current = {}, None
    for row in found.get("Value Labels", [])[1:]:
        if len(row) < 3:
            continue  # the footnote
        if row[0]:
            current = row[0]
        read_labels.setdefault(current, {})[int(row[1].replace("[a]", ""))] = row[2]
    if read_labels != labels:
        fail(f"value labels {read_labels}, expected {labels}")

    for which, path in (("values", sys.argv[3]), ("labels", sys.argv[4])):
        with open(path, newline="", encoding="utf-8") as f:
            header, *rows = list(csv.reader(f))
        if header != expected_names:
            fail(f"{which}: variables {header}")
        if len(rows) != len(cases):
            fail(f"{which}: {len(rows)} cases, the document has {len(cases)}")
        for number, (row, case) in enumerate(zip(rows, cases), 1):
            for name, cell, value in zip(names, row, case):
                if value is None:
                    ok = cell.strip() == ""
                elif which == "labels" and value in labels.get(name, {}):
                    ok = cell == labels[name][int(value)]
                else:
                    ok = float(cell) == value  # user-missing codes too keep their values
                if not ok:
                    fail(f"{which}: case {number}, {name}: read {cell!r}, the document has {value!r}")
    for failure in failures:
        print(failure)
    print(f"PSPP read {len(cases) * len(names)} values, compared: {len(failures)} differences")
    return 1 if failures else 0


if __name__ == "__main__":
    assert MISSING_CODES == [-9.0, -8.0]
    sys.exit(main())
