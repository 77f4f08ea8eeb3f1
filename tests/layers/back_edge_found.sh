#!/usr/bin/env bash
# The layer check fails on a tree where the ui layer includes the driver, and names the
# file, the line and the two layers; the same tree without that include passes.
set -u
checker=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/ui" "$tree/driver" "$tree/base"
printf '#pragma once\n' > "$tree/base/limits.h"
printf '#pragma once\n#include "ui/spinner.h"\n' > "$tree/driver/session.h"
printf '#include "base/limits.h"\n#include "driver/session.h"\n' > "$tree/ui/spinner.cpp"
printf '#pragma once\n' > "$tree/ui/spinner.h"
output=$(python3 "$checker" "$tree")
status=$?
if [ "$status" -ne 1 ]; then echo "the check passed a back edge (status $status): $output"; exit 1; fi
if ! grep -qx 'ui/spinner.cpp:2: ui -> driver (driver/session.h)' <<< "$output"; then
  echo "the check did not name the back edge: $output"; exit 1
fi
printf '#include "base/limits.h"\n' > "$tree/ui/spinner.cpp"
if ! output=$(python3 "$checker" "$tree"); then echo "the check failed a tree without back edges: $output"; exit 1; fi
