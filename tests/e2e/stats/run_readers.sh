#!/usr/bin/env bash
# The SPSS and Stata files of --sav and --dta (with --missing=-9,-8), read back by the
# packages' own readers: PSPP reads the SPSS file (GET FILE) and the syntax file, and
# Debian's pandas reads the Stata file; every value, format, label and missing value must
# be what the document gives (check_sav.py, check_dta.py parse it on their own). Without
# a reader the test is skipped (77), except under CI=true, where it fails.
#   run_readers.sh BINARY
set -u
binary=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3  # Debian's, with python3-pandas
. "$here/../../reader_steps.sh"
needs_pspp
"$python" -c 'import pandas' 2> /dev/null || missing_reader "python3-pandas is not installed"
if ! "$binary" --sav probe.sav --version > /dev/null 2>&1; then
  [ "${CI:-}" = true ] && { echo "this build writes no SPSS or Stata files"; exit 1; }
  echo "skipped: this build writes no SPSS or Stata files (ReadStat was not found)"
  exit 77
fi
enter_quoted_folder

answers doc.txt doc.dat |
  timeout 30 "$binary" --sav doc.sav --syntax doc.sps --dta doc.dta --missing=-9,-8 > .stdout 2> .stderr
status=$?
[ $status = 0 ] || fail "kelvanto exit status $status: $(cat .stderr)"
# The files are asked about in the order of the command line, right after the output.
grep -qzF "$(printf ' SPSS file will be created: doc.sav\n Syntax file will be created: doc.sps\n Stata file will be created: doc.dta')" .stdout ||
  fail "the files were not announced in order: $(grep 'will be created' .stdout)"
for note in \
  "kelvanto: the SPSS file renames 2 variables (first variable 2 (1st), named v1st): PSPP does not take their names; each keeps its own name as its variable label there" \
  "kelvanto: the Stata file renames 4 variables (first variable 2 (1st), named v1st): Stata does not take their names; each keeps its own name as its variable label there"; do
  grep -qxF "$note" .stderr || fail "standard error lacks: $note"
done
left=$(ls -A | grep -vxE '\.(stdout|stderr)' | sort | tr '\n' ' ')
[ "$left" = "doc.dat doc.dta doc.sav doc.sps doc.txt " ] || fail "the folder holds: $left"

# The SPSS file, and the syntax file reading the output: the same dictionary and cases.
for source in "GET FILE='doc.sav'." "INSERT FILE='doc.sps'."; do
  formats=
  [ "${source#INSERT}" != "$source" ] && formats=--input-formats
  rm -f dictionary.csv values.csv labels.csv
  cat > check.sps << SYNTAX
$source
DISPLAY DICTIONARY.
SAVE TRANSLATE /OUTFILE='values.csv' /TYPE=CSV /REPLACE /FIELDNAMES /MISSING=IGNORE.
SAVE TRANSLATE /OUTFILE='labels.csv' /TYPE=CSV /REPLACE /FIELDNAMES /MISSING=IGNORE /CELLS=LABELS.
SYNTAX
  pspp -O format=csv -o dictionary.csv check.sps > .pspp 2>&1 || fail "$source: pspp failed: $(cat .pspp)"
  if [ -f values.csv ] && [ -f labels.csv ] && [ -f dictionary.csv ]; then
    echo "$source"
    "$python" "$here/check_sav.py" doc.txt dictionary.csv values.csv labels.csv $formats || failed=1
  else
    fail "$source: pspp wrote no cases: $(cat .pspp)"
  fi
done
echo "SYSFILE INFO FILE='doc.sav'." > info.sps
pspp info.sps > .pspp 2>&1
grep -qF "kelvanto: doc.txt, " .pspp || fail "the SPSS file's label is not the document's: $(grep -i label .pspp)"

"$python" "$here/check_dta.py" doc.txt doc.dta || failed=1

# Command lines that name the files wrongly are refused with the usage line, before
# anything is asked.
while IFS='|' read -r arguments line; do
  # shellcheck disable=SC2086  # the arguments are split at blanks
  "$binary" $arguments < /dev/null > .stdout 2> .stderr
  status=$?
  [ $status = 2 ] || fail "$arguments: exit status $status, expected 2"
  grep -qF "kelvanto: $line; Usage: kelvanto [" .stderr || fail "$arguments: standard error: $(cat .stderr)"
  [ -s .stdout ] && fail "$arguments: something was asked: $(head -n 3 .stdout)"
done << 'REFUSED'
--sav a.sav --dta=a.sav|--sav and --dta name the same file a.sav
--dta b.dta --syntax b.dta|--dta and --syntax name the same file b.dta
--sav a.sav --sav=b.sav|--sav given twice
--dta|--dta needs a file name
--sav=|--sav needs a file name
--dta c.dta --missing -9 --missing -8|--missing given twice
REFUSED

# A second run keeps every file when the SPSS file's question is not answered yes.
mkdir kept && cp doc.dat doc.sav doc.sps doc.dta kept/
answers doc.txt doc.dat y n | timeout 30 "$binary" --sav doc.sav --syntax doc.sps --dta doc.dta > .stdout 2> .stderr
status=$?
[ $status = 1 ] || fail "second run: exit status $status, expected 1"
for name in doc.dat doc.sav doc.sps doc.dta; do
  cmp -s "$name" "kept/$name" || fail "second run: $name changed"
done
exit $failed
