#!/usr/bin/env bash
# Runs an end-to-end case through run_case.sh and fails it when it takes longer than
# the seconds in the case's file "seconds": a run that must end at once, not by the
# runner's time-out.
set -u
binary=$1
case_dir=$2
limit=$(cat "$case_dir/seconds")
start=$(date +%s%N)
bash "$(dirname "$0")/run_case.sh" "$binary" "$case_dir"
status=$?
elapsed_ms=$((($(date +%s%N) - start) / 1000000))
if [ "$elapsed_ms" -gt $((limit * 1000)) ]; then
  echo "the case took $elapsed_ms ms, more than $limit s"
  exit 1
fi
exit $status
