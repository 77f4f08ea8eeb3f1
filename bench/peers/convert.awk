# Free-format document to fixed columns, in two passes over the document:
#   awk -f convert.awk [-v keep_empty=1] DOCUMENT DOCUMENT > OUTPUT
# The comparison a user would write instead of running Kelvanto. The first pass reads
# the header (variable names, value labels) and measures every variable of the data
# lines; the second pass skips the header and writes the fixed-column lines. Values are
# separated by anything that cannot belong to a number; "^" marks a missing value, and
# so does the absence of a value: a line with fewer values than variables has blank
# fields at its end. Lines are read whole, however long. Run it in the C locale
# (LC_ALL=C), where a character is a byte: names and label texts are cut to 15 bytes.
# Written for documents that raise none of Kelvanto's questions and whose label lists
# each stay on their line, except that keep_empty=1 keeps the variables that no data
# line reaches (the answer n).

BEGIN {
  FS = "[^-0-9.^]+"
  ORS = "\r\n"
  state = "first"
  byte_order_mark = sprintf("%c%c%c", 239, 187, 191)
  # UTF-8: the bytes that continue a character, and the first bytes of characters of
  # two, three and four bytes.
  for (n = 128; n < 192; n++) continuation = continuation sprintf("%c", n)
  for (n = 192; n < 224; n++) lead_of_2 = lead_of_2 sprintf("%c", n)
  for (n = 224; n < 240; n++) lead_of_3 = lead_of_3 sprintf("%c", n)
  for (n = 240; n < 248; n++) lead_of_4 = lead_of_4 sprintf("%c", n)
}

# Pass 1: the header, then the measuring of the data lines.
FNR == NR {
  sub(/\r$/, "")
  if (FNR == 1 && substr($0, 1, 3) == byte_order_mark) $0 = substr($0, 4)
  if (state == "data") { measure(); next }
  header_lines++
  if (state == "first") {
    line = $0
    sub(/^[ ,\t]+/, "", line)
    split(line, words, /[ ,\t]+/)
    word = cut(words[1])
    if (word != "variables" && word != "Variables" && word != "VARIABLES") {
      print "the document does not start with a variables line" > "/dev/stderr"
      exit 1
    }
    state = "names"
  } else if (state == "names") {
    n = split($0, words, /[ ,\t]+/)
    for (k = 1; k <= n; k++) if (words[k] != "") names[++count] = cut(words[k])
    line = $0
    sub(/ +$/, "", line)
    if (substr(line, length(line)) != ",") state = "gap"
  } else if (state == "gap") {
    head = substr($0, 1, 11)
    if (head == "value label" || head == "Value Label" || head == "Value label") state = "labels"
    else if (is_begin_data(substr($0, 1, 10), 0)) state = "data"
  } else if (state == "labels") {
    if (is_begin_data(substr($0, 1, 10), 1)) state = "data"
    else if ($0 !~ /^ *$/) read_labels($0)
  }
  next
}

# Pass 2: skip the header, write the dictionary once, then one line per case.
FNR <= header_lines { next }
!dictionary_written { write_dictionary() }
{
  sub(/\r$/, "")
  first = ($1 == "") ? 2 : 1
  out = ""
  for (k = 1; k <= kept; k++) {
    i = kept_index[k]
    # A value that the line does not hold is missing (the last field is empty when the
    # line ends with separators).
    value = (first + i - 1 <= NF) ? $(first + i - 1) : ""
    if (value == "^" || value == "") out = out blank[i]
    else if (is_int[i]) out = out sprintf(int_format[i], value)
    else {
      text = sprintf(fixed_format[i], value)
      if (substr(text, 1, 2) == "0.") text = substr(text, 2)
      else if (substr(text, 1, 3) == "-0.") text = "-" substr(text, 3)
      out = out sprintf(width_format[i], text)
    }
  }
  print out
}

END {
  # An empty data section: the second pass never saw a data line.
  if (state == "data" && !dictionary_written) write_dictionary()
}

function is_begin_data(head, capitals) {
  return head == "begin data" || head == "Begin data" || head == "Begin Data" || \
         (capitals && head == "BEGIN DATA")
}

