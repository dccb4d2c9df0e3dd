#!/usr/bin/env bash
# Installs what is missing and builds everything into build/ (or $TRADER_BUILD_DIR).
#   TRADER_DEBUG_INFO   full (default), lines or none
#   TRADER_UNITY_BUILD  OFF (default) or ON: sources compiled in batches
#   TRADER_JOBS         parallel jobs (default: every core)
#   TRADER_BENCH        ON (default) or OFF: the benchmark programs
#   TRADER_TEST_EACH_CASE  ON (default): one CTest test per case; OFF: per
#                       shard of each test program
#   TRADER_TARGETS      targets to build (default: all)
#   TRADER_DRY_RUN      set: print the configure and build commands, run nothing
# Further arguments go to cmake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
# One compiler cache for every clone on this machine, wherever it lies: paths
# under the clone are hashed relative to it and the working directory is not
# hashed. The cache stays in ccache's own folder, outside the clone.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
BUILD_DIR=${TRADER_BUILD_DIR:-build}
configure=(cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE:-RelWithDebInfo}
  -DTRADER_DEBUG_INFO=${TRADER_DEBUG_INFO:-full} -DTRADER_UNITY_BUILD=${TRADER_UNITY_BUILD:-OFF}
  -DTRADER_BENCH=${TRADER_BENCH:-ON} -DTRADER_TEST_EACH_CASE=${TRADER_TEST_EACH_CASE:-ON} "$@")
build=(cmake --build "$BUILD_DIR" -j "${TRADER_JOBS:-$(nproc)}")
if [[ -n ${TRADER_TARGETS:-} ]]; then
  read -ra targets <<<"$TRADER_TARGETS"
  build+=(--target "${targets[@]}")
fi
if [[ -n ${TRADER_DRY_RUN:-} ]]; then
  echo "configure: ${configure[*]}"
  echo "build: ${build[*]}"
  exit 0
fi
scripts/install-deps.sh
"${configure[@]}" >/dev/null
"${build[@]}"
