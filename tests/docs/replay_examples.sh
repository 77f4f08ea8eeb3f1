#!/usr/bin/env bash
# Runs the unattended examples of the user guide and of the manual page exactly as they
# are written there, twice in a row in one home folder, with a given program and
# examples folder: the source tree's, or those of the package taken apart.
#   replay_examples.sh PROGRAM EXAMPLES-DIR GUIDE MANPAGE CASES-DIR
# GUIDE and MANPAGE may be gzip-compressed, as installed. The commands are the guide's
# block marked <!-- example: households run --> and every example block of the manual
# page but the interactive one (a bare `kelvanto`, which waits at the terminal). In
# them /usr/share/doc/kelvanto/examples stands for EXAMPLES-DIR, and `kelvanto` is
# PROGRAM, first on PATH. The outputs must be the expected files of the guide-example
# and example-survey cases in CASES-DIR, standard error of the guide's run the line the
# guide shows, and the folder must hold nothing else than the documented files.
set -u
program=$(realpath "$1")
examples=$(realpath "$2")
guide=$3
manpage=$4
cases=$5
installed_examples=/usr/share/doc/kelvanto/examples
. "$(dirname "$0")/guide_steps.sh"

# The guide's run and its standard error block.
guide_run=$(guide_block "households run")
guide_stderr=$(guide_block "households stderr")
[ -n "$guide_run" ] || fail "the guide has no block marked households run"
[ -n "$guide_stderr" ] || fail "the guide has no block marked households stderr"

# The manual page's example blocks, the groff escapes taken back to what the page shows:
# one file per block.
text_of "$manpage" | sed -n '/^\.SH EXAMPLES/,/^\.SH /p' | awk -v dir="$work" '
  /^\.EX/ { n++; inside = 1; next }
  /^\.EE/ { inside = 0; next }
  inside {
    gsub(/\\-/, "-"); gsub(/\\\(aq/, "\047"); gsub(/\\e/, "\\")
    print > (dir "/man-" n ".sh")
  }'
man_blocks=()
for block in "$work"/man-*.sh; do
  [ -f "$block" ] || continue
  [ "$(cat "$block")" = kelvanto ] && continue
  man_blocks+=("$block")
done
[ ${#man_blocks[@]} -ge 2 ] || fail "the manual page shows ${#man_blocks[@]} unattended examples, expected at least 2"

# Runs one block of commands in the home folder; status 0 expected.
run_block() {  # name commands-file pass
  if grep 'cp ' "$2" | grep -v -q "$installed_examples"; then
    fail "$1 copies from somewhere else than $installed_examples"
  fi
  sed "s#$installed_examples#$examples#g" "$2" > "$work/commands.sh"
  (cd "$work/home" && HOME="$work/home" PATH="$work/bin:$PATH" bash -e "$work/commands.sh") \
    > "$work/stdout" 2> "$work/stderr" < /dev/null
  local status=$?
  if [ $status != 0 ]; then
    fail "$1, run $3: exit status $status"
    sed 's/^/  | /' "$work/commands.sh"
    echo "--- standard error"; head -c 2000 "$work/stderr"
    echo "--- standard output (end)"; tail -c 2000 "$work/stdout"
  fi
}

printf '%s\n' "$guide_run" > "$work/guide-run.sh"
try=$work/home/try
for pass in 1 2; do
  run_block "the guide's households run" "$work/guide-run.sh" $pass
  cmp -s "$cases/guide-example/expected/households.dat" "$try/households.dat" ||
    fail "run $pass of the guide's example: households.dat is not the expected file"
  [ "$(cat "$work/stderr")" = "$guide_stderr" ] ||
    fail "run $pass of the guide's example: standard error is '$(cat "$work/stderr")', the guide shows '$guide_stderr'"
  # The manual page's examples go on from one another (the later ones in the folder the
  # first one made), as typed one after the other into one shell. Each must end with
  # status 0: its last line too, which bash -e lets pass when it is an && list.
  for block in "${man_blocks[@]}"; do
    cat "$block"
    printf 'status=$?; [ $status = 0 ] || { echo "%s ended with $status" >&2; exit $status; }\n' \
      "$(basename "$block" .sh)"
  done > "$work/man-run.sh"
  run_block "the manual page's examples" "$work/man-run.sh" $pass
  cmp -s "$cases/guide-example/expected/households.dat" "$try/households.dat" ||
    fail "run $pass of the manual page's examples: households.dat is not the expected file"
  cmp -s "$cases/example-survey/expected/survey.dat" "$try/survey.dat" ||
    fail "run $pass of the manual page's examples: survey.dat is not the expected file"
  left=$(cd "$try" && ls -A | tr '\n' ' ')
  [ "$left" = "households.answers households.dat households.sps households.txt survey.dat survey.txt " ] ||
    fail "run $pass left in the folder: $left"
done
[ $failed = 0 ] && echo "the guide's example and ${#man_blocks[@]} examples of the manual page ran twice"
exit $failed
