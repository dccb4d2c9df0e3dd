#!/usr/bin/env bash
# Installs what is missing, builds, starts the demo dealer on loopback (once it
# exists in the build) and opens the terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
BUILD_DIR=${TRADER_BUILD_DIR:-build}
BIN="$PWD/$BUILD_DIR/bin"
if [[ -x "$BIN/trader-dealer" ]]; then
  "$BIN/trader-dealer" &
  DEALER_PID=$!
  trap 'kill $DEALER_PID 2>/dev/null || true' EXIT
fi
"$BIN/trader" "$@"
