#!/usr/bin/env bash
# Tests of tools/own-home.sh: where it points the environment, what it reports a command left,
# the exit codes, and that its folder is gone afterwards, also from a temporary folder whose
# path has a space. Exit 0 when every case holds.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
own_home="$here/../own-home.sh"
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# run CASE COMMAND...: runs own-home.sh on the command; its exit in $status, stderr in $err.
run() {
  local name=$1
  shift
  err=$(bash "$own_home" -- "$@" 2>&1 >/dev/null)
  status=$?
  current=$name
}

expect_status() { [ "$status" -eq "$1" ] || fail "$current: exit $status, expected $1 ($err)"; }
expect_named() { grep -qF -- "$1" <<<"$err" || fail "$current: '$1' not named in: $err"; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/with space"
export TMPDIR="$tmp/with space"

# Where the environment points: one fresh folder; HOME empty, the runtime folder private, the
# root not yet made; none of them the caller's.
caller_home=$HOME
seen="$tmp/seen"
run "environment" sh -c 'printf "%s\n" "$HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME" \
  "$XDG_RUNTIME_DIR" "$TLM_ROOT" "$(ls -A "$HOME" | wc -l)" "$(stat -c %a "$XDG_RUNTIME_DIR")" \
  "$([ -e "$TLM_ROOT" ] && echo made || echo absent)" >"$1"' sh "$seen"
expect_status 0
mapfile -t got <"$seen"
folder=${got[0]%/home}
[ "${got[0]}" = "$folder/home" ] && [ "${folder#"$TMPDIR"/}" != "$folder" ] || fail "environment: HOME=${got[0]} not in TMPDIR"
[ "${got[0]}" != "$caller_home" ] || fail "environment: HOME is the caller's"
for i in 1 2 3 4 5; do
  [ "${got[$i]#"$folder"/}" != "${got[$i]}" ] || fail "environment: ${got[$i]} not below $folder"
done
[ "${got[6]}" = 0 ] || fail "environment: HOME not empty at the start"
[ "${got[7]}" = 700 ] || fail "environment: XDG_RUNTIME_DIR has mode ${got[7]}"
[ "${got[8]}" = absent ] || fail "environment: TLM_ROOT made before the command"
[ ! -e "$folder" ] || fail "environment: $folder left behind"

# The command's own exit code when it leaves nothing (77: a skipped test stays skipped).
for code in 0 1 77; do
  run "exit $code" sh -c "exit $code"
  expect_status "$code"
  [ -z "$err" ] || fail "exit $code: said $err"
done

# Anything left in the home, an XDG folder, the runtime folder or the root fails, named; also
# a command that failed or skipped, and a folder without access for its owner, which still goes.
cases=(
  'home file|touch "$HOME/a b"|home/a b'
  'data folder|mkdir -p "$XDG_DATA_HOME/tlm"|home/.local/share/tlm'
  'cache|mkdir -p "$XDG_CACHE_HOME/dconf"|home/.cache/dconf'
  'config|mkdir -p "$XDG_CONFIG_HOME/x"|home/.config/x'
  'runtime|mkdir "$XDG_RUNTIME_DIR/at-spi"|runtime/at-spi'
  'root|mkdir "$TLM_ROOT"|root'
  'skipped but left|touch "$HOME/x"; exit 77|home/x'
  'closed folder|mkdir -m 0 "$HOME/closed"|home/closed'
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name script path <<<"$entry"
  run "$name" sh -c "$script"
  expect_status 1
  expect_named "$path"
  expect_named "left these"
done
leftover=$(find "$TMPDIR" -mindepth 1 | head -1)
[ -z "$leftover" ] || fail "a folder was left behind: $leftover"

# No command: a usage error.
err=$(bash "$own_home" 2>&1)
status=$?
current="no command"
expect_status 2

if ((failures)); then
  echo "$failures case(s) failed" >&2
  exit 1
fi
echo "own-home.sh: every case holds"
