#!/usr/bin/env bash
# Runs one end-to-end case: the binary in a scratch folder holding the case's files,
# with the case's answers piped to it. The case folder holds
#   answers          the console lines, piped as standard input
#   args             optional: command-line arguments, one per line
#   files/           the files the run starts with (the documents)
#   expected/        files the run must leave, compared byte for byte
#   status           optional: the exit status (0 when absent)
#   stdout_has       optional: lines that must each appear in standard output
#   stdout_lacks     optional: lines that must not appear in standard output
#   stdout_lines     optional: lines that must appear in standard output one after
#                    another, each as a whole line (leading blanks included)
#   stderr_has       optional: lines that must each appear in standard error
#   stderr_lacks     optional: lines that must not appear in standard error
#   leaves           optional: names of further files the run leaves, one per line
#                    (their contents are not compared)
# The folder must hold nothing else afterwards than the files the run started with, the
# expected files and those named in leaves: no temporary file, no output that a failed
# run should not leave.
set -u
binary=$1
case_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

[ -d "$case_dir/files" ] && cp -R "$case_dir/files/." "$work/"
args=()
if [ -f "$case_dir/args" ]; then
  mapfile -t args < "$case_dir/args"
fi
(cd "$work" && timeout 30 "$binary" "${args[@]}" < "$case_dir/answers" > "$work/.stdout" 2> "$work/.stderr")
status=$?
failed=0

expected_status=0
[ -f "$case_dir/status" ] && expected_status=$(cat "$case_dir/status")
if [ "$status" != "$expected_status" ]; then
  echo "exit status $status, expected $expected_status"
  failed=1
fi
if [ -d "$case_dir/expected" ]; then
  for expected in "$case_dir"/expected/*; do
    name=$(basename "$expected")
    if ! cmp -s "$expected" "$work/$name"; then
      echo "file $name differs from the expected file:"
      diff <(od -c "$expected") <(od -c "$work/$name" 2>/dev/null) | head -n 20
      failed=1
    fi
  done
fi
for left in "$work"/* "$work"/.[!.]*; do
  [ -e "$left" ] || [ -L "$left" ] || continue
  name=$(basename "$left")
  case $name in .stdout | .stderr) continue ;; esac
  if [ ! -e "$case_dir/files/$name" ] && [ ! -e "$case_dir/expected/$name" ] &&
    ! { [ -f "$case_dir/leaves" ] && grep -qxF -- "$name" "$case_dir/leaves"; }; then
    echo "the run left a file it should not: $name"
    failed=1
  fi
done
check_lines() {  # file-of-lines stream-file should-appear
  while IFS= read -r line || [ -n "$line" ]; do
    if grep -qF -- "$line" "$2"; then found=1; else found=0; fi
    if [ "$3" = yes ] && [ $found = 0 ]; then echo "missing from $(basename "$2"): $line"; failed=1; fi
    if [ "$3" = no ] && [ $found = 1 ]; then echo "unexpected in $(basename "$2"): $line"; failed=1; fi
  done < "$1"
}
[ -f "$case_dir/stdout_has" ] && check_lines "$case_dir/stdout_has" "$work/.stdout" yes
[ -f "$case_dir/stdout_lacks" ] && check_lines "$case_dir/stdout_lacks" "$work/.stdout" no
[ -f "$case_dir/stderr_has" ] && check_lines "$case_dir/stderr_has" "$work/.stderr" yes
[ -f "$case_dir/stderr_lacks" ] && check_lines "$case_dir/stderr_lacks" "$work/.stderr" no
if [ -f "$case_dir/stdout_lines" ]; then
  # The block must stand in the output as consecutive whole lines.
  if ! awk 'NR == FNR { want[n++] = $0; next }
            { seen[m++] = $0 }
            END {
              for (i = 0; i + n <= m; i++) {
                # Compared as texts: " 230" and "230" are different lines.
                for (j = 0; j < n && (seen[i + j] "") == (want[j] ""); j++) {}
                if (j == n) exit 0
              }
              exit 1
            }' "$case_dir/stdout_lines" "$work/.stdout"; then
    echo "standard output lacks these lines one after another:"
    cat "$case_dir/stdout_lines"
    failed=1
  fi
fi
if [ $failed != 0 ]; then
  echo "--- standard output"; head -c 4000 "$work/.stdout"
  echo "--- standard error"; head -c 2000 "$work/.stderr"
fi
exit $failed
