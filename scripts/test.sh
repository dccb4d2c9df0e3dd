#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless.
# It builds in the configuration of scripts/test-config.sh, as scripts/run.sh
# does.
set -euo pipefail
cd "$(dirname "$0")/.."
export QT_QPA_PLATFORM=offscreen
source scripts/test-config.sh
scripts/build.sh
[[ -n ${TRADER_DRY_RUN:-} ]] && exit 0
BUILD_DIR=${TRADER_BUILD_DIR:-build}
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "${TRADER_JOBS:-$(nproc)}" --timeout 600 "$@"
