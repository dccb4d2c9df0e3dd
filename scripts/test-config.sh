# Sourced by scripts/test.sh and scripts/run.sh: the one configuration both
# build in, so running them in either order compiles each object once.
# Line tables only and sources compiled in batches: the cheapest build that
# still gives a backtrace; a developer who wants full debug information sets
# TRADER_DEBUG_INFO=full (see scripts/build.sh).
export TRADER_DEBUG_INFO=${TRADER_DEBUG_INFO:-lines}
export TRADER_UNITY_BUILD=${TRADER_UNITY_BUILD:-ON}
# The benchmark programs are a fifth of a cold build and no test runs them:
# configured on a machine with cores to spare, which keeps them compiling,
# left out on a small one (scripts/build.sh alone always builds them).
if [[ -z ${TRADER_BENCH:-} ]]; then
  if (($(nproc) >= 4)); then TRADER_BENCH=ON; else TRADER_BENCH=OFF; fi
fi
export TRADER_BENCH
# Each test program runs in a few shards rather than once per case: a test
# process's start-up was most of the suite's time.
export TRADER_TEST_EACH_CASE=${TRADER_TEST_EACH_CASE:-OFF}
