#!/usr/bin/env python3
"""Free-format document to fixed columns, in two passes, with the standard library.

The comparison a user would write instead of running Kelvanto: the header (variable
names, value labels) is read once, the data lines twice: a first pass measures every
variable, a second one writes the fixed-column lines. Lines are read whole, however
long; a value that a data line does not hold is missing (a blank field). Written for
documents that raise none of Kelvanto's questions and whose label lists each stay on
their line, except that --keep-empty keeps the variables that no data line reaches
(the answer n).

The document is read as bytes (Latin-1 maps each byte to one character), so that names
and labels are cut to 15 bytes as Kelvanto cuts them.

Usage: convert.py DOCUMENT OUTPUT [--keep-empty]
"""

import itertools
import re
import sys

FIELD_LENGTH = 15  # bytes of a name or a label text
BYTE_ORDER_MARK = "\xef\xbb\xbf"
TOKEN = re.compile(r"\^|-?(?:[0-9]+\.?[0-9]*|\.[0-9]*)|-")
WORD_SEPARATORS = re.compile(r"[ ,\t]+")
# A code (a minus right before its digits makes it negative), "=" and the text: quoted,
# up to the closing quote or the line's end (commas inside are text), or bare, up to a
# blank, comma or "}".
LABEL = re.compile(r"""(-?[0-9]+)\s*=\s*(?:'([^']*)'?|"([^"]*)"?|([^ ,}]+))""")


def text_of(raw):
    if raw.endswith("\n"):
        raw = raw[:-1]
    if raw.endswith("\r"):
        raw = raw[:-1]
    return raw


def is_continuation(ch):
    return 0x80 <= ord(ch) <= 0xBF


def cut(text):
    """The first 15 bytes of text; a UTF-8 character that the cut splits becomes blanks."""
    if len(text) <= FIELD_LENGTH:
        return text
    head = text[:FIELD_LENGTH]
    if not is_continuation(text[FIELD_LENGTH]):
        return head
    lead = FIELD_LENGTH - 1  # the split character's first byte, found among the last three
    while lead > 0 and lead > FIELD_LENGTH - 4 and is_continuation(head[lead]):
        lead -= 1
    byte = ord(head[lead])
    length = 4 if 0xF0 <= byte <= 0xF7 else 3 if 0xE0 <= byte <= 0xEF else 2 if 0xC0 <= byte <= 0xDF else 0
    if length == 0 or FIELD_LENGTH - lead >= length:
        return head
    return head[:lead] + " " * (FIELD_LENGTH - lead)


def read_header(lines):
    """Returns the names, the labels per name and the number of header lines."""
    names, labels, count = [], {}, 0
    state = "first"
    for raw in lines:
        count += 1
        line = text_of(raw)
        if count == 1 and line.startswith(BYTE_ORDER_MARK):
            line = line[len(BYTE_ORDER_MARK):]
        if state == "first":
            words = WORD_SEPARATORS.split(line.strip(" ,\t"))
            if cut(words[0]) not in ("variables", "Variables", "VARIABLES"):
                sys.exit("the document does not start with a variables line")
            state = "names"
        elif state == "names":
            names += [cut(w) for w in WORD_SEPARATORS.split(line) if w]
            if not line.rstrip(" ").endswith(","):
                state = "gap"
        elif state == "gap":
            if line[:11] in ("value label", "Value Label", "Value label"):
                state = "labels"
            elif line[:10] in ("begin data", "Begin data", "Begin Data"):
                return names, labels, count
        else:
            if line[:10] in ("begin data", "Begin data", "Begin Data", "BEGIN DATA"):
                return names, labels, count
            if not line.strip(" "):
                continue
            name = cut(WORD_SEPARATORS.split(line.lstrip(" ,\t"), 1)[0])
            brace = line.find("{")
            if brace >= 0 and name not in labels:
                found = []
                for code, single, double, bare in LABEL.findall(line[brace:]):
                    text = single or double or bare
                    if text:  # an empty quoted text is no label
                        found.append((int(code), cut(text)))
                labels[name] = sorted(found, key=lambda pair: pair[0])
    sys.exit("premature end of file; no data")


def measure(lines, count):
    widths, decimals, int_parts = [0] * count, [0] * count, [0] * count
    cases = 0
    for raw in lines:
        cases += 1
        for i, token in enumerate(TOKEN.findall(text_of(raw))[:count]):
            if token == "^":
                continue
            point = token.find(".")
            if point < 0:
                int_part, places = len(token), 0
            elif token == ".":
                int_part, places = 0, 0
            else:
                int_part, places = point, len(token) - point - 1
            widths[i] = max(widths[i], len(token))
            decimals[i] = max(decimals[i], places)
            int_parts[i] = max(int_parts[i], int_part)
    for i in range(count):
        if decimals[i] > 0:
            widths[i] = max(widths[i], int_parts[i] + decimals[i] + 1)
    return cases, widths, decimals


def field_writer(width, places):
    if places == 0:
        return lambda value: "%*d" % (width, int(value))

    def fixed(value):
        text = "%.*f" % (places, value)
        if text.startswith("0."):
            text = text[1:]
        elif text.startswith("-0."):
            text = "-" + text[2:]
        return text.rjust(width)
    return fixed


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    keep_empty = "--keep-empty" in sys.argv
    document, output = args
    with open(document, encoding="latin-1", newline="") as lines:
        names, labels, header_count = read_header(lines)
        _, widths, decimals = measure(lines, len(names))

    kept = [i for i in range(len(names)) if widths[i] > 0 or keep_empty]
    with open(output, "w", encoding="latin-1", newline="") as out:
        column = 0
        for i in kept:
            width = widths[i] + 1 if widths[i] > 0 else 2
            widths[i] = width
            out.write("%-15s  (%d-%d)\r\n" % (names[i], column + 1, column + width))
            column += width
            if labels.get(names[i]):
                out.write("/\r\n")
                for code, text in labels[names[i]]:
                    code_text = str(code) if abs(code) < 100000 else "%9d" % code
                    out.write("%s %-15s\r\n" % (code_text, text))
                out.write("/\r\n")
        out.write("begin data\r\n")

        writers = [(i, field_writer(widths[i], decimals[i]), " " * widths[i]) for i in kept]
        with open(document, encoding="latin-1", newline="") as lines:
            for raw in itertools.islice(lines, header_count, None):
                tokens = TOKEN.findall(text_of(raw))
                fields = []
                for i, write, blank in writers:
                    # A value that the line does not hold is missing, like "^".
                    token = tokens[i] if i < len(tokens) else "^"
                    fields.append(blank if token == "^" else write(float(token) if token.strip("-.") else 0.0))
                out.write("".join(fields) + "\r\n")


if __name__ == "__main__":
    main()
