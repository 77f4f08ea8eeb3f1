#!/usr/bin/env bash
# Installs the Debian packages one part of the work needs, or says which are missing.
#   install-deps.sh GROUP...   groups: build window test fuzz package bench font web-build web all
# A group written with a trailing ? (window?) is wanted but not needed: the work goes on
# without it. As root the script installs what is missing with apt-get and prints one
# line that names it; otherwise it prints one line that says what to install, and exits
# 1 when a package of a needed group is missing. With nothing missing it prints nothing.
set -eu
declare -A group_packages=(
  [build]="cmake ninja-build g++ make pkg-config libreadstat-dev"
  [window]="libsdl2-dev"
  # time: the memory cases measure the program's peak resident size with /usr/bin/time.
  [test]="googletest libgtest-dev libgmock-dev libpng-dev libx11-dev xvfb xdotool xauth python3 groff-base clang-format pspp python3-pandas time"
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

is_missing() {  # package
  local package=$1
  [ -n "${provided_commands[$package]+set}" ] && command -v "${provided_commands[$package]}" > /dev/null && return 1
  ! dpkg-query -W -f='${Status}' "$package" 2> /dev/null | grep -q "install ok installed"
}

groups=("$@")
[ ${#groups[@]} -eq 0 ] && groups=(build)
names=()      # the groups as given, for the line printed
missing=()    # every missing package
needed=()     # the missing packages of the groups that are needed
for group in "${groups[@]}"; do
  optional=
  case $group in *\?) optional=yes group=${group%\?} ;; esac
  names+=("$group")
  if [ "$group" = all ]; then
    members=("${!group_packages[@]}")
  else
    [ -n "${group_packages[$group]+set}" ] || { echo "install-deps.sh: no group '$group'" >&2; exit 2; }
    members=("$group")
  fi
  for member in "${members[@]}"; do
    for package in ${group_packages[$member]}; do
      is_missing "$package" || continue
      [[ " ${missing[*]} " == *" $package "* ]] || missing+=("$package")
      [ -n "$optional" ] || [[ " ${needed[*]} " == *" $package "* ]] || needed+=("$package")
    done
  done
done
[ ${#missing[@]} -eq 0 ] && exit 0
what=$(IFS=,; echo "${names[*]}" | sed 's/,/, /g')
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing for $what: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  log=$(mktemp)
  trap 'rm -f "$log"' EXIT
  # apt-get may be busy (another install holds its lock): a few tries before giving up.
  for try in 1 2 3 4 5; do
    if apt-get update -qq > "$log" 2>&1 &&
      apt-get install -y -qq --no-install-recommends "${missing[@]}" >> "$log" 2>&1; then
      exit 0
    fi
    grep -q 'Could not get lock' "$log" || break
    sleep $((try * 10))
  done
  cat "$log" >&2
  echo "install-deps.sh: apt-get could not install: ${missing[*]}" >&2
  exit 1
fi
if [ ${#needed[@]} -eq 0 ]; then
  echo "Missing for $what: install them with: sudo apt-get install ${missing[*]} (the rest goes on without them)" >&2
  exit 0
fi
echo "Missing for $what: install them with: sudo apt-get install ${missing[*]}" >&2
exit 1
