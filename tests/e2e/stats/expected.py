"""What the SPSS and Stata files of doc.txt must hold, from the document alone.

The document is parsed here independently of the program: the variable list (a line
that ends with a comma continues it), the label lines "name {code = text, ...}" with
quoted or bare texts, and the data lines, split at blanks ("^" is missing, words are
passed over, absent values are missing). Each field's format follows from the values:
one column more than the widest value as the output writes it, the most decimals.
"""
import re

MISSING_CODES = [-9.0, -8.0]
# The names each format gives the variables: a name the format does not take is made
# into one it does, and keeps its own as its variable label.
SAV_NAMES = {"1st": "v1st", "to": "to_"}
DTA_NAMES = {"1st": "v1st", "if": "if_", "a.b": "a_b", "naïve": "na_ve"}


def parse(path):
    lines = open(path, encoding="utf-8").read().splitlines()
    names, at = [], 1
    while True:
        line = lines[at]
        names += [n for n in re.split(r"[ ,]+", line) if n]
        at += 1
        if not line.rstrip().endswith(","):
            break
    labels = {}
    for line in lines[at : lines.index("begin data")]:
        found = re.match(r"(\S+) \{(.*)\}$", line)
        if not found:
            continue
        pairs = {}
        for code, text in re.findall(r"(-?\d+) = (\"[^\"]*\"|'[^']*'|[^,]+)", found.group(2)):
            text = text.strip()
            if text[0] in "\"'":
                text = text[1:-1]
            pairs.setdefault(int(code), text)
        labels[found.group(1)] = pairs
    cases, tokens = [], {n: [] for n in names}
    for line in lines[lines.index("begin data") + 1 :]:
        values = []
        for token in line.split():
            if token == "^":
                values.append(None)
            elif re.fullmatch(r"-?\d*\.?\d*", token) and re.search(r"\d", token):
                values.append(float(token))
                tokens[names[len(values) - 1]].append(token) if len(values) <= len(names) else None
        values = values[: len(names)]
        cases.append(values + [None] * (len(names) - len(values)))
    formats = {}
    for name in names:
        decimals = max([len(t.split(".")[1]) if "." in t else 0 for t in tokens[name]] or [0])
        written = [written_value(float(t), decimals) for t in tokens[name]]
        formats[name] = (max([len(w) for w in written] or [1]) + 1, decimals)
    return names, labels, cases, formats


def written_value(value, decimals):
    """The value as the output's field writes it."""
    if decimals == 0:
        return str(int(value))
    text = f"{abs(value):.{decimals}f}"
    if text.startswith("0."):
        text = text[1:]
    return ("-" if value < 0 else "") + text
