#!/usr/bin/env bash
# The build of the program alone, as `make run` configures it on a machine that has
# only what building needs: with GoogleTest, libpng and Xlib out of sight the configure
# step succeeds, says that the tests are left out, and defines no test; asked for the
# tests (KELVANTO_TESTS=ON) it fails and names what is missing.
#   configure_without_test_packages.sh SOURCE-DIR
set -u
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}
hidden=(-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON -DCMAKE_DISABLE_FIND_PACKAGE_X11=ON)

if ! cmake -S "$source_dir" -B "$work/auto" -G Ninja "${hidden[@]}" > "$work/auto.log" 2>&1; then
  cat "$work/auto.log"
  fail "the configure step failed without the test packages"
else
  grep -q 'Tests left out: GoogleTest .*libpng .*Xlib .*not found' "$work/auto.log" ||
    fail "no line says that the tests are left out: $(grep -- '-- ' "$work/auto.log" | tail -n 3)"
  grep -q 'tests OFF' "$work/auto.log" || fail "the summary does not say tests OFF"
  ninja -C "$work/auto" -t targets all > "$work/targets" 2>&1 || fail "ninja cannot list the targets"
  grep -q '^kelvanto:' "$work/targets" || fail "the program is not a target"
  if grep -qE '^(kelvanto_tests|kelvanto_window_tests|src/libkelvanto_testing\.a):' "$work/targets"; then
    fail "a test target is defined: $(grep -E '_tests:|testing' "$work/targets" | head -n 3)"
  fi
  [ ! -e "$work/auto/CTestTestfile.cmake" ] || fail "tests are defined (CTestTestfile.cmake)"
fi

if cmake -S "$source_dir" -B "$work/on" -G Ninja -DKELVANTO_TESTS=ON "${hidden[@]}" > "$work/on.log" 2>&1; then
  fail "KELVANTO_TESTS=ON configured without GoogleTest"
else
  grep -q 'GTest' "$work/on.log" || fail "the failure does not name GoogleTest: $(tail -n 5 "$work/on.log")"
fi
[ "$failed" = 0 ] && echo "the program configures without the test packages"
exit "$failed"
