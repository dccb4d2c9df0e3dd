#!/usr/bin/env bash
# The README's two commands configure the build folder alike, so whichever
# runs second finds every object it needs already built.
set -euo pipefail
root=$1
clean_env=(env -u TRADER_DEBUG_INFO -u TRADER_UNITY_BUILD -u TRADER_BENCH -u TRADER_TEST_EACH_CASE
  -u TRADER_TARGETS -u TRADER_BUILD_DIR TRADER_DRY_RUN=1)
for jobs in "" 2; do
  test_out=$("${clean_env[@]}" ${jobs:+TRADER_JOBS=$jobs} "$root/scripts/test.sh")
  run_out=$("${clean_env[@]}" ${jobs:+TRADER_JOBS=$jobs} "$root/scripts/run.sh")
  test_configure=$(grep '^configure:' <<<"$test_out")
  run_configure=$(grep '^configure:' <<<"$run_out")
  if [[ "$test_configure" != "$run_configure" ]]; then
    echo "scripts/test.sh and scripts/run.sh configure differently:"
    echo "  test: $test_configure"
    echo "  run:  $run_configure"
    exit 1
  fi
  grep -q -- '--target trader trader-dealer$' <<<"$(grep '^build:' <<<"$run_out")" || {
    echo "scripts/run.sh builds more than the terminal and the dealer: $run_out"
    exit 1
  }
done
echo "one configuration: $test_configure"
