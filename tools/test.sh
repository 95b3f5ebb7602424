#!/usr/bin/env bash
# Builds the dev preset (AddressSanitizer + UndefinedBehaviorSanitizer) and runs every test, then
# builds the test programs that start threads under ThreadSanitizer (preset tsan, build/tsan) and
# runs them: the CTest label `threaded`, which such programs carry; last it builds the libFuzzer
# targets with clang (preset fuzz). The builds and the tests run with HOME, the XDG folders and
# TLM_ROOT in one fresh empty folder, and the run fails if anything appears there, or if the
# user's own system root is created or changed.
set -euo pipefail
cd "$(dirname "$0")/.."
# The Debian packages, installed with the caller's own environment (apt, sudo).
bash tools/setup.sh
jobs=$(nproc)

# The running user's own system root: no test may create or change it.
user_root="${XDG_DATA_HOME:-$HOME/.local/share}/tlm"
root_state() { if [ -e "$user_root" ]; then find "$user_root" -printf '%p %y %s %T@\n' 2>&1 | sort; else echo absent; fi; }
root_before=$(root_state)

# ccache keeps the caller's cache and settings, found before HOME changes, so that the builds stay
# fast and leave nothing in the empty home (with CCACHE_DIR set, ccache would read its settings
# there, so the file it read until now is named too). A caller without a cache yet gets none in
# their home: the cache is kept in the build folder instead.
if command -v ccache >/dev/null; then
  if [ -z "${CCACHE_CONFIGPATH:-}" ] && [ -z "${CCACHE_DIR:-}" ]; then
    ccache_config="${XDG_CONFIG_HOME:-$HOME/.config}/ccache/ccache.conf"
    [ -d "$HOME/.ccache" ] && ccache_config="$HOME/.ccache/ccache.conf"
    [ -f "$ccache_config" ] && export CCACHE_CONFIGPATH="$ccache_config"
  fi
  if [ -z "${CCACHE_DIR:-}" ]; then
    CCACHE_DIR=$(ccache -k cache_dir)
    [ -d "$CCACHE_DIR" ] || CCACHE_DIR="$PWD/build/ccache"
  fi
  export CCACHE_DIR
  # Its temporary files would otherwise go to the runtime folder, which is the empty home's.
  export CCACHE_TEMPDIR="${CCACHE_TEMPDIR:-$CCACHE_DIR/tmp}"
fi

# From here on: the empty home (tools/own-home.sh), removed at the end.
source tools/own-home.sh
own_home_make
trap own_home_remove EXIT
check_homes() {
  local left
  # ccache 4.7 makes its default temporary folder in the runtime folder even when told to use
  # another (CCACHE_TEMPDIR above); left empty, it is no trace of a test.
  rmdir "$XDG_RUNTIME_DIR/ccache-tmp" 2>/dev/null || true
  left=$(own_home_left)
  if [ -n "$left" ]; then
    echo "tools/test.sh: $1 left these in the empty home $OWN_HOME_DIR (HOME, the XDG folders, TLM_ROOT):" >&2
    sed 's/^/  /' <<<"$left" >&2
    exit 1
  fi
  if [ "$(root_state)" != "$root_before" ]; then
    echo "tools/test.sh: $1 created or changed the user's own system root $user_root" >&2
    exit 1
  fi
}

cmake --preset dev >/dev/null
cmake --build --preset dev -j "$jobs"
check_homes "the dev build"
# intercept_tls_get_addr=0: GCC 12's sanitizer takes a dynamically allocated TLS block that starts
# 16 bytes into a page for an old glibc layout and LeakSanitizer's exit scan then crashes reading it
# ("Tracer caught signal 11"); processes that open many libraries at run time (libcurl's, the
# network library's) meet such a block by chance. Without the interception those blocks are not
# scanned; leaks are still found everywhere else.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# A test whose only fault is LeakSanitizer's own exit scan crashing (its tracer catching a signal
# while it stops the threads, which happens now and then under load) runs once more, by name;
# any other failure fails the run at once.
junit="$PWD/build/dev/tests-junit.xml"
if ! ctest --preset dev -j "$jobs" --output-junit "$junit"; then
  if ! crashed=$(python3 tools/tracer-crashes.py "$junit"); then exit 1; fi
  echo "tools/test.sh: LeakSanitizer's exit scan crashed in: $(tr '\n' ' ' <<<"$crashed")- running them again" >&2
  ctest --preset dev --rerun-failed
fi
check_homes "the dev tests"

cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs" --target tlm_threaded_tests
# The suppressions go by a path without spaces: the sanitizer's option parser splits at them.
tsan_supp=$(mktemp)
trap 'rm -f "$tsan_supp"; own_home_remove' EXIT
cp tools/tsan.supp "$tsan_supp"
# Readable by the other accounts the shared-root tests run programs as.
chmod a+r "$tsan_supp"
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$tsan_supp}
ctest --preset tsan -j "$jobs" -L threaded
check_homes "the ThreadSanitizer build and tests"

# The libFuzzer targets, built with clang (their inputs already run through the dev build's smoke tests).
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
check_homes "the fuzz build"
