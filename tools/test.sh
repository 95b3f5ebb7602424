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
# The running user's own system root: no test may create or change it (each test program has a
# home of its own); the run fails if one did.
user_root="${XDG_DATA_HOME:-$HOME/.local/share}/tlm"
root_state() { if [ -e "$user_root" ]; then find "$user_root" -printf '%p %y %s %T@\n' 2>&1 | sort; else echo absent; fi; }
root_before=$(root_state)
check_user_root() {
  if [ "$(root_state)" != "$root_before" ]; then
    echo "tools/test.sh: the tests created or changed the user's own system root $user_root" >&2
    exit 1
  fi
}

# intercept_tls_get_addr=0: GCC 12's sanitizer takes a dynamically allocated TLS block that starts
# 16 bytes into a page for an old glibc layout and LeakSanitizer's exit scan then crashes reading it
# ("Tracer caught signal 11"); processes that open many libraries at run time (libcurl's, the
# network library's) meet such a block by chance. Without the interception those blocks are not
# scanned; leaks are still found everywhere else.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --preset dev -j "$jobs"
check_user_root

cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs" --target tlm_threaded_tests
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
ctest --preset tsan -j "$jobs" -L threaded
check_user_root

# The libFuzzer targets, built with clang (their inputs already run through the dev build's smoke tests).
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