function measure(   first, k, value, point, places, int_part) {
  first = ($1 == "") ? 2 : 1
  for (k = 1; k <= count && first + k - 1 <= NF; k++) {
    value = $(first + k - 1)
    if (value == "^") continue
    point = index(value, ".")
    if (point == 0) { int_part = length(value); places = 0 }
    else if (value == ".") { int_part = 0; places = 0 }
    else { int_part = point - 1; places = length(value) - point }
    if (length(value) > width[k]) width[k] = length(value)
    if (places > decimals[k]) decimals[k] = places
    if (int_part > int_parts[k]) int_parts[k] = int_part
  }
}

# A code (a minus right before its digits makes it negative), "=" and the text: quoted,
# up to the closing quote or the line's end (commas inside are text), or bare, up to a
# blank, comma or "}". An empty quoted text is no label.
function read_labels(line,   name, rest, code, quote, end, text, n) {
  name = line
  sub(/^[ ,\t]+/, "", name)
  sub(/[ ,\t].*$/, "", name)
  name = cut(name)
  if (index(line, "{") == 0 || (name in label_count)) return
  label_count[name] = 0
  rest = substr(line, index(line, "{") + 1)
  while (match(rest, /-?[0-9]+[ ]*=[ ]*/)) {
    code = substr(rest, RSTART, RLENGTH)
    sub(/[ ]*=.*$/, "", code)
    rest = substr(rest, RSTART + RLENGTH)
    quote = substr(rest, 1, 1)
    if (quote == "'" || quote == "\"") {
      rest = substr(rest, 2)
      end = index(rest, quote)
      if (end == 0) end = length(rest) + 1
      text = substr(rest, 1, end - 1)
      rest = substr(rest, end + 1)
    } else {
      match(rest, /^[^ ,}]*/)
      text = substr(rest, 1, RLENGTH)
      rest = substr(rest, RLENGTH + 1)
    }
    if (text == "") continue
    n = ++label_count[name]
    label_code[name, n] = code + 0
    label_text[name, n] = cut(text)
  }
}

# The first 15 bytes of text; a UTF-8 character that the cut splits becomes blanks.
function cut(text,   head, lead, byte, length_of) {
  if (length(text) <= 15) return text
  head = substr(text, 1, 15)
  if (!index(continuation, substr(text, 16, 1))) return head
  lead = 15  # the split character's first byte, found among the last three
  while (lead > 1 && lead > 12 && index(continuation, substr(head, lead, 1))) lead--
  byte = substr(head, lead, 1)
  length_of = index(lead_of_4, byte) ? 4 : index(lead_of_3, byte) ? 3 : index(lead_of_2, byte) ? 2 : 0
  if (length_of == 0 || 15 - lead + 1 >= length_of) return head
  return substr(head, 1, lead - 1) sprintf("%" (15 - lead + 1) "s", "")
}

function write_dictionary(   k, i, column, w, n, a, b, code, text) {
  dictionary_written = 1
  column = 0
  for (i = 1; i <= count; i++) {
    if (width[i] == 0 && !keep_empty) continue
    kept_index[++kept] = i
    if (decimals[i] > 0 && int_parts[i] + decimals[i] + 1 > width[i])
      width[i] = int_parts[i] + decimals[i] + 1
    w = (width[i] > 0) ? width[i] + 1 : 2
    is_int[i] = decimals[i] == 0
    int_format[i] = "%" w "d"
    fixed_format[i] = "%." decimals[i] "f"
    width_format[i] = "%" w "s"
    blank[i] = sprintf("%" w "s", "")
    print sprintf("%-15s  (%d-%d)", names[i], column + 1, column + w)
    column += w
    n = label_count[names[i]]
    if (n > 0) {
      # Insertion sort by code; equal codes keep their order.
      for (a = 2; a <= n; a++) {
        code = label_code[names[i], a]; text = label_text[names[i], a]
        for (b = a - 1; b >= 1 && label_code[names[i], b] > code; b--) {
          label_code[names[i], b + 1] = label_code[names[i], b]
          label_text[names[i], b + 1] = label_text[names[i], b]
        }
        label_code[names[i], b + 1] = code; label_text[names[i], b + 1] = text
      }
      print "/"
      for (a = 1; a <= n; a++) {
        code = label_code[names[i], a]
        print sprintf(code < 100000 && code > -100000 ? "%d %-15s" : "%9d %-15s", code, label_text[names[i], a])
      }
      print "/"
    }
  }
  print "begin data"
}
