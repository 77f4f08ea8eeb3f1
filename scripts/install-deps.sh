#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with. As root it calls
# apt-get; otherwise it prints the line to run.
set -eu
packages=(cmake ninja-build g++ make pkg-config googletest libgtest-dev libgmock-dev
  libbenchmark-dev libpng-dev libsdl2-dev libx11-dev clang libclang-rt-14-dev dpkg-dev file
  xvfb xdotool xauth python3 gawk groff-base console-setup-linux)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Missing packages. Install them with:"
  echo "  sudo apt-get install ${missing[*]}"
  exit 1
fi
