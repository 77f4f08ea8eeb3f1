# Steps shared by the tests that run the guide's examples as they are written there.
# Sourced once `program` and `guide` are set.

# A scratch folder, $work, with a home of its own (home/) and PROGRAM as `kelvanto` in
# bin/, to be put first on PATH; it is removed at the end.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/home"
ln -s "$program" "$work/bin/kelvanto"
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# A file's text, gzip-compressed (as installed) or not.
text_of() { case $1 in *.gz) zcat "$1" ;; *) cat "$1" ;; esac; }

# The guide's fenced block right after the line <!-- example: NAME -->.
guide_block() {  # name
  text_of "$guide" | awk -v marker="<!-- example: $1 -->" '
    $0 == marker { found = 1; next }
    found == 1 && /^```/ { found = 2; next }
    found == 2 && /^```/ { exit }
    found == 2 { print }'
}
