#!/usr/bin/env bash
# The syntax file written by --syntax, run by PSPP: every value it reads back from the
# output, and every label, must be the document's. The folder's name holds a quote and a
# blank, which the file name in the syntax must carry.
#   run_pspp.sh BINARY
set -u
binary=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../reader_steps.sh"
needs_pspp
enter_quoted_folder

answers doc.txt doc.dat | timeout 30 "$binary" --syntax doc.sps > .stdout 2> .stderr
status=$?
[ $status = 0 ] || fail "kelvanto exit status $status: $(cat .stderr)"
grep -qF "Syntax file will be created: doc.sps" .stdout || fail "the syntax file was not announced"
left=$(ls -A | grep -vxE '\.(stdout|stderr)' | sort | tr '\n' ' ')
[ "$left" = "doc.dat doc.sps doc.txt " ] || fail "the folder holds: $left"

# Blanks are read as missing even when the session reads them as 0.
cat > check.sps << 'SYNTAX'
SET BLANKS=0.
INSERT FILE='doc.sps'.
SAVE TRANSLATE /OUTFILE='values.csv' /TYPE=CSV /REPLACE /FIELDNAMES.
SAVE TRANSLATE /OUTFILE='labels.csv' /TYPE=CSV /REPLACE /FIELDNAMES /CELLS=LABELS.
SHOW BLANKS.
SYNTAX
pspp check.sps > .pspp 2>&1 || fail "pspp failed: $(cat .pspp)"
grep -qF "BLANKS is 0" .pspp || fail "the syntax did not give the session its setting back: $(grep BLANKS .pspp)"
if [ -f values.csv ] && [ -f labels.csv ]; then
  python3 "$here/compare.py" doc.txt values.csv labels.csv || failed=1
else
  fail "pspp wrote no values: $(cat .pspp)"
fi

# A second run keeps the syntax file when the question is not answered yes.
cp doc.sps kept.sps && cp doc.dat kept.dat
answers doc.txt doc.dat y n | timeout 30 "$binary" --syntax doc.sps > .stdout 2> .stderr
status=$?
[ $status = 1 ] || fail "second run: exit status $status, expected 1"
cmp -s doc.sps kept.sps || fail "second run: the syntax file changed"
cmp -s doc.dat kept.dat || fail "second run: the output changed"
exit $failed
