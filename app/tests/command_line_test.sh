#!/usr/bin/env bash
# Halvory and halvory-cli answer --help and --version, and refuse unknown options, without a
# display: with no display to connect to, the programs would fail if they opened a window.
# Usage: command_line_test.sh BIN_DIR
set -euo pipefail
bin=$1
work=$(mktemp -d /tmp/halvory-command-line-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/home"

fail() { echo "FAILED: $*" >&2; exit 1; }

# Runs PROGRAM ARGS... with no display and an empty home; sets status, out and err.
run() {
  status=0
  (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work/home" \
    XDG_RUNTIME_DIR= timeout 60 "$bin/$1" "${@:2}") > "$work/out" 2> "$work/err" || status=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}

# expect STATUS PROGRAM ARGS...: the exit status, and for a usage error one line on stderr.
expect() {
  local wanted=$1
  shift
  run "$@"
  [ "$status" -eq "$wanted" ] || fail "$* exited with $status, not $wanted: $err"
  if [ "$wanted" -eq 2 ]; then
    [ -z "$out" ] || fail "$* wrote to standard output: $out"
    [ "$(wc -l < "$work/err")" -eq 1 ] || fail "$* did not give a one-line error: $err"
  else
    [ -z "$err" ] || fail "$* wrote to standard error: $err"
  fi
}

contains() { grep -qF -- "$2" <<< "$1" || fail "expected \"$2\" in: $1"; }

version=$(sed -n 's/^project(Halvory VERSION \([0-9.]*\) .*/\1/p' \
  "$(dirname "$0")/../../CMakeLists.txt")
[ -n "$version" ] || fail "no version in CMakeLists.txt"

for option in --help -h; do
  expect 0 Halvory "$option"
  contains "$out" "Usage: Halvory [options] [PROJECT]"
  for line in --new --version --help PROJECT; do contains "$out" "$line"; done
done
for option in --version -v; do
  expect 0 Halvory "$option"
  [ "$(head -1 <<< "$out")" = "Halvory $version" ] || fail "Halvory $option said: $out"
  contains "$out" "GNU GPL version 3"
done
expect 2 Halvory --bogus
contains "$err" "Unknown option 'bogus'"
expect 2 Halvory --new Show.halvory
expect 2 Halvory One.halvory Two.halvory

for arguments in --help -h help; do
  # shellcheck disable=SC2086
  expect 0 halvory-cli $arguments
  for line in "halvory-cli info PROJECT" "halvory-cli export PROJECT OUTPUT" \
      "halvory-cli help [COMMAND]" --allow-missing-plugins --version "130 cancelled"; do
    contains "$out" "$line"
  done
done
for arguments in "help export" "export --help" "--help export"; do
  # shellcheck disable=SC2086
  expect 0 halvory-cli $arguments
  contains "$out" "halvory-cli export PROJECT OUTPUT"
  grep -qF "halvory-cli info" <<< "$out" && fail "halvory-cli $arguments showed more than export"
done
expect 0 halvory-cli help info
contains "$out" "Lists the tracks"
expect 0 halvory-cli --version
[ "$(head -1 <<< "$out")" = "halvory-cli $version" ] || fail "halvory-cli --version said: $out"
expect 2 halvory-cli --bogus
contains "$err" "unknown option '--bogus'"
expect 2 halvory-cli info Show.halvory --bogus
expect 2 halvory-cli help bogus
contains "$err" "unknown command 'bogus'"
expect 2 halvory-cli

[ -z "$(ls -A "$work/home")" ] || fail "the programs wrote to the home folder: $(ls -AR "$work/home")"
echo "command line checks passed"
