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
    # The header line holds 100 MB of blanks after its name, the data line 100 MB of
    # letters after its value and no line end. A header line is held without its
    # trailing blanks and a data line is scanned piece by piece, so the run needs no
    # more memory than for a short document.
    printf 'variables\na\nbegin data\n42 x\n' > small.txt
    { printf 'variables\na'; head -c 100000000 /dev/zero | tr '\0' ' ';
      printf '\nbegin data\n42 '; head -c 100000000 /dev/zero | tr '\0' x; } > long.txt
    printf 'small.txt\nsmall.dat\n' > small.answers
    printf 'long.txt\nlong.dat\n' > long.answers
    measure_run small.answers
    [ "$status" = 0 ] || fail "the short document: exit status $status"
    small_kb=$peak
    measure_run long.answers
    [ "$status" = 0 ] || fail "the long lines: exit status $status"
    long_kb=$peak
    printf 'a                (1-3)\r\nbegin data\r\n 42\r\n' > expected.dat
    cmp -s expected.dat long.dat || fail "the output differs: $(od -c long.dat | head -n 5)"
    echo "peak memory: $small_kb kB for the short document, $long_kb kB with the 100 MB lines"
    [ $((long_kb - small_kb)) -le 4096 ] || fail "the long lines took $((long_kb - small_kb)) kB more"
    ;;
  rel-many-header-lines)
    # 10,000 name lines, each continuing the list; every name is stored. Every Enter is
    # answered with y, which the pauses ignore and the question about variables without
    # data takes as "drop them".
    { printf 'variables\n'; seq 1 9999 | sed 's/^/v/; s/$/,/'; printf 'v10000\nbegin data\n1\n'; } > doc.txt
    { printf 'doc.txt\nout.dat\n'; yes y | head -n 10100; } > answers
    "$binary" < answers > .stdout 2> .stderr
    status=$?
    [ "$status" = 0 ] || fail "exit status $status"
    grep -qF " Line #999:" .stdout || fail "no notice of line 999"
    grep -qF " Line #10002:" .stdout || fail "no notice of line 10002"
    grep -qF "10000 variables." .stdout || fail "not every name was stored"
    if grep -qF "***" .stdout; then fail "a number shown as asterisks"; fi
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
    # every line.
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
    # label on the last label line: 1001 labels, every one stored. Every answer is n:
    # the pauses ignore it and the question about the variables no data line reaches
    # keeps them, with blank fields.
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
    if grep -qF "Too many value labels" .stdout; then fail "a notice of a label limit"; fi
    grep -qxF "kelvanto: 1 case had fewer values than variables (first on line 214); their missing values are blank" .stderr ||
      fail "no note of the short line"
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
  *)
    fail "no such case"
    ;;
esac
if [ $failed != 0 ]; then
  echo "--- standard output (end)"; tail -c 2000 .stdout 2> /dev/null
  echo "--- standard error"; head -c 2000 .stderr 2> /dev/null
fi
exit $failed
