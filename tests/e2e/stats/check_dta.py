"""Compares what Debian's pandas reads from the Stata file with the document.

  check_dta.py DOCUMENT FILE.dta
Read twice: with the values and Stata's missing values (.a for the first code of
--missing, .b for the second), and with the value labels as categories.
"""
import sys

import pandas

from expected import DTA_NAMES, MISSING_CODES, parse

STATA_MISSING_A = 2147483622  # .a among a label set's codes


def main():
    names, labels, cases, formats = parse(sys.argv[1])
    failures = []
    fail = failures.append
    expected_names = [DTA_NAMES.get(n, n) for n in names]
    with pandas.io.stata.StataReader(sys.argv[2]) as reader:
        values = reader.read(convert_categoricals=False, convert_missing=True)
        value_labels = reader.value_labels()
        variable_labels = reader.variable_labels()
        if not reader.data_label.startswith("kelvanto: doc.txt, "):
            fail(f"file label {reader.data_label!r}")
        formats_read = reader.fmtlist
    if list(values.columns) != expected_names:
        fail(f"names {list(values.columns)}, expected {expected_names}")
    for name, stata_name, shown in zip(names, expected_names, formats_read):
        width, decimals = formats[name]
        if shown != f"%{width}.{decimals}f":
            fail(f"{name}: format {shown}, expected %{width}.{decimals}f")
        label = name if name in DTA_NAMES else ""
        if variable_labels.get(stata_name) != label:
            fail(f"{name}: variable label {variable_labels.get(stata_name)!r}, expected {label!r}")
        # Every label of the document, and each missing code's label on its .a, .b.
        want = dict(labels.get(name, {}))
        for k, code in enumerate(MISSING_CODES):
            if code in want:
                want[STATA_MISSING_A + k] = want[code]
        if value_labels.get(stata_name, {}) != want:
            fail(f"{name}: value labels {value_labels.get(stata_name)}, expected {want}")

    categories = pandas.read_stata(sys.argv[2])
    if len(values) != len(cases) or len(categories) != len(cases):
        fail(f"{len(values)} cases, the document has {len(cases)}")
    for number, case in enumerate(cases):
        for name, stata_name, value in zip(names, expected_names, case):
            cell = values[stata_name][number]
            shown = categories[stata_name][number]
            if value in MISSING_CODES:
                tag = ".abcdefghijklmnopqrstuvwxyz"[1 + MISSING_CODES.index(value)]
                ok = isinstance(cell, pandas.io.stata.StataMissingValue) and cell.string == "." + tag
                ok = ok and pandas.isna(shown)
            elif value is None:
                ok = isinstance(cell, pandas.io.stata.StataMissingValue) and cell.string == "."
                ok = ok and pandas.isna(shown)
            else:
                ok = float(cell) == value
                ok = ok and shown == labels.get(name, {}).get(int(value) if value == int(value) else None, value)
            if not ok:
                fail(f"case {number + 1}, {name}: read {cell!r} and {shown!r}, the document has {value!r}")
    for failure in failures:
        print(failure)
    print(f"Stata file: {len(cases) * len(names)} values compared, {len(failures)} differences")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
