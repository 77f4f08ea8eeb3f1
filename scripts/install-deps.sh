#!/usr/bin/env bash
# Installs the Debian packages one part of the work needs, or says which are missing.
#   install-deps.sh GROUP...   groups: build window test fuzz package bench font web-build web all
# As root it installs what is missing with apt-get; otherwise it prints one line that
# says what to install, and exits 1 when something is missing.
set -eu
declare -A group_packages=(
  [build]="cmake ninja-build g++ make pkg-config libreadstat-dev"
  [window]="libsdl2-dev"
  [test]="googletest libgtest-dev libgmock-dev libpng-dev libx11-dev xvfb xdotool xauth python3 groff-base clang-format pspp python3-pandas"
  [fuzz]="clang libclang-rt-14-dev"
  [package]="dpkg-dev file lintian"
  [bench]="libbenchmark-dev gawk mawk python3"
  [font]="console-setup-linux python3"
  # The web page: web-build builds it (the WebAssembly compiler, and the converter of
  # the guide the page holds); web adds the browser, Node.js and npm that test and
  # measure it (npm fetches the DevTools client pinned in tests/web/package-lock.json).
  [web-build]="emscripten cmark-gfm"
  [web]="emscripten cmark-gfm chromium nodejs npm"
)
# Packages whose command may come from another package that provides it (a Node.js
# package that brings its own npm): the command on the PATH is enough.
declare -A provided_commands=([npm]=npm)
groups=("$@")
[ ${#groups[@]} -eq 0 ] && groups=(build)
packages=()
for group in "${groups[@]}"; do
  if [ "$group" = all ]; then
    for name in "${!group_packages[@]}"; do packages+=(${group_packages[$name]}); done
    continue
  fi
  [ -n "${group_packages[$group]+set}" ] || { echo "install-deps.sh: no group '$group'" >&2; exit 2; }
  packages+=(${group_packages[$group]})
done
missing=()
for package in $(printf '%s\n' "${packages[@]}" | sort -u); do
  [ -n "${provided_commands[$package]+set}" ] && command -v "${provided_commands[$package]}" > /dev/null && continue
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Missing for ${groups[*]}: install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
