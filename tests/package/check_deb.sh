#!/usr/bin/env bash
# Builds the .deb from a configured and built tree, takes it apart in a scratch folder
# and checks what a user would get: the files in their places, the dependencies, a
# program that runs and a manual page that renders cleanly. With the window built
# (NEEDS-SDL 1) the window module lies at MODULE-FROM-PROGRAM from the program's folder,
# and it alone needs SDL.
#   check_deb.sh BUILD-DIR VERSION NEEDS-SDL(0|1) [MODULE-FROM-PROGRAM]
set -u
build=$(cd "$1" && pwd)
version=$2
needs_sdl=$3
module_from_program=${4:-}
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
for path in ./usr/bin/kelvanto ./usr/share/man/man1/kelvanto.1.gz ./usr/share/doc/kelvanto/guide.md \
  ./usr/share/doc/kelvanto/examples/survey.txt ./usr/share/doc/kelvanto/examples/households.txt \
  ./usr/share/doc/kelvanto/examples/households.answers; do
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
[ "$answer" = "kelvanto $version" ] || fail "kelvanto --version printed '$answer'"
"$program" --help | grep -q 'kelvanto(1)' || fail "--help does not point to kelvanto(1)"

zcat "$scratch/root/usr/share/man/man1/kelvanto.1.gz" | groff -ww -man -Tutf8 > "$scratch/page.txt" 2> "$scratch/groff.err"
[ -s "$scratch/groff.err" ] && { cat "$scratch/groff.err"; fail "the installed manual page renders with warnings"; }
sed 's/.\x08//g' "$scratch/page.txt" | grep -q '^EXIT STATUS' || fail "the installed manual page did not render"

[ $failed = 0 ] && rm -rf "$scratch" && echo "package checked"
exit $failed
