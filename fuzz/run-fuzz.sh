#!/usr/bin/env bash
# Runs every fuzz target for a bounded time and prints a summary line per target.
#   run-fuzz.sh BUILD_DIR SECONDS [TARGET...]
# Target <name> is BUILD_DIR/fuzz/fuzz_<name>; it starts from the committed seeds in
# fuzz/corpus/<name> and from what earlier runs learnt (BUILD_DIR/corpus/<name>, where new inputs
# go, so the committed seeds stay as they are). A crash or a failed check leaves its input in
# BUILD_DIR/findings/<name>/ and makes the script fail once every target has run.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:?build directory}
seconds=${2:?seconds per target}
shift 2
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

# The sanitizer run's leak suppressions (system libraries only) hold here too.
export LSAN_OPTIONS="suppressions=$PWD/tests/reliability/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

summary="$build/fuzz-summary.txt"
: >"$summary"
failed=0
for name in "${targets[@]}"; do
  binary="$build/fuzz/fuzz_$name"
  learnt="$build/corpus/$name"
  findings="$build/findings/$name"
  log="$build/fuzz-$name.log"
  mkdir -p "$learnt" "$findings"
  echo "fuzz: $name for ${seconds}s"
  "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$learnt" "fuzz/corpus/$name" >"$log" 2>&1
  status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  seeds=$(find "fuzz/corpus/$name" -type f | wc -l)
  units=$(find "$learnt" -type f | wc -l)
  if [ $status -eq 0 ]; then
    result="no finding"
  else
    result="FINDING (exit $status), see $log and $findings"
    failed=1
  fi
  line="$name: ${seconds}s, ${runs:-?} runs, $seeds seeds, $units inputs learnt: $result"
  echo "$line" | tee -a "$summary"
done
exit $failed
