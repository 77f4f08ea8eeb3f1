#!/usr/bin/env bash
# The guide's PSPP examples run as they are written there: the conversion with its
# syntax file, then the syntax of one's own that saves a system file and shows a
# frequency table. PSPP must print the table the guide shows, and read the system file
# back with every value and label of the output file.
#   check_guide_pspp.sh PROGRAM GUIDE EXAMPLES-DIR EXPECTED-OUTPUT
# In the blocks /usr/share/doc/kelvanto/examples stands for EXAMPLES-DIR and `kelvanto`
# is PROGRAM. Without PSPP the test is skipped (77), except under CI=true, where it fails.
set -u
program=$(realpath "$1")
guide=$(realpath "$2")
examples=$(realpath "$3")
expected_output=$(realpath "$4")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../reader_steps.sh"
needs_pspp
. "$here/guide_steps.sh"

for name in "pspp convert" "pspp keep" "pspp frequencies"; do
  [ -n "$(guide_block "$name")" ] || fail "the guide has no block marked $name"
done
[ $failed = 0 ] || exit 1

# Both blocks, one after the other, as typed into one shell.
{ guide_block "pspp convert"; guide_block "pspp keep"; } |
  sed "s#/usr/share/doc/kelvanto/examples#$examples#g" > "$work/commands.sh"
(cd "$work/home" && HOME="$work/home" PATH="$work/bin:$PATH" bash -e "$work/commands.sh") \
  > "$work/stdout" 2> "$work/stderr" < /dev/null
status=$?
[ $status = 0 ] || fail "the guide's PSPP commands ended with status $status: $(head -c 2000 "$work/stderr")"
folder=$work/home/try/pspp
cmp -s "$expected_output" "$folder/households.dat" || fail "households.dat is not the expected output"
guide_block "pspp frequencies" > "$work/frequencies"
python3 -c 'import sys; sys.exit(open(sys.argv[1]).read() not in open(sys.argv[2]).read())' \
    "$work/frequencies" "$work/stdout" ||
  fail "PSPP did not print the guide's frequency table; it printed: $(cat "$work/stdout")"
[ -f "$folder/households.sav" ] || { fail "no households.sav was written"; exit 1; }

# The system file read back in a session of its own.
cat > "$work/back.sps" << SYNTAX
GET FILE='$folder/households.sav'.
SAVE TRANSLATE /OUTFILE='$work/values.csv' /TYPE=CSV /REPLACE /FIELDNAMES.
SAVE TRANSLATE /OUTFILE='$work/labels.csv' /TYPE=CSV /REPLACE /FIELDNAMES /CELLS=LABELS.
SYNTAX
pspp "$work/back.sps" > "$work/pspp.out" 2>&1 || fail "PSPP could not read households.sav: $(cat "$work/pspp.out")"
python3 "$here/compare_system_file.py" "$expected_output" "$work/values.csv" "$work/labels.csv" || failed=1
[ $failed = 0 ] && echo "the guide's PSPP examples ran, and households.sav holds every value and label"
exit $failed
