#!/usr/bin/env bash
# The syntax file the guide shows is the one the program writes for the guide's example,
# with the example's folder and the day of the run put in.
#   check_guide_syntax.sh BINARY GUIDE DOCUMENT
set -u
binary=$(realpath "$1")
guide=$(realpath "$2")
document=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
cp "$document" households.txt
printf 'households.txt\nhouseholds.dat\n' | "$binary" --syntax households.sps > /dev/null 2>&1 ||
  { echo "the conversion failed"; exit 1; }
# The guide's block: the fenced block right after its marker line.
awk '/^<!-- syntax: households.sps -->$/ { marked = 1; next }
     marked && /^```/ { if (inside) exit; inside = 1; next }
     inside { print }' "$guide" > shown.sps
[ -s shown.sps ] || { echo "the guide shows no block marked households.sps"; exit 1; }
tr -d '\r' < households.sps |
  sed -e "s|'$work/|'/home/you/try/pspp/|" -e "s|kelvanto on [0-9-]*:|kelvanto on 2026-12-22:|" > written.sps
diff -u shown.sps written.sps && exit 0
echo "the guide's households.sps differs from what the program writes (- guide, + program)"
exit 1
