#!/usr/bin/env bash
# Makes the screenshots of the user guide, docs/images/*.png: runs the program with its
# window in a virtual X display (Xvfb), types the answers of a run of the guide's
# example with xdotool, and saves the window at the moments the guide shows.
#   scripts/take_screenshots.sh [PROGRAM]        (default: build/kelvanto)
# KEYS=terminal types into the program's terminal instead of its window.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${1:-$root/build/kelvanto}")
images=$root/docs/images
tools=$root/scripts/screenshot_tools.py
keys_to=${KEYS:-window}
pause=${PAUSE:-0.8}  # seconds for the program to draw after a key

for tool in Xvfb xdotool python3; do
  command -v "$tool" > /dev/null || { echo "$tool is missing: run scripts/install-deps.sh" >&2; exit 1; }
done
[ -x "$program" ] || { echo "no program at $program: build first" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=
runner_pid=
cleanup() {
  [ -n "$runner_pid" ] && kill "$runner_pid" 2> /dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null
  wait 2> /dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A display number nobody uses.
number=90
while [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; do number=$((number + 1)); done
export DISPLAY=:$number
mkdir "$work/fb"
Xvfb "$DISPLAY" -screen 0 1280x1024x24 -fbdir "$work/fb" -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e "$work/fb/Xvfb_screen0" ] && break; sleep 0.1; done
[ -e "$work/fb/Xvfb_screen0" ] || { cat "$work/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }

window=
start_program() {  # folder
  rm -f "$work/pid" "$work/keys"
  mkfifo "$work/keys"
  (cd "$1" && exec python3 "$tools" run "$work/pid" "$work/keys" "$work/terminal.log" -- "$program") &
  runner_pid=$!
  for _ in $(seq 50); do [ -s "$work/pid" ] && break; sleep 0.1; done
  window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$(cat "$work/pid")" | head -n 1) || true
  if [ -z "$window" ]; then
    echo "the program opened no window; what it printed:" >&2
    cat "$work/terminal.log" >&2
    exit 1
  fi
  xdotool windowfocus "$window" 2> /dev/null || true
  sleep "$pause"
}
type_text() {
  if [ "$keys_to" = terminal ]; then printf '%s' "$1" > "$work/keys"; else xdotool type --delay 40 "$1"; fi
}
press_enter() {  # [times]
  for _ in $(seq "${1:-1}"); do
    if [ "$keys_to" = terminal ]; then printf '\r' > "$work/keys"; else xdotool key Return; fi
    sleep "$pause"
  done
}
shoot() {  # name
  sleep "$pause"
  local geometry
  geometry=$(xdotool getwindowgeometry --shell "$window" 2> /dev/null) || {
    echo "the window was gone before $1.png; what the program printed:" >&2
    cat "$work/terminal.log" >&2
    exit 1
  }
  eval "$geometry"
  python3 "$tools" png "$work/fb/Xvfb_screen0" "$X" "$Y" "$WIDTH" "$HEIGHT" "$images/$1.png"
  echo "docs/images/$1.png (${WIDTH} x ${HEIGHT})"
}
finish_program() {
  for _ in $(seq 50); do kill -0 "$runner_pid" 2> /dev/null || break; sleep 0.1; done
  if wait "$runner_pid"; then status=0; else status=$?; fi
  runner_pid=
  [ "$status" = 0 ] || { echo "the program ended with status $status" >&2; exit 1; }
}

mkdir -p "$images"
example=$root/tests/e2e/cases/guide-example/files/households.txt

# The guide's example, from the file dialog to the closing messages.
mkdir "$work/run"
cp "$example" "$work/run/"
start_program "$work/run"
type_text "nosuch.txt"
press_enter
type_text "households.txt"
press_enter
type_text "households.dat"
shoot file-dialog
press_enter 4             # into graphics, then document lines 1 to 3: the names
shoot header-lines
press_enter 6             # lines 4 to 9: gap lines, the label header, sex and region
shoot value-labels
press_enter               # line 10, the end of region's labels; the data follow
shoot conversion-complete
press_enter
finish_program
cmp -s "$work/run/households.dat" "$root/tests/e2e/cases/guide-example/expected/households.dat" ||
  echo "warning: the run's output differs from the guide's" >&2

# The question about variables without data: the same document without the last value
# of every case, so that change has none.
mkdir "$work/no-data"
cp "$root/tests/e2e/cases/guide-no-data/files/households.txt" "$work/no-data/"
start_program "$work/no-data"
type_text "households.txt"
press_enter
type_text "households.dat"
press_enter 11            # into graphics, then the ten header lines
shoot no-data-question
type_text "y"
press_enter 2
finish_program
echo "screenshots made in docs/images"
