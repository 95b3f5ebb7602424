#!/usr/bin/env bash
# Runs a command with a home and a system root of its own, in a fresh temporary folder removed
# afterwards, and fails, naming what appeared, when the command leaves anything there.
#   bash tools/own-home.sh [--] COMMAND [ARGUMENT...]   exit: the command's, or 1 when it left anything
# Sourced (tools/test.sh does), it only defines own_home_make, own_home_left and own_home_remove.

# Makes the folder and points the environment into it: home/ is HOME, with the XDG data, cache
# and config folders below it (not made: whoever needs one makes it), runtime/ (mode 0700) is
# XDG_RUNTIME_DIR, and root/ (not made) is TLM_ROOT. OWN_HOME_DIR names the folder.
own_home_make() {
  OWN_HOME_DIR=$(mktemp -d "${TMPDIR:-/tmp}/tlmhome.XXXXXX")
  mkdir -m 0700 "$OWN_HOME_DIR/home" "$OWN_HOME_DIR/runtime"
  export HOME="$OWN_HOME_DIR/home"
  export XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache" XDG_CONFIG_HOME="$HOME/.config"
  export XDG_RUNTIME_DIR="$OWN_HOME_DIR/runtime"
  export TLM_ROOT="$OWN_HOME_DIR/root"
}

# Prints what appeared in the folder since own_home_make, one path a line relative to it (the
# first 20, then how many more); prints nothing when it is as it was made.
own_home_left() {
  local found=() entry
  while IFS= read -r -d '' entry; do
    entry=${entry#"$OWN_HOME_DIR"/}
    [ "$entry" = home ] || [ "$entry" = runtime ] || found+=("$entry")
  done < <(find "$OWN_HOME_DIR" -mindepth 1 -print0 2>/dev/null)
  ((${#found[@]})) || return 0
  local sorted=()
  mapfile -t sorted < <(printf '%s\n' "${found[@]}" | sort)
  printf '%s\n' "${sorted[@]:0:20}"
  if ((${#sorted[@]} > 20)); then echo "... and $((${#sorted[@]} - 20)) more"; fi
}

# Removes the folder, also what a command left without write access for its owner.
own_home_remove() {
  [ -n "${OWN_HOME_DIR:-}" ] && [ -d "$OWN_HOME_DIR" ] || return 0
  chmod -R u+rwx "$OWN_HOME_DIR" 2>/dev/null || true
  rm -rf "$OWN_HOME_DIR"
}

own_home_main() {
  [ "${1:-}" = "--" ] && shift
  if [ $# -eq 0 ]; then
    echo "usage: own-home.sh [--] COMMAND [ARGUMENT...]" >&2
    return 2
  fi
  own_home_make
  trap own_home_remove EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  local status=0 left
  "$@" || status=$?
  left=$(own_home_left)
  if [ -n "$left" ]; then
    echo "own-home.sh: $1 (exit $status) left these in its own home and root, $OWN_HOME_DIR:" >&2
    echo "$left" | sed 's/^/  /' >&2
    status=1
  fi
  return "$status"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -uo pipefail
  own_home_main "$@"
  exit
fi
