# Steps shared by the tests that run the real binary and read what it wrote back with a
# package's own reader. Sourced; `here` is the folder of the test that sources it.

# A reader that is not installed skips the test (77), or fails it under CI=true, where
# every reader must be there.
missing_reader() {  # what is missing
  if [ "${CI:-}" = true ]; then
    echo "$1 (scripts/install-deps.sh test installs it)"
    exit 1
  fi
  echo "skipped: $1 (scripts/install-deps.sh test installs it)"
  exit 77
}
needs_pspp() { command -v pspp > /dev/null || missing_reader "pspp is not installed"; }

# The test runs in a scratch folder whose name holds a quote and a blank, which every
# file name written into the files must carry; it starts with a copy of the test's
# doc.txt and is removed at the end.
enter_quoted_folder() {
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  work="$scratch/o'brien's data"
  mkdir "$work" && cp "$here/doc.txt" "$work/" && cd "$work" || exit 1
}

failed=0
fail() {
  echo "$*"
  failed=1
}
answers() {  # lines before the Enters
  printf '%s\n' "$@"
  yes '' | head -n 20
}
