#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build folder for a set number of seconds each.
#   fuzz/run.sh BUILD SECONDS          starts from the seed corpus and keeps nothing (make test)
#   fuzz/run.sh BUILD SECONDS explore  also keeps what it learns in BUILD/corpus/<target> (make fuzz)
# A target that crashes, leaks or hangs stops with its input saved in BUILD/findings/; the script
# then exits with status 1 after the other targets ran.
set -uo pipefail
build=${1:?fuzz build folder}
seconds=${2:?seconds per target}
mode=${3:-short}
here=$(cd "$(dirname "$0")" && pwd)
findings="$build/findings"
mkdir -p "$findings"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failed=0
count=0
for seeds in "$here"/corpus/*/; do
  name=$(basename "$seeds")
  program="$build/inkpaw_fuzz_$name"
  if [ ! -x "$program" ]; then
    echo "fuzz: $name: no program $program (build it with make build-fuzz)"
    failed=$((failed + 1))
    continue
  fi
  if [ "$mode" = explore ]; then
    work="$build/corpus/$name"
  else
    work="$scratch/$name"
  fi
  mkdir -p "$work"
  log="$scratch/$name.log"
  count=$((count + 1))
  "$program" "$work" "$seeds" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=8192 -print_final_stats=1 -artifact_prefix="$findings/$name-" >"$log" 2>&1
  status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  if [ "$status" -eq 0 ]; then
    echo "fuzz: $name: ${runs:-0} inputs in ${seconds} s, no fault"
  else
    failed=$((failed + 1))
    echo "fuzz: $name: FAULT after ${runs:-?} inputs (status $status); its log:"
    grep -E 'ERROR|SUMMARY|Test unit written| in (ink|inkpaw)::|LLVMFuzzerTestOneInput' "$log" |
      head -n 30
    echo "fuzz: $name: the input is in $findings (replay: $program FILE)"
  fi
done
echo "fuzz: $count targets ran, $failed with a fault"
[ "$failed" -eq 0 ]
