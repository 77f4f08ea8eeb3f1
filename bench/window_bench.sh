#!/usr/bin/env bash
# The window during the passes against the piped run: runs the window benchmark
# (built with -DKELVANTO_BENCHMARKS=ON and the window frontend) on a virtual X display.
# Usage: window_bench.sh [BUILD]
set -euo pipefail
build=${1:-build}
bench="$build/bench/micro/kelvanto_window_bench"
if [ ! -x "$bench" ]; then
  echo "window benchmark: not built (configure $build with -DKELVANTO_BENCHMARKS=ON and SDL2 installed)"
  exit 0
fi
if ! command -v Xvfb > /dev/null; then
  echo "window benchmark: Xvfb is not installed (install xvfb)"
  exit 0
fi
# Xvfb picks a free display and writes its number to the descriptor given.
exec {numbers}<> <(:)
Xvfb -displayfd "$numbers" -screen 0 1280x1024x24 -nolisten tcp > /dev/null 2>&1 &
server=$!
trap 'kill "$server" 2> /dev/null || true' EXIT
read -r -t 10 display <&"$numbers"
DISPLAY=":$display" "$bench"
