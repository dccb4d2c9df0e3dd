#!/usr/bin/env bash
# Builds the whole tree with AddressSanitizer and UndefinedBehaviorSanitizer
# (with the float-to-integer conversion check) in its own folder
# (build-sanitize/, never the normal build) and runs every test there; any
# sanitizer report fails the test that caused it. Extra arguments go to ctest
# (e.g. -R test_formula). SANITIZE_LEAKS=1 also reports leaks.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
BUILD_DIR=${TRADER_SANITIZE_DIR:-build-sanitize}
# float-cast-overflow (a float out of an integer's range) is not part of GCC's
# "undefined" group: named on its own, it is checked with either compiler.
checks="address,undefined,float-cast-overflow"
flags="-fsanitize=$checks -fno-sanitize-recover=undefined,float-cast-overflow -fno-omit-frame-pointer"
# Batched sources and line tables, as the test build: a report still names
# file and line, and the build is a few times cheaper.
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRADER_BENCH=OFF \
  -DTRADER_DEBUG_INFO=lines -DTRADER_UNITY_BUILD=ON -DTRADER_TEST_EACH_CASE=OFF \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=$checks" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=$checks" >/dev/null
cmake --build "$BUILD_DIR" -j "${TRADER_JOBS:-$(nproc)}"
export QT_QPA_PLATFORM=offscreen
# The system's web engine library frees some of its own objects with a
# sized delete of another type (inside the library, not our code): that one
# check is off.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=${SANITIZE_LEAKS:-0}:detect_stack_use_after_return=1:strict_string_checks=1:new_delete_type_mismatch=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Sanitized code runs a few times slower: a longer time-out per test.
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)" --timeout 1800 "$@"
