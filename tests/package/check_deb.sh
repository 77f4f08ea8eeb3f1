#!/usr/bin/env bash
# Builds the .deb from a configured and built tree, takes it apart in a scratch folder
# and checks what a user would get: the files in their places, the dependencies, the
# licences and the changelog, a program that runs, a manual page that renders cleanly,
# and the examples of the guide and the manual page run twice from the package's own
# files. lintian, where installed, must report neither an error nor a warning.
# The package is taken apart with dpkg -x rather than installed: a test may run as any
# user, beside other tests, and must not change what the machine has installed.
# With the window built (NEEDS-SDL 1) the window module lies at MODULE-FROM-PROGRAM from
# the program's folder, and it alone needs SDL.
#   check_deb.sh BUILD-DIR SOURCE-DIR PROGRAM-VERSION PACKAGE-VERSION NEEDS-SDL(0|1) [MODULE-FROM-PROGRAM]
set -u
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
program_version=$3
version=$4
needs_sdl=$5
module_from_program=${6:-}
scratch=$build/package-check
rm -rf "$scratch"
mkdir -p "$scratch/out" "$scratch/root"
failed=0
fail() { echo "FAIL: $*"; failed=1; }

if ! (cd "$build" && cpack -G DEB -B "$scratch/out") > "$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"
  echo "FAIL: cpack did not build the package"
  exit 1
fi
debs=("$scratch"/out/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "FAIL: expected one .deb in $scratch/out, found: ${debs[*]}"
  exit 1
fi
deb=${debs[0]}
echo "package: $(basename "$deb")"

dpkg-deb -c "$deb" | awk '{print $NF}' > "$scratch/contents"
doc=./usr/share/doc/kelvanto
for path in ./usr/bin/kelvanto ./usr/share/man/man1/kelvanto.1.gz $doc/guide.md.gz $doc/copyright \
  $doc/changelog.Debian.gz $doc/examples/survey.txt $doc/examples/survey.answers \
  $doc/examples/households.txt $doc/examples/households.answers ./usr/share/lintian/overrides/kelvanto; do
  grep -qxF -- "$path" "$scratch/contents" || fail "the package lacks $path"
done
# Nothing outside /usr: no build paths, no files of the test tree.
if grep -v -e '^\./$' -e '^\./usr/' "$scratch/contents"; then fail "files outside /usr (above)"; fi

[ "$(dpkg-deb -f "$deb" Package)" = kelvanto ] || fail "package name is not kelvanto"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version is not $version"
depends=$(dpkg-deb -f "$deb" Depends)
echo "depends: $depends"
depends_on() { tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//' | grep -qxF -- "$1"; }
for package in libc6 libstdc++6; do
  depends_on "$package" || fail "Depends lacks $package"
done
dpkg -x "$deb" "$scratch/root"
program=$scratch/root/usr/bin/kelvanto
# The program loads SDL only with the window module, when a window opens.
if readelf -d "$program" | grep -q 'NEEDED.*libSDL2'; then fail "the program itself needs SDL"; fi
if LD_DEBUG=libs "$program" --version 2>&1 >/dev/null | grep 'calling init:.*\(libSDL2\|libX11\)'; then
  fail "kelvanto --version loads the libraries above"
fi
if [ "$needs_sdl" = 1 ]; then
  depends_on libsdl2-2.0-0 || fail "Depends lacks libsdl2-2.0-0"
  module=$scratch/root/usr/bin/$module_from_program/kelvanto-window.so
  if [ ! -f "$module" ]; then
    fail "the window module is not at $module_from_program/kelvanto-window.so from the program"
  else
    readelf -d "$module" | grep -q 'NEEDED.*libSDL2-2\.0\.so\.0' || fail "the window module does not need SDL2"
    if ldd "$module" | grep -q 'not found'; then ldd "$module"; fail "the window module misses a shared library"; fi
  fi
elif grep -q 'kelvanto-window' "$scratch/contents"; then
  fail "a window module without the window built"
fi

if ldd "$program" | grep -q 'not found'; then ldd "$program"; fail "the program misses a shared library"; fi
answer=$("$program" --version)
[ "$answer" = "kelvanto $program_version" ] || fail "kelvanto --version printed '$answer'"
"$program" --help | grep -q 'kelvanto(1)' || fail "--help does not point to kelvanto(1)"

zcat "$scratch/root/usr/share/man/man1/kelvanto.1.gz" | groff -ww -man -Tutf8 > "$scratch/page.txt" 2> "$scratch/groff.err"
[ -s "$scratch/groff.err" ] && { cat "$scratch/groff.err"; fail "the installed manual page renders with warnings"; }
sed 's/.\x08//g' "$scratch/page.txt" | grep -q '^EXIT STATUS' || fail "the installed manual page did not render"

root_doc=$scratch/root/usr/share/doc/kelvanto
"$program" --help | grep -qF /usr/share/doc/kelvanto/guide.md.gz || fail "--help does not name the installed guide"
for name in guide.md changelog.Debian; do
  gzip -t "$root_doc/$name.gz" || fail "$name.gz is not a gzip file"
done
# The changelog's newest entry is this version; the copyright file is machine-readable
# and carries the very licence texts of the source tree, the program's and the font's.
zcat "$root_doc/changelog.Debian.gz" | head -n 1 | grep -q "^kelvanto ($version) " ||
  fail "the changelog's first entry is not for $version"
copyright=$root_doc/copyright
head -n 1 "$copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' ||
  fail "copyright does not begin with the Format line of a machine-readable copyright file"
grep -qx 'Files: src/emulation/console_font_data.cpp' "$copyright" || fail "copyright does not name the font's file"
licence_text() {  # copyright-file licence-name: the text of the stand-alone licence paragraph
  awk -v name="License: $2" '$0 == name && previous == "" { inside = 1; next }
    { previous = $0 }
    inside && !/^ / { exit }
    inside { sub(/^ /, ""); if ($0 == ".") $0 = ""; print }' "$1"
}
diff <(licence_text "$copyright" Expat) <(sed -n '/^Permission is hereby granted/,/^SOFTWARE\.$/p' "$source/LICENSE") > /dev/null ||
  fail "copyright's Expat text is not that of LICENSE"
diff <(licence_text "$copyright" OFL-1.1) <(sed -n '/^SIL OPEN FONT LICENSE/,$p' "$source/src/emulation/console_font_OFL.txt") > /dev/null ||
  fail "copyright's OFL-1.1 text is not that of src/emulation/console_font_OFL.txt"
if command -v man > /dev/null; then
  MANWIDTH=80 man -l "$scratch/root/usr/share/man/man1/kelvanto.1.gz" 2> "$scratch/man.err" | grep -q 'EXIT STATUS' ||
    { cat "$scratch/man.err"; fail "man -l does not show the installed manual page"; }
fi

# The examples of the installed guide and manual page, from the installed folder.
bash "$source/tests/docs/replay_examples.sh" "$program" "$root_doc/examples" "$root_doc/guide.md.gz" \
  "$scratch/root/usr/share/man/man1/kelvanto.1.gz" "$source/tests/e2e/cases" || fail "the installed examples"

if command -v lintian > /dev/null; then
  lintian --fail-on error,warning --display-info "$deb" 2>&1 | grep -v 'running with root privileges' ||
    true
  lintian --fail-on error,warning "$deb" > /dev/null 2>&1 || fail "lintian reports an error or a warning (above)"
else
  echo "lintian is not installed (scripts/install-deps.sh package): the package was not checked by it"
fi

[ $failed = 0 ] && rm -rf "$scratch" && echo "package checked"
exit $failed
