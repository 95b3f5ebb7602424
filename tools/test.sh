#!/usr/bin/env bash
# Builds the dev preset (AddressSanitizer + UndefinedBehaviorSanitizer) and runs every test, then
# builds the test programs that start threads under ThreadSanitizer (preset tsan, build/tsan) and
# runs them: the CTest label `threaded`, which such programs carry; last it builds the libFuzzer
# targets with clang (preset fuzz).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
jobs=$(nproc)
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$jobs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --preset dev -j "$jobs"

cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs" --target tlm_threaded_tests
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
ctest --preset tsan -j "$jobs" -L threaded

# The libFuzzer targets, built with clang (their inputs already run through the dev build's smoke tests).
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
