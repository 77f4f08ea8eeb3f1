#!/usr/bin/env bash
# Runs every fuzzer of a fuzzing build for SECONDS each, all at once: first over its
# regression inputs (fuzz/regressions/NAME/), then fuzzing from its seed corpus
# (fuzz/corpus/NAME/). Findings are left in BUILD/artifacts/.
set -u
seconds=${1:-60}
build=${2:-build-fuzz}
top=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$build/artifacts"
pids=()
names=()
for fuzzer in "$build"/fuzz/*_fuzzer; do
  name=$(basename "$fuzzer" _fuzzer)
  (
    set -e
    if [ -d "$top/fuzz/regressions/$name" ] && [ -n "$(ls -A "$top/fuzz/regressions/$name")" ]; then
      "$fuzzer" "$top/fuzz/regressions/$name"/* > "$build/artifacts/$name.regressions.log" 2>&1
    fi
    work="$build/corpus/$name"
    mkdir -p "$work"
    seeds=()
    [ -d "$top/fuzz/corpus/$name" ] && seeds=("$top/fuzz/corpus/$name")
    "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
      -artifact_prefix="$build/artifacts/$name-" -print_final_stats=1 \
      "$work" "${seeds[@]}" > "$build/artifacts/$name.log" 2>&1
  ) &
  pids+=($!)
  names+=("$name")
done
failed=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/artifacts/${names[$i]}.log" | grep -o '[0-9]*$')
    echo "fuzzer ${names[$i]}: ${runs:-?} runs, no finding"
  else
    echo "fuzzer ${names[$i]}: FAILED (see $build/artifacts/${names[$i]}.log)"
    tail -n 30 "$build/artifacts/${names[$i]}.log"
    failed=1
  fi
done
exit $failed
