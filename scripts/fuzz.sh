#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each for a
# bounded time (FUZZ_SECONDS, default 60). New crashing inputs are left in
# build-fuzz/crashes/<target>/: copy them into the target's corpus folder under
# tests/ so the regression test replays them.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
SECONDS_EACH=${FUZZ_SECONDS:-60}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTRADER_FUZZ=ON -DTRADER_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)"
status=0
for fuzzer in build-fuzz/fuzz-bin/*; do
  [[ -x "$fuzzer" ]] || continue
  name=$(basename "$fuzzer")
  corpus=$(find tests -type d -path "*fuzz/$name" | head -n1)
  if [[ -n "$corpus" && -d "$corpus/corpus" ]]; then corpus="$corpus/corpus"; fi
  mkdir -p "build-fuzz/crashes/$name" "build-fuzz/corpus/$name"
  echo "== $name for ${SECONDS_EACH}s"
  if ! "$fuzzer" -max_total_time="$SECONDS_EACH" -artifact_prefix="build-fuzz/crashes/$name/" \
      "build-fuzz/corpus/$name" ${corpus:+"$corpus"}; then
    status=1
  fi
done
exit $status
