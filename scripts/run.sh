#!/usr/bin/env bash
# Installs what is missing, builds, starts the demo dealer on loopback (its
# data in build/dealer-data), shows a demo account at the first start and
# opens the terminal. The dealer stops when the terminal exits. It builds only
# the terminal and the dealer, in the configuration the test command uses, so
# either command after the other finds those objects built.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/test-config.sh
TRADER_TARGETS="trader trader-dealer" scripts/build.sh
[[ -n ${TRADER_DRY_RUN:-} ]] && exit 0
BUILD_DIR=${TRADER_BUILD_DIR:-build}
BIN="$PWD/$BUILD_DIR/bin"
DATA="$PWD/$BUILD_DIR/dealer-data"

# The terminal trusts the dealer's certificate and encrypts with its key.
"$BIN/trader-dealer" --data "$DATA" --publish-client-files "$BIN"

# A demo account at the first start: its password is shown here once and
# kept nowhere in clear.
if [[ ! -f "$DATA/dealer.db" ]]; then
  echo "Demo account (shown once; trader-probe and the terminal log in with it):"
  "$BIN/trader-dealer" --data "$DATA" --create-account | sed 's/^/  /'
fi

LOG="$DATA/dealer.out"
"$BIN/trader-dealer" --data "$DATA" >"$LOG" 2>&1 &
DEALER_PID=$!
trap 'kill $DEALER_PID 2>/dev/null || true; wait $DEALER_PID 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
  grep -qx ready "$LOG" 2>/dev/null && break
  if ! kill -0 "$DEALER_PID" 2>/dev/null; then
    echo "The demo dealer did not start:" >&2
    cat "$LOG" >&2
    exit 1
  fi
  sleep 0.1
done
grep -qx ready "$LOG" || { echo "The demo dealer is not ready after 10 s; see $LOG" >&2; exit 1; }
echo "Demo dealer ready: $(cat "$DATA/ports.json")"
"$BIN/trader" "$@"
