#!/usr/bin/env bash
# End-to-end cases whose documents are made at run time: too large to keep in the
# repository, or changed while the binary waits for an answer.
#   generated_cases.sh BINARY CASE
set -u
binary=$1
case_name=$2
work=$(mktemp -d)
pid=
copy=
runner=()  # what the binary is run through (a user without privileges)
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2> /dev/null
  chmod -R u+rwx "$work" 2> /dev/null  # folders a case made unreadable
  rm -rf "$work"
  [ -n "$copy" ] && rm -rf "$copy"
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

# Starts the binary with its input from a pipe that the case writes to (descriptor 3),
# with the arguments given.
start_piped() {  # argument...
  [ -p .answers ] || mkfifo .answers
  "${runner[@]}" "$binary" "$@" < .answers > .stdout 2> .stderr &
  pid=$!
  exec 3> .answers
}

# Waits until standard output shows text (the binary flushes it before every read).
wait_for_output() {  # text
  for _ in $(seq 1 1200); do  # up to a minute, for a loaded machine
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

# Runs the binary as a user without privileges from here on (the tests may run as root,
# who may read and write everything): a copy of it in a folder that user may read,
# since the build tree may be in root's home.
become_unprivileged() {
  [ "$(id -u)" = 0 ] || return 0
  command -v setpriv > /dev/null || { echo "setpriv is missing: skipped"; exit 77; }
  runner=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
  copy=$(mktemp -d)
  chmod 755 "$copy"
  cp "$binary" "$copy/kelvanto"
  binary=$copy/kelvanto
  chmod 777 .
  "${runner[@]}" "$binary" --version > /dev/null 2>&1 || fail "that user cannot run $binary"
}

# An existing output file with bytes of its own, which a run that does not complete
# must leave as they are.
old_output_bytes() { printf 'old output\r\n\tkept byte for byte\r\n\x00\xff'; }
write_old_output() {  # name
  old_output_bytes > "$1"
}
expect_old_output() {  # name
  cmp -s <(old_output_bytes) "$1" || fail "$(printf %q "$1") lost its old bytes: $(od -c "$1" | head -n 3)"
}

# The folder holds exactly these names (the run's own .stdout, .stderr, .time and
# .answers aside): no temporary file, no output left by a run that did not complete.
expect_left() {  # name...
  local left wanted
  left=$(ls -A | grep -vxE '\.(stdout|stderr|time|answers)' | sort)
  wanted=$(printf '%s\n' "$@" | sort)
  [ "$left" = "$wanted" ] || fail "the folder holds: $(printf '%q ' $left)"
}

# A document of a name line and a data section larger than the document's read buffer,
# with a second variable that no line reaches, so that the run asks about it between
# the census and the data pass.
write_large_document() {
  { printf 'variables\na b\nbegin data\n'; yes 12345 | head -n 100000; } > doc.txt
}

# Runs the binary on doc.txt with the answers file and the arguments given, and sends
# it the signal once its data pass is seen to have begun; leaves the exit status in
# status.
signal_in_data_pass() {  # signal argument...
  local signal=$1
  shift
  set -m  # a background job of a script would ignore SIGINT otherwise
  "$binary" "$@" < answers > .stdout 2> .stderr &
  pid=$!
  set +m
  # The data pass has begun once the temporary file holds more than the dictionary.
  local in_data_pass=0 temporary
  for _ in $(seq 1 2000); do
    for temporary in .out.dat.kelvanto-*; do
      [ -f "$temporary" ] && [ "$(stat -c %s "$temporary" 2> /dev/null || echo 0)" -gt 1000000 ] && in_data_pass=1
    done
    [ $in_data_pass = 1 ] && break
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.01
  done
  [ $in_data_pass = 1 ] || fail "the data pass was never seen"
  kill -s "$signal" "$pid"
  wait "$pid"
  status=$?
  pid=
}

# The cases of --sav and --dta are skipped (77) by a build without them.
needs_stats_files() {
  "$binary" --sav probe.sav --version > /dev/null 2>&1 && return 0
  echo "skipped: this build writes no SPSS or Stata files (ReadStat was not found)"
  exit 77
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
    [ -n "${KELVANTO_SANITIZED:-}" ] || [ $((long_kb - small_kb)) -le 4096 ] ||
      fail "the long data line took $((long_kb - small_kb)) kB more"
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
    # Only the answer the run reads before it ends: a run that ends at once leaves no
    # reader for a further line, and the write would kill the script.
    printf 'n\n' >&3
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
    # the end of the run; the file size limit makes such a write fail (File too large)
    # as a full disk would. The name, typed with escape sequences in it, reaches
    # standard error only as visible text, and the existing file keeps its bytes.
    write_large_document
    name=$'out\e]0;retitled\a\e]52;c;Y2xpcA==\a.dat'
    write_old_output "$name"
    printf 'doc.txt\n%s\ny\n\n\n\n\nn\n\n' "$name" > answers
    (ulimit -f 100 && exec "$binary" < answers > .stdout 2> .stderr)
    status=$?
    expect_fatal "kelvanto: cannot write out^[]0;retitled^G^[]52;c;Y2xpcA==^G.dat: File too large"
    if grep -q $'[\x01-\x08\x0b-\x1f\x7f]' .stderr; then fail "a control character on standard error"; fi
    [ "$(wc -l < .stderr)" = 1 ] || fail "standard error holds more than one line"
    expect_old_output "$name"
    expect_left answers doc.txt "$name"
    ;;
  rel-signal-*)
    # A signal during the data pass: the existing output and syntax file keep their
    # bytes, no temporary file is left, and the program dies of the signal. The document is
    # large enough for the run to last a good fifth of a second after the data pass is seen
    # to have begun, even on all cores.
    signal=${case_name#rel-signal-}
    { printf 'variables\na\nbegin data\n'; yes 12345 | head -n 20000000; } > doc.txt
    write_old_output out.dat
    write_old_output out.sps
    printf 'doc.txt\nout.dat\ny\ny\n' > answers
    ulimit -c 0  # SIGQUIT leaves no core file
    signal_in_data_pass "$signal" --syntax out.sps
    [ "$status" = $((128 + $(kill -l "$signal"))) ] || fail "exit status $status, expected death by SIG$signal"
    if grep -qF "Processing is complete" .stdout; then fail "completion claimed"; fi
    expect_old_output out.dat
    expect_old_output out.sps
    expect_left answers doc.txt out.dat out.sps
    ;;
  rel-out-of-memory)
    # A names line of 10 million names under a memory limit: the run ends with one line
    # that says so (never the runtime's own text), the existing output keeps its bytes
    # and no temporary file is left.
    # A sanitizer's build reserves more address space than the limit at its start.
    printf 'variables\na\nbegin data\n1\n' > small.txt
    printf 'small.txt\nsmall.dat\n' > answers
    if ! (ulimit -v 400000 && exec "$binary" < answers > .stdout 2> .stderr); then
      echo "the binary does not run under a memory limit of 400 MB (a sanitizer's build): skipped"
      exit 77
    fi
    rm small.txt small.dat
    { printf 'variables\n'; seq 1 10000000 | sed 's/^/v/' | paste -s -d ' '; printf 'begin data\n1\n'; } > doc.txt
    write_old_output out.dat
    printf 'doc.txt\nout.dat\ny\n\n\n\n' > answers
    (ulimit -v 400000 && exec "$binary" < answers > .stdout 2> .stderr)
    status=$?
    [ "$status" = 2 ] || fail "exit status $status, expected 2"
    printf 'kelvanto: out of memory while reading line 2 of doc.txt\n' | cmp -s - .stderr ||
      fail "standard error: $(head -c 500 .stderr)"
    expect_old_output out.dat
    expect_left answers doc.txt out.dat
    ;;
  rel-stale-temporary)
    # A run killed by SIGKILL leaves its temporary files; the next run that settles the
    # same names removes them and says so. The temporary files of a live run are never
    # removed, nor anything that only looks like a temporary file.
    write_large_document
    write_old_output out.dat
    write_old_output out.sps
    lookalikes=(.out.dat.kelvanto-Ab12C .out.dat.kelvanto-Ab12Cde .out.dat.kelvanto-Ab_2Cd
                out.dat.kelvanto-Ab12Cd .other.dat.kelvanto-Ab12Cd)
    for name in "${lookalikes[@]}"; do printf 'not a temporary file\n' > "$name"; done
    ln -s doc.txt .out.dat.kelvanto-Link01
    mkdir .out.dat.kelvanto-Fold01
    lookalikes+=(.out.dat.kelvanto-Link01 .out.dat.kelvanto-Fold01)
    # The live run waits at a question with both temporary files made.
    start_piped --syntax out.sps
    printf 'doc.txt\nout.dat\ny\ny\n\n\n\n' >&3
    wait_for_output "Should these variables be ignored?"
    live=()
    for name in .out.dat.kelvanto-* .out.sps.kelvanto-*; do
      case " ${lookalikes[*]} " in *" $name "*) ;; *) live+=("$name") ;; esac
    done
    [ "${#live[@]}" = 2 ] || fail "the live run's temporary files: ${live[*]}"
    # The killed run waits at the same question.
    mkfifo .killed-answers
    "$binary" --syntax out.sps < .killed-answers > .killed-stdout 2> /dev/null &
    killed=$!
    exec 4> .killed-answers
    printf 'doc.txt\nout.dat\ny\ny\n\n\n\n' >&4
    for _ in $(seq 1 1200); do grep -qF "Should these variables be ignored?" .killed-stdout && break; sleep 0.05; done
    kill -KILL $killed
    wait $killed 2> /dev/null
    exec 4>&-
    rm .killed-answers .killed-stdout
    left_by_killed=()
    for name in .out.dat.kelvanto-* .out.sps.kelvanto-*; do
      case " ${lookalikes[*]} ${live[*]} " in *" $name "*) ;; *) left_by_killed+=("$name") ;; esac
    done
    [ "${#left_by_killed[@]}" = 2 ] || fail "the killed run left: ${left_by_killed[*]}"
    # The next run settles both names.
    printf 'doc.txt\nout.dat\ny\ny\n\n\n\nn\n\n' > answers
    "$binary" --syntax out.sps < answers > .next-stdout 2> .next-stderr
    next_status=$?
    [ "$next_status" = 0 ] || fail "the next run: exit status $next_status"
    for name in "${left_by_killed[@]}"; do
      grep -qxF "kelvanto: removed $name, left by a run that did not finish" .next-stderr ||
        fail "the next run did not say it removed $name"
      if [ -e "$name" ]; then fail "$name was not removed"; fi
    done
    [ "$(grep -c 'removed' .next-stderr)" = 2 ] || fail "standard error of the next run: $(cat .next-stderr)"
    for name in "${live[@]}" "${lookalikes[@]}"; do [ -e "$name" ] || [ -L "$name" ] || fail "$name was removed"; done
    rm .next-stdout .next-stderr
    # The live run ends at its input's end, and its temporary files go with it.
    finish_piped
    [ "$status" = 2 ] || fail "the live run: exit status $status"
    rm -r "${lookalikes[@]}"
    expect_left answers doc.txt out.dat out.sps
    ;;
  rel-signal-at-the-end-*)
    # A signal at the final pause: the output and the syntax file are in place and
    # complete, the lines for standard error have been written, and the program dies of
    # the signal.
    signal=${case_name#rel-signal-at-the-end-}
    printf 'variables\na\nbegin data\n1 2\n' > doc.txt
    write_old_output out.dat
    set -m  # a background job of a script would ignore SIGINT otherwise
    start_piped --syntax out.sps
    set +m
    printf 'doc.txt\nout.dat\ny\n\n\n\n' >&3
    wait_for_output "Processing is complete. Press enter to end."
    kill -s "$signal" "$pid"
    finish_piped
    [ "$status" = $((128 + $(kill -l "$signal"))) ] || fail "exit status $status, expected death by SIG$signal"
    printf 'a                (1-2)\r\nbegin data\r\n 1\r\n' | cmp -s - out.dat || fail "out.dat: $(od -c out.dat | head -n 3)"
    grep -qF "DATA LIST" out.sps || fail "out.sps is not the syntax file: $(head -c 300 out.sps)"
    printf 'kelvanto: 1 case had more values than variables (first on line 4); the extra values were not written\n' |
      cmp -s - .stderr || fail "standard error: $(cat .stderr)"
    expect_left doc.txt out.dat out.sps
    ;;
  rel-names-standard-streams)
    # The program's own standard output and standard error, however named, and names
    # that hold a NUL are refused as the output and asked again; the document's name
    # with a NUL is refused too. As the syntax file they end the run before anything is
    # read.
    printf 'variables\na\nbegin data\n1\n' > doc.txt
    {
      printf 'doc.txt\0.dat\ndoc.txt\n'
      printf '%s\n' /dev/stdout /proc/self/fd/1 .stdout /dev/stderr /proc/self/fd/2 .stderr
      printf 'out\0.dat\nout.dat\n'
    } > answers
    "$binary" < answers > .stdout 2> .stderr
    status=$?
    [ "$status" = 0 ] || fail "exit status $status"
    while IFS= read -r line; do
      grep -qxF -- "$line" .stdout || fail "the transcript lacks: $line"
    done << 'EOF'
 Cannot read: doc.txt^@.dat     (the name holds a NUL character)
 Cannot create: /dev/stdout      (the program's standard output)
 Cannot create: /proc/self/fd/1  (the program's standard output)
 Cannot create: .stdout          (the program's standard output)
 Cannot create: /dev/stderr      (the program's standard error)
 Cannot create: /proc/self/fd/2  (the program's standard error)
 Cannot create: .stderr          (the program's standard error)
 Cannot create: out^@.dat         (the name holds a NUL character)
 File will be created: out.dat         
EOF
    if [ -s .stderr ]; then fail "standard error: $(cat .stderr)"; fi
    printf 'a                (1-2)\r\nbegin data\r\n 1\r\n' > expected.dat
    cmp -s expected.dat out.dat || fail "out.dat: $(od -c out.dat | head -n 3)"
    # Standard output a pipe: named through the system's link to it.
    rm out.dat
    printf 'doc.txt\n/dev/stdout\nout.dat\n' > answers
    "$binary" < answers 2> .stderr | cat > .stdout
    grep -qxF " Cannot create: /dev/stdout      (the program's standard output)" .stdout ||
      fail "the pipe was not refused: $(grep -F Cannot .stdout)"
    cmp -s expected.dat out.dat || fail "after the pipe, out.dat: $(od -c out.dat | head -n 3)"
    for name in /dev/stderr .stderr; do
      printf 'doc.txt\nout2.dat\n' > answers
      "$binary" --syntax "$name" < answers > .stdout 2> .stderr
      status=$?
      [ "$status" = 2 ] || fail "--syntax $name: exit status $status"
      grep -qxF "kelvanto: cannot create $name: the program's standard error" .stderr ||
        fail "--syntax $name: standard error: $(cat .stderr)"
    done
    expect_left answers doc.txt expected.dat out.dat
    ;;
  rel-folders-unprivileged)
    # As a user without privileges: a file of another user in a sticky folder cannot be
    # replaced, so its name is refused when it is settled; a folder made read-only during
    # the run keeps the output under the temporary name that the error names, and the
    # next run removes it; a folder removed during the run is said to be gone.
    become_unprivileged
    write_large_document
    chmod 644 doc.txt
    mkdir sticky shut gone
    chmod 1777 sticky
    write_old_output sticky/theirs.dat
    chmod 666 sticky/theirs.dat
    chmod 777 shut gone
    printf 'doc.txt\nsticky/theirs.dat\nsticky/mine.dat\n\n\n\nn\n\n' > answers
    "${runner[@]}" "$binary" < answers > .stdout 2> .stderr
    status=$?
    [ "$status" = 0 ] || fail "the sticky folder: exit status $status"
    grep -qxF " Cannot create: sticky/theirs.dat (Operation not permitted)" .stdout ||
      fail "the sticky folder's file was not refused: $(grep -F -e Cannot -e present .stdout)"
    if grep -qF 'The present contents' .stdout; then fail "the overwrite question came"; fi
    expect_old_output sticky/theirs.dat
    [ -s sticky/mine.dat ] || fail "no output in the sticky folder"
    # Made read-only during the run.
    start_piped
    printf 'doc.txt\nshut/out.dat\n\n\n\n' >&3
    wait_for_output "Should these variables be ignored?"
    chmod 555 shut
    printf 'n\n\n' >&3
    finish_piped
    expect_fatal "kelvanto: cannot write shut/out.dat: shut/.out.dat.kelvanto-"
    kept=$(sed -n "s|^kelvanto: cannot write shut/out.dat: \(shut/[^,]*\), which holds this run's output, cannot be renamed to it (Permission denied); the next run that writes shut/out.dat removes it\$|\1|p" .stderr)
    if [ -z "$kept" ]; then
      fail "standard error: $(cat .stderr)"
    elif [ ! -f "$kept" ]; then
      fail "$kept, named by the error, is not there"
    fi
    chmod 777 shut
    printf 'doc.txt\nshut/out.dat\n\n\n\nn\n\n' > answers
    "${runner[@]}" "$binary" < answers > .stdout 2> .stderr
    status=$?
    [ "$status" = 0 ] || fail "the run after the read-only folder: exit status $status"
    grep -qxF "kelvanto: removed $kept, left by a run that did not finish" .stderr || fail "standard error: $(cat .stderr)"
    [ "$(ls -A shut)" = out.dat ] || fail "shut holds: $(ls -A shut)"
    # Removed during the run, with an existing output in it.
    write_old_output gone/out.dat
    chmod 666 gone/out.dat
    start_piped
    printf 'doc.txt\ngone/out.dat\ny\n\n\n\n' >&3
    wait_for_output "Should these variables be ignored?"
    rm -r gone
    printf 'n\n\n' >&3
    finish_piped
    expect_fatal "kelvanto: cannot write gone/out.dat: its folder gone was removed during the run"
    [ "$(wc -l < .stderr)" = 1 ] || fail "standard error: $(cat .stderr)"
    expect_left answers doc.txt sticky shut
    ;;
  rel-transcript-full)
    # Standard output that cannot be written: the run ends at its first question with
    # one line on standard error, and the output named by then is not touched.
    printf 'variables\na\nbegin data\n1\n' > doc.txt
    write_old_output out.dat
    printf 'doc.txt\nout.dat\ny\n\n\n\n' > answers
    "$binary" < answers > /dev/full 2> .stderr
    status=$?
    [ "$status" = 2 ] || fail "exit status $status, expected 2"
    printf 'kelvanto: cannot write the transcript to standard output: No space left on device\n' > expected.stderr
    cmp -s expected.stderr .stderr || fail "standard error: $(cat .stderr)"
    rm expected.stderr
    expect_old_output out.dat
    expect_left answers doc.txt out.dat
    ;;
  rel-completed-keeps-mode)
    # A completed run replaces an existing file and keeps its permission bits; a new
    # file gets 0666 less the umask. No temporary file is left either way.
    printf 'variables\na\nbegin data\n1\n' > doc.txt
    printf 'a                (1-2)\r\nbegin data\r\n 1\r\n' > expected.dat
    write_old_output out.dat
    chmod 640 out.dat
    printf 'doc.txt\nout.dat\ny\n' > answers
    (umask 077 && exec "$binary" < answers > .stdout 2> .stderr)
    status=$?
    [ "$status" = 0 ] || fail "replacing: exit status $status"
    cmp -s expected.dat out.dat || fail "the replaced file: $(od -c out.dat | head -n 3)"
    [ "$(stat -c %a out.dat)" = 640 ] || fail "the replaced file has mode $(stat -c %a out.dat), not 640"
    # The setuid, setgid and sticky bits are not the new file's.
    write_old_output special.dat
    chmod 7755 special.dat
    printf 'doc.txt\nspecial.dat\ny\n' > answers
    "$binary" < answers > .stdout 2> .stderr
    status=$?
    [ "$status" = 0 ] || fail "replacing a setuid file: exit status $status"
    cmp -s expected.dat special.dat || fail "the replaced setuid file: $(od -c special.dat | head -n 3)"
    [ "$(stat -c %a special.dat)" = 755 ] || fail "the replaced setuid file has mode $(stat -c %a special.dat), not 755"
    for mask in 022 027; do
      printf 'doc.txt\nnew%s.dat\n' $mask > answers
      (umask $mask && exec "$binary" < answers > .stdout 2> .stderr)
      status=$?
      [ "$status" = 0 ] || fail "new file, umask $mask: exit status $status"
      cmp -s expected.dat new$mask.dat || fail "the new file, umask $mask, differs"
    done
    [ "$(stat -c %a new022.dat)" = 644 ] || fail "new file under umask 022: mode $(stat -c %a new022.dat)"
    [ "$(stat -c %a new027.dat)" = 640 ] || fail "new file under umask 027: mode $(stat -c %a new027.dat)"
    # A symbolic link as output name: the link stays, the file it points to is replaced.
    mkdir real
    write_old_output real/linked.dat
    ln -s real/linked.dat link.dat
    printf 'doc.txt\nlink.dat\ny\n' > answers
    "$binary" < answers > .stdout 2> .stderr
    status=$?
    [ "$status" = 0 ] || fail "through a link: exit status $status"
    [ -L link.dat ] || fail "the link was replaced"
    cmp -s expected.dat real/linked.dat || fail "the linked file was not replaced"
    [ "$(ls -A real)" = linked.dat ] || fail "the linked file's folder holds: $(ls -A real)"
    expect_left answers doc.txt expected.dat out.dat special.dat new022.dat new027.dat real link.dat
    ;;
  rel-names-refused)
    # Names that cannot be used are reported with the reason and asked again, for the
    # document, the output and the fallback names; a FIFO is never opened (the run would
    # wait on it), and a directory is never offered the overwrite question.
    printf 'variables\na\nbegin data\n1\n' > doc.txt
    mkdir adir
    mkfifo fifo
    ln -s loop loop
    ln -s nowhere dangling
    write_old_output old.dat
    {
      printf '%s\n' adir fifo loop /dev/null dangling nosuch.txt doc.txt
      printf '%s\n' adir fifo loop /dev/null nodir/out.dat doc.txt/out.dat old.dat n
      printf '\n\n\n'  # the three header lines
      printf '%s\n' adir '  ' out.dat ''
    } > answers
    timeout 10 "$binary" -- fifo loop < answers > .stdout 2> .stderr
    status=$?
    [ "$status" = 0 ] || fail "exit status $status"
    while IFS= read -r line; do
      grep -qxF -- "$line" .stdout || fail "the transcript lacks: $line"
    done << 'EOF'
 Cannot read: adir             (Is a directory)
 Cannot read: fifo             (not a regular file)
 Cannot read: loop             (Too many levels of symbolic links)
 Cannot read: /dev/null        (not a regular file)
 Cannot read: dangling         (No such file or directory)
 File not found: nosuch.txt      
 Cannot create: adir             (Is a directory)
 Cannot create: fifo             (not a regular file)
 Cannot create: loop             (Too many levels of symbolic links)
 Cannot create: /dev/null        (not a regular file)
 Cannot create: nodir/out.dat    (No such file or directory)
 Cannot create: doc.txt/out.dat  (Not a directory)
 The present contents of old.dat          will be lost.
Cannot create: fifo             (not a regular file)
Cannot create: loop             (Too many levels of symbolic links)
File name missing or blank - please enter file name
Cannot create: adir             (Is a directory)
 Processing is complete. Press enter to end.
EOF
    [ "$(grep -c 'The present contents' .stdout)" = 1 ] || fail "the overwrite question came for another name"
    printf 'a                (1-2)\r\nbegin data\r\n 1\r\n' > expected.dat
    cmp -s expected.dat out.dat || fail "out.dat differs: $(od -c out.dat | head -n 3)"
    rm expected.dat
    expect_old_output old.dat
    [ -z "$(ls -A adir)" ] || fail "something was written into adir"
    expect_left answers doc.txt adir fifo loop dangling old.dat out.dat
    ;;
  rel-names-refused-unprivileged)
    # Permissions, as a user without privileges (the tests may run as root, who may read
    # and write everything): an unreadable document, a folder that cannot be searched,
    # a folder that cannot be written and a file that may not be written.
    become_unprivileged
    printf 'variables\na\nbegin data\n1\n' > doc.txt
    printf 'variables\n' > secret.txt
    chmod 000 secret.txt
    mkdir closed locked
    printf 'variables\n' > closed/doc.txt
    write_old_output readonly.dat
    chmod 444 readonly.dat
    chmod 000 closed
    chmod 555 locked
    printf '%s\n' secret.txt closed/doc.txt doc.txt locked/out.dat closed/out.dat readonly.dat out.dat > answers
    "${runner[@]}" "$binary" < answers > .stdout 2> .stderr
    status=$?
    [ "$status" = 0 ] || fail "exit status $status"
    while IFS= read -r line; do
      grep -qxF -- "$line" .stdout || fail "the transcript lacks: $line"
    done << 'EOF'
 Cannot read: secret.txt       (Permission denied)
 Cannot read: closed/doc.txt   (Permission denied)
 Cannot create: locked/out.dat   (Permission denied)
 Cannot create: closed/out.dat   (Permission denied)
 Cannot create: readonly.dat     (Permission denied)
 File will be created: out.dat         
EOF
    if grep -qF 'The present contents' .stdout; then fail "the overwrite question came"; fi
    chmod 755 closed
    expect_old_output readonly.dat
    [ -z "$(ls -A locked)" ] || fail "something was written into locked"
    expect_left answers doc.txt secret.txt closed locked readonly.dat out.dat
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
    # converts within the peak memory of a 300 kB one: both are longer than a block
    # (256 kB at most) and read in pieces, whose memory does not grow with the line.
    printf 'variables\na b\nbegin data\n' > head.txt
    { cat head.txt; printf '42 '; head -c 300000 /dev/zero | tr '\0' x; printf ' 7\n'; } > small.txt
    { cat head.txt; printf '42 '; head -c 100000000 /dev/zero | tr '\0' x; printf ' 7\n'; } > long.txt
    printf 'small.txt\nsmall.dat\n' > small.answers
    printf 'long.txt\nlong.dat\n' > long.answers
    printf 'a                (1-3)\r\nb                (4-5)\r\nbegin data\r\n 42 7\r\n' > expected.dat
    measure_run small.answers
    [ "$status" = 0 ] || fail "the 300 kB line: exit status $status"
    small_kb=$peak
    cmp -s expected.dat small.dat || fail "the 300 kB line: the output differs: $(od -c small.dat | head -n 5)"
    measure_run long.answers
    [ "$status" = 0 ] || fail "the 100 MB line: exit status $status"
    long_kb=$peak
    cmp -s expected.dat long.dat || fail "the 100 MB line: the output differs: $(od -c long.dat | head -n 5)"
    echo "peak memory: $small_kb kB with the 300 kB data line, $long_kb kB with the 100 MB data line"
    # Within 1 MB or 10 %, whichever is more.
    margin=$((small_kb / 10 > 1024 ? small_kb / 10 : 1024))
    [ -n "${KELVANTO_SANITIZED:-}" ] || [ $((long_kb - small_kb)) -le $margin ] ||
      fail "the 100 MB line took $((long_kb - small_kb)) kB more"
    ;;
  stats-signal-*)
    # A signal during the data pass with both files asked for: the existing SPSS file
    # keeps its bytes, no Stata file appears, and no temporary file is left.
    needs_stats_files
    signal=${case_name#stats-signal-}
    { printf 'variables\na\nbegin data\n'; yes 12345 | head -n 20000000; } > doc.txt
    write_old_output out.sav
    printf 'doc.txt\nout.dat\ny\n' > answers
    signal_in_data_pass "$signal" --sav out.sav --dta out.dta
    [ "$status" = $((128 + $(kill -l "$signal"))) ] || fail "exit status $status, expected death by SIG$signal"
    expect_old_output out.sav
    expect_left answers doc.txt out.sav
    ;;
  stats-document-changed)
    # The document cut short between the census and the data pass: the run ends with
    # the fatal error, and neither file takes its name.
    needs_stats_files
    write_large_document
    write_old_output out.dta
    start_piped --dta out.dta --sav out.sav
    printf 'doc.txt\nout.dat\ny\n\n\n\n' >&3
    wait_for_output "Should these variables be ignored?"
    truncate -s 1000 doc.txt
    printf 'n\n' >&3
    finish_piped
    expect_fatal "kelvanto: the input document changed while it was read"
    expect_old_output out.dta
    expect_left doc.txt out.dta
    ;;
  stats-write-fails-in-sav)
    # The SPSS file, 16 bytes a case, passes the file size limit in the middle of its
    # cases while the output, 6 bytes a case, stays within it: the write error ends the
    # run, and the existing file keeps its bytes.
    needs_stats_files
    { printf 'variables\na b\nbegin data\n'; yes '1 2' | head -n 100000; } > doc.txt
    write_old_output out.sav
    printf 'doc.txt\nout.dat\ny\n\n\n\n\n\n' > answers
    (ulimit -f 1000 && exec "$binary" --sav out.sav < answers > .stdout 2> .stderr)
    status=$?
    expect_fatal "kelvanto: cannot write out.sav: File too large"
    [ "$(wc -l < .stderr)" = 1 ] || fail "standard error holds more than one line"
    expect_old_output out.sav
    expect_left answers doc.txt out.sav
    ;;
  million-variables-memory)
    # 1,000,000 variables on one name line, each with a value on the data line, take at
    # most 128 bytes each beyond the peak memory of a document of one variable.
    printf 'variables\na\nbegin data\n1\n' > small.txt
    { printf 'variables\n'; seq 1 1000000 | sed 's/^/v/' | paste -sd ' ';
      printf 'begin data\n'; yes 1 | head -n 1000000 | paste -sd ' '; } > many.txt
    printf 'small.txt\nsmall.dat\n' > small.answers
    printf 'many.txt\nmany.dat\n' > many.answers
    measure_run small.answers
    [ "$status" = 0 ] || fail "one variable: exit status $status"
    small_kb=$peak
    measure_run many.answers
    [ "$status" = 0 ] || fail "1000000 variables: exit status $status"
    many_kb=$peak
    grep -qF " there were       1 cases and1000000 variables." .stdout || fail "no census of 1000000 variables"
    [ "$(head -n 1 many.dat)" = "$(printf 'v1               (1-2)\r')" ] || fail "another first field"
    [ "$(sed -n 1000000p many.dat)" = "$(printf 'v1000000         (1999999-2000000)\r')" ] ||
      fail "another last field: $(sed -n 1000000p many.dat | od -c | head -n 2)"
    [ "$(tail -n 1 many.dat)" = "$(yes ' 1' | head -n 1000000 | tr -d '\n')"$'\r' ] || fail "another data line"
    echo "peak memory: $small_kb kB with one variable, $many_kb kB with 1000000"
    [ -n "${KELVANTO_SANITIZED:-}" ] || [ $((many_kb - small_kb)) -le 125000 ] ||
      fail "1000000 variables took $((many_kb - small_kb)) kB more"
    ;;
  wide-value-memory)
    # A whole number of 10 or 50 million digits, which widens its field to one column
    # more for every line, is written in the memory of a short one: the output lines
    # are written in pieces and the value is copied from the document as it is read.
    printf 'variables\na\nbegin data\n1\n' > small.txt
    printf 'small.txt\nsmall.dat\n' > small.answers
    measure_run small.answers
    [ "$status" = 0 ] || fail "the short value: exit status $status"
    small_kb=$peak
    for digits in 10000000 50000000; do
      { printf 'variables\na\nbegin data\n'; head -c "$digits" /dev/zero | tr '\0' 7; printf '\n1\n'; } > wide.txt
      rm -f wide.dat
      printf 'wide.txt\nwide.dat\n' > wide.answers
      measure_run wide.answers
      [ "$status" = 0 ] || fail "$digits digits: exit status $status"
      { printf 'a                (1-%s)\r\nbegin data\r\n ' $((digits + 1)); head -c "$digits" /dev/zero | tr '\0' 7;
        printf '\r\n'; printf "%$((digits + 1))s\r\n" 1; } | cmp -s - wide.dat || fail "$digits digits: the output differs"
      echo "peak memory: $small_kb kB with a short value, $peak kB with $digits digits"
      [ -n "${KELVANTO_SANITIZED:-}" ] || [ $((peak - small_kb)) -le 4096 ] ||
        fail "the value of $digits digits took $((peak - small_kb)) kB more"
    done
    ;;
  gap-line-100mb-memory)
    # A gap line of 100 MB (letters, commas, a begin-data keyword after its start) is
    # looked at for its start only: it converts within the peak memory of a short one.
    for size in 1000 100000000; do
      { printf 'variables\na\nGap '; head -c "$size" /dev/zero | tr '\0' 'x'; printf ' begin data,\nbegin data\n42\n'; } > "gap-$size.txt"
      printf 'gap-%s.txt\ngap-%s.dat\n' "$size" "$size" > "gap-$size.answers"
      measure_run "gap-$size.answers"
      [ "$status" = 0 ] || fail "the gap line of $size bytes: exit status $status"
      eval "peak_$size=\$peak"
      printf 'a                (1-3)\r\nbegin data\r\n 42\r\n' | cmp -s - "gap-$size.dat" ||
        fail "the gap line of $size bytes: the output differs: $(od -c "gap-$size.dat" | head -n 5)"
      grep -qF " Line #  3:" .stdout || fail "no notice of the gap line"
    done
    grep -qF "Gap xxxxxxxxx" .stdout || fail "the gap line's start not shown"
    echo "peak memory: $peak_1000 kB with a gap line of 1 kB, $peak_100000000 kB with one of 100 MB"
    [ -n "${KELVANTO_SANITIZED:-}" ] || [ $((peak_100000000 - peak_1000)) -le 4096 ] ||
      fail "the 100 MB gap line took $((peak_100000000 - peak_1000)) kB more"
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
