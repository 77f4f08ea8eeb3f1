#!/usr/bin/env bash
# End-to-end cases whose documents are made at run time: too large to keep in the
# repository, or changed while the binary waits for an answer.
#   generated_cases.sh BINARY CASE
set -u
binary=$1
case_name=$2
work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2> /dev/null
  rm -rf "$work"
}
trap cleanup EXIT
[ -n "${KEEP_WORK:-}" ] && trap - EXIT && echo "work: $work"
cd "$work" || exit 1
failed=0
fail() {
  echo "$case_name: $*"
  failed=1
}

# Runs the binary and leaves its exit status in status and its peak resident memory
# in kilobytes in peak.
measure_run() {  # answers-file
  /usr/bin/time -v -o .time "$binary" < "$1" > .stdout 2> .stderr
  status=$?
  peak=$(sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' .time)
}

expect_fatal() {  # stderr-text
  [ "$status" = 2 ] || fail "exit status $status, expected 2"
  grep -qF -- "$1" .stderr || fail "standard error lacks: $1"
  if grep -qF "Processing is complete" .stdout; then fail "completion claimed"; fi
}

# Starts the binary with its input from a pipe that the case writes to (descriptor 3).
start_piped() {
  mkfifo .answers
  "$binary" < .answers > .stdout 2> .stderr &
  pid=$!
  exec 3> .answers
}

# Waits until standard output shows text (the binary flushes it before every read).
wait_for_output() {  # text
  for _ in $(seq 1 200); do
    grep -qF -- "$1" .stdout && return 0
    sleep 0.05
  done
  fail "never showed: $1"
  return 1
}

finish_piped() {
  exec 3>&-
  wait "$pid"
  status=$?
  pid=
}

# A document of a name line and a data section larger than the document's read buffer,
# with a second variable that no line reaches, so that the run asks about it between
# the census and the data pass.
write_large_document() {
  { printf 'variables\na b\nbegin data\n'; yes 12345 | head -n 100000; } > doc.txt
}

case $case_name in
  rel-long-line)
    # The data line holds 100 MB of letters after its value and no line end; it needs no
    # more memory than a short document. A header line may be held whole: one of 100 MB
    # of blanks after its name converts, the blanks no part of any name.
    printf 'variables\na\nbegin data\n42 x\n' > small.txt
    printf 'small.txt\nsmall.dat\n' > small.answers
    measure_run small.answers
    [ "$status" = 0 ] || fail "the short document: exit status $status"
    small_kb=$peak
    printf 'a                (1-3)\r\nbegin data\r\n 42\r\n' > expected.dat
    { printf 'variables\na\nbegin data\n42 '; head -c 100000000 /dev/zero | tr '\0' x; } > long-data.txt
    printf 'long-data.txt\nlong-data.dat\n' > long-data.answers
    measure_run long-data.answers
    [ "$status" = 0 ] || fail "the long data line: exit status $status"
    long_kb=$peak
    cmp -s expected.dat long-data.dat || fail "the output differs: $(od -c long-data.dat | head -n 5)"
    rm -f long-data.txt
    { printf 'variables\na'; head -c 100000000 /dev/zero | tr '\0' ' ';
      printf '\nbegin data\n42 '; head -c 100000000 /dev/zero | tr '\0' x; } > long.txt
    printf 'long.txt\nlong.dat\n' > long.answers
    "$binary" < long.answers > .stdout 2> .stderr
    status=$?
    [ "$status" = 0 ] || fail "the long lines: exit status $status"
    cmp -s expected.dat long.dat || fail "the output differs: $(od -c long.dat | head -n 5)"
    echo "peak memory: $small_kb kB for the short document, $long_kb kB with the 100 MB data line"
    [ $((long_kb - small_kb)) -le 4096 ] || fail "the long data line took $((long_kb - small_kb)) kB more"
    ;;
  rel-many-header-lines)
    # 10,000 name lines, each continuing the list: 10,000 variables. Every Enter is
    # answered with y, which the pauses ignore and the question about variables without
    # data takes as "drop them". Line numbers and counts take the columns they need.
    { printf 'variables\n'; seq 1 9999 | sed 's/^/v/; s/$/,/'; printf 'v10000\nbegin data\n1\n'; } > doc.txt
    { printf 'doc.txt\nout.dat\n'; yes y | head -n 10100; } > answers
    "$binary" < answers > .stdout 2> .stderr
    status=$?
    [ "$status" = 0 ] || fail "exit status $status"
    grep -qF " Line #999:" .stdout || fail "no notice of line 999"
    grep -qF " Line #1000:" .stdout || fail "no notice of line 1000"
    grep -qF " Line #10002:" .stdout || fail "no notice of the begin-data line, line 10002"
    if grep -qF "*" .stdout; then fail "a number shown as asterisks: $(grep -F '*' .stdout | head -n 3)"; fi
    grep -qF " there were       1 cases and10000 variables." .stdout || fail "no census of 10000 variables"
    grep -qF " there is no data for variable #10000 (v10000         )" .stdout || fail "no notice of v10000 without data"
    printf 'v1               (1-2)\r\nbegin data\r\n 1\r\n' > expected.dat
    cmp -s expected.dat out.dat || fail "the output differs: $(od -c out.dat | head -n 5)"
    ;;
  rel-truncated-between-passes)
    write_large_document
    start_piped
    printf 'doc.txt\nout.dat\n\n\n\n' >&3
    wait_for_output "Should these variables be ignored?"
    truncate -s 1000 doc.txt
    printf 'n\n\n' >&3
    finish_piped
    expect_fatal "kelvanto: the input document changed while it was read"
    ;;
  rel-deleted-between-passes)
    # A deleted document stays readable through the open file: the run completes with
    # every line (b, which no line reaches, kept as a blank field).
    write_large_document
    start_piped
    printf 'doc.txt\nout.dat\n\n\n\n' >&3
    wait_for_output "Should these variables be ignored?"
    rm doc.txt
    printf 'n\n\n' >&3
    finish_piped
    [ "$status" = 0 ] || fail "exit status $status"
    { printf 'a                (1-6)\r\nb                (7-8)\r\nbegin data\r\n';
      yes ' 12345  ' | head -n 100000 | sed 's/$/\r/'; } > expected.dat
    cmp -s expected.dat out.dat || fail "the output differs"
    ;;
  rel-write-fails-in-data)
    # The output buffer is written out while the data lines are written, long before
    # the end of the run.
    write_large_document
    { printf 'doc.txt\n/dev/full\ny\n\n\n\n\nn\n\n'; } > answers
    "$binary" < answers > .stdout 2> .stderr
    status=$?
    expect_fatal "kelvanto: cannot write /dev/full: No space left on device"
    ;;
  rel-many-labels)
    # 200 variables with five labels each, given in falling order of code, and a sixth
    # label for the last one: 1001 labels, every one kept. Every answer is n: the pauses
    # ignore it and the question about the variables no data line reaches keeps them,
    # with blank fields.
    {
      printf 'variables\n'
      for row in $(seq 0 9); do
        seq $((row * 20 + 1)) $((row * 20 + 20)) | sed 's/^/v/' | paste -s -d ' ' | sed 's/$/,/'
      done | sed '$ s/,$//'
      printf 'value labels\n'
      for v in $(seq 1 199); do printf 'v%d {5 = e%d, 4 = d, 3 = c, 2 = b, 1 = a}\n' "$v" "$v"; done
      printf 'v200 {5 = e200, 4 = d, 3 = c, 2 = b, 1 = a, 6 = f}\nbegin data\n'
      yes 5 | head -n 100 | paste -s -d ' '
    } > doc.txt
    { printf 'doc.txt\nout.dat\n'; yes n | head -n 400; } > answers
    "$binary" < answers > .stdout 2> .stderr
    status=$?
    [ "$status" = 0 ] || fail "exit status $status"
    if grep -qF " Too many value labels" .stdout; then fail "a label refused"; fi
    # The data line is line 214: 11 lines of the variable list, the label header, 200
    # label lines and the begin-data line stand before it.
    grep -qxF "kelvanto: 1 case had fewer values than variables (first on line 214); their missing values are blank" .stderr ||
      fail "no line on the case with fewer values"
    {
      for v in $(seq 1 200); do
        printf '%-15s  (%d-%d)\r\n/\r\n' "v$v" $((2 * v - 1)) $((2 * v))
        printf '%-17s\r\n' "1 a" "2 b" "3 c" "4 d" "5 e$v"
        [ "$v" = 200 ] && printf '%-17s\r\n' "6 f"
        printf '/\r\n'
      done
      printf 'begin data\r\n'
      printf '%s' "$(yes ' 5' | head -n 100 | tr -d '\n')$(yes '  ' | head -n 100 | tr -d '\n')"
      printf '\r\n'
    } > expected.dat
    cmp -s expected.dat out.dat || fail "the output differs: $(diff <(od -c expected.dat) <(od -c out.dat) | head -n 8)"
    ;;
  many-cases-10-million)
    # 10,000,000 cases of one variable, 1 to 10000000: the census shows the whole count,
    # and every case is written, the widest in 9 columns.
    { printf 'variables\nn\nbegin data\n'; seq 1 10000000; } > doc.txt
    printf 'doc.txt\nout.dat\n' > answers
    "$binary" < answers > .stdout 2> .stderr
    status=$?
    [ "$status" = 0 ] || fail "exit status $status"
    grep -qxF " there were 10000000 cases and   1 variables." .stdout ||
      fail "no census of 10000000 cases: $(grep -F 'there were' .stdout)"
    { printf 'n                (1-9)\r\nbegin data\r\n'; seq -f '%9.0f' 1 10000000 | sed 's/$/\r/'; } |
      cmp -s - out.dat || fail "the output differs"
    ;;
  data-line-100mb-memory)
    # A data line of 100 MB (a value, 100 MB of letters, a value) is read whole and
    # converts within the peak memory of a 1 kB one.
    printf 'variables\na b\nbegin data\n' > head.txt
    { cat head.txt; printf '42 '; head -c 1000 /dev/zero | tr '\0' x; printf ' 7\n'; } > small.txt
    { cat head.txt; printf '42 '; head -c 100000000 /dev/zero | tr '\0' x; printf ' 7\n'; } > long.txt
    printf 'small.txt\nsmall.dat\n' > small.answers
    printf 'long.txt\nlong.dat\n' > long.answers
    printf 'a                (1-3)\r\nb                (4-5)\r\nbegin data\r\n 42 7\r\n' > expected.dat
    measure_run small.answers
    [ "$status" = 0 ] || fail "the 1 kB line: exit status $status"
    small_kb=$peak
    cmp -s expected.dat small.dat || fail "the 1 kB line: the output differs: $(od -c small.dat | head -n 5)"
    measure_run long.answers
    [ "$status" = 0 ] || fail "the 100 MB line: exit status $status"
    long_kb=$peak
    cmp -s expected.dat long.dat || fail "the 100 MB line: the output differs: $(od -c long.dat | head -n 5)"
    echo "peak memory: $small_kb kB with the 1 kB data line, $long_kb kB with the 100 MB data line"
    # Within 1 MB or 10 %, whichever is more.
    margin=$((small_kb / 10 > 1024 ? small_kb / 10 : 1024))
    [ $((long_kb - small_kb)) -le $margin ] || fail "the 100 MB line took $((long_kb - small_kb)) kB more"
    ;;
  *)
    fail "no such case"
    ;;
esac
if [ $failed != 0 ]; then
  echo "--- standard output (end)"; tail -c 2000 .stdout 2> /dev/null
  echo "--- standard error"; head -c 2000 .stderr 2> /dev/null
fi
exit $failed
