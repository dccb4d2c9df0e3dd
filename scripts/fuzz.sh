#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each for a
# bounded time (FUZZ_SECONDS, default 60). Every sanitizer report, undefined
# behaviour included, ends the target with a failure. New crashing inputs are left in
# build-fuzz/crashes/<target>/: copy them into the target's corpus folder under
# tests/ (the CORPUS of its trader_add_fuzzer) so the regression test replays
# them. FUZZ_ONLY=name runs one target; TRADER_JOBS caps the build's jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
SECONDS_EACH=${FUZZ_SECONDS:-60}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTRADER_FUZZ=ON -DTRADER_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "${TRADER_JOBS:-$(nproc)}"
# The build stops at the first undefined behaviour (-fno-sanitize-recover);
# the options keep that so for whatever the environment held.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
for fuzzer in build-fuzz/fuzz-bin/*; do
  [[ -x "$fuzzer" ]] || continue
  name=$(basename "$fuzzer")
  [[ -z "${FUZZ_ONLY:-}" || "$name" == "$FUZZ_ONLY" ]] || continue
  # The seed folder the target was declared with (CMake writes it down).
  corpus=""
  if [[ -f "build-fuzz/fuzz-corpus/$name" ]]; then corpus=$(<"build-fuzz/fuzz-corpus/$name"); fi
  if [[ -z "$corpus" || ! -d "$corpus" ]]; then
    echo "== $name has no seed folder" >&2
    corpus=""
  fi
  mkdir -p "build-fuzz/crashes/$name" "build-fuzz/corpus/$name"
  echo "== $name for ${SECONDS_EACH}s"
  if ! "$fuzzer" -max_total_time="$SECONDS_EACH" -artifact_prefix="build-fuzz/crashes/$name/" \
      "build-fuzz/corpus/$name" ${corpus:+"$corpus"}; then
    status=1
  fi
done
exit $status
