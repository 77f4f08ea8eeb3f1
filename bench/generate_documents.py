#!/usr/bin/env python3
"""Writes the benchmark documents, the same bytes for the same seed on every machine.

  a  1,000,000 cases of 12 variables: whole numbers of 1 to 5 digits (some negative),
     values with up to 3 decimals, about 2 % missing ("^")
  b  200,000 cases of 60 variables, short codes and measurements, CR LF line ends
  c  200 variables with 1000 value labels and 100,000 cases; the data lines reach only
     the first 99 variables, so the run asks about the variables without data, and
     every case has fewer values than variables

Each document comes with a small JSON file describing how a run answers it: the number
of header lines the program steps through (each waits for Enter) and the answers that
follow them.

Usage: generate_documents.py OUTPUT_DIR [--seed N] [--scale F] [--only a,b,c]
"""

import argparse
import json
import os
import random
import sys

MISSING_SHARE = 0.02


def whole_number(rng, digits, negative_share):
    low = 0 if digits == 1 else 10 ** (digits - 1)
    value = rng.randrange(low, 10 ** digits)
    if value != 0 and rng.random() < negative_share:
        return "-%d" % value
    return "%d" % value


def with_decimals(rng, int_digits, decimals, negative_share):
    int_part = rng.randrange(0, 10 ** int_digits)
    fraction = rng.randrange(0, 10 ** decimals)
    text = "%d.%0*d" % (int_part, decimals, fraction)
    if int_part == 0 and rng.random() < 0.5:
        text = text[1:]  # ".25" as often as "0.25"
    if (int_part or fraction) and rng.random() < negative_share:
        text = "-" + text
    return text


# Value makers of document a, one per variable.
def makers_a():
    makers = []
    for _ in range(8):  # whole numbers of 1 to 5 digits
        makers.append(lambda rng: whole_number(rng, rng.randrange(1, 6), 0.0))
    makers[2] = lambda rng: whole_number(rng, rng.randrange(1, 6), 0.25)
    makers[5] = lambda rng: whole_number(rng, rng.randrange(1, 4), 0.4)
    makers.append(lambda rng: with_decimals(rng, rng.randrange(1, 5), 1, 0.0))
    makers.append(lambda rng: with_decimals(rng, rng.randrange(1, 4), 2, 0.1))
    makers.append(lambda rng: with_decimals(rng, 1, rng.randrange(1, 4), 0.3))
    # Mostly whole numbers, now and then a value with decimals.
    makers.append(lambda rng: with_decimals(rng, 3, rng.randrange(1, 4), 0.0)
                  if rng.random() < 0.1 else whole_number(rng, rng.randrange(1, 5), 0.05))
    return makers


# Document b: 60 short fields; a case stays within 200 columns.
def makers_b():
    makers = []
    for _ in range(30):
        makers.append(lambda rng: "%d" % rng.randrange(1, 10))
    for _ in range(18):
        makers.append(lambda rng: "%d" % rng.randrange(0, 100))
    for _ in range(6):
        makers.append(lambda rng: whole_number(rng, rng.randrange(1, 3), 0.3))
    for _ in range(6):
        makers.append(lambda rng: with_decimals(rng, rng.randrange(1, 3), 1, 0.05))
    return makers


def data_line(rng, makers):
    values = []
    for make in makers:
        if rng.random() < MISSING_SHARE:
            values.append("^")
        else:
            values.append(make(rng))
    return " ".join(values)


def name_lines(names, width=70):
    """Names separated by commas, every line but the last ending with a comma."""
    lines, current = [], ""
    for name in names:
        piece = name + ", "
        if current and len(current) + len(piece) > width:
            lines.append(current.rstrip())
            current = ""
        current += piece
    lines.append(current.rstrip().rstrip(","))
    return lines


LABEL_SCHEMES = [
    [(1, "'strongly disagree'"), (2, "'disagree'"), (3, "'neither'"), (4, "'agree'"),
     (5, "'strongly agree'")],
    [(0, "no"), (1, "yes"), (8, "'not asked'"), (9, '"refused"'), (99, "'not applicable'")],
    [(10, "'north'"), (20, "'south'"), (30, "'east'"), (40, "'west'"), (50, "'far west islands'")],
    [(100000, "'under 100k'"), (250000, "'100k to 250k'"), (500000, "'250k to 500k'"),
     (1000000, "'500k to 1m'"), (2500000, '"over one million"')],
    [(1, "never"), (2, "rarely"), (3, "sometimes"), (4, "often"), (5, "always")],
]


def write_document(path, header, lines, line_end):
    with open(path, "w", newline="") as out:
        for line in header:
            out.write(line + line_end)
        for line in lines:
            out.write(line + line_end)


def document_a(rng, scale):
    makers = makers_a()
    names = ["id_code", "age", "balance", "visits", "region", "change", "score", "items",
             "weight", "price", "ratio", "amount"]
    header = ["variables"] + name_lines(names) + ["begin data"]
    cases = int(1_000_000 * scale)
    return header, (data_line(rng, makers) for _ in range(cases)), "\n", {"waits": len(header)}


def document_b(rng, scale):
    makers = makers_b()
    names = ["q%02d" % i for i in range(1, 61)]
    header = ["variables"] + name_lines(names) + ["Begin Data"]
    cases = int(200_000 * scale)
    return header, (data_line(rng, makers) for _ in range(cases)), "\r\n", {"waits": len(header)}


def document_c(rng, scale):
    names = ["item%03d" % i for i in range(1, 201)]
    header = ["VARIABLES"] + name_lines(names) + ["Value labels:"]
    for name in names:
        pairs = list(rng.choice(LABEL_SCHEMES))
        rng.shuffle(pairs)
        header.append("%s {%s}" % (name, ", ".join("%d = %s" % pair for pair in pairs)))
    waits = len(header)  # the label section ends by looking ahead at the begin-data line
    header.append("begin data")
    reached = 99
    cases = int(100_000 * scale)

    def lines():
        for _ in range(cases):
            yield " ".join("^" if rng.random() < MISSING_SHARE else str(rng.randrange(1, 6))
                           for _ in range(reached))
    # The variables that no data line reaches are kept (the answer n): their fields are
    # blank in every case, as a value that a line does not hold is missing.
    return header, lines(), "\n", {"waits": waits, "answers_after": ["n"]}


DOCUMENTS = {"a": document_a, "b": document_b, "c": document_c}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output_dir")
    parser.add_argument("--seed", type=int, default=1999)
    parser.add_argument("--scale", type=float, default=1.0, help="share of the full case counts")
    parser.add_argument("--only", default="a,b,c")
    options = parser.parse_args()
    os.makedirs(options.output_dir, exist_ok=True)
    for key in options.only.split(","):
        rng = random.Random("%d-%s" % (options.seed, key))
        header, lines, line_end, run = DOCUMENTS[key](rng, options.scale)
        path = os.path.join(options.output_dir, "doc_%s.txt" % key)
        write_document(path, header, lines, line_end)
        with open(os.path.join(options.output_dir, "doc_%s.json" % key), "w") as out:
            json.dump(run, out)
        print("wrote %s (%d bytes)" % (path, os.path.getsize(path)), file=sys.stderr)


if __name__ == "__main__":
    main()
