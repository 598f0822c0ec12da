#!/bin/sh
# The command line: --help and --version answer on standard output with
# exit 0 and need no terminal (each run is its own session, without a
# controlling terminal, stdin from /dev/null); any other argument is a
# one-line error and the usage on standard error, exit 2.
# Usage: command_line_test.sh TARVENO VERSION
set -u
. "$(dirname "$0")/check.sh"
bin=$1 version=$2

run() {
  setsid -w "$bin" "$@" </dev/null >"$tmp/out" 2>"$tmp/err"
  rc=$?
}

run --help
expect_eq "--help exit" 0 "$rc"
expect_eq "--help first line" "Usage: tarveno [--screen 80x25] [--help | --version]" "$(head -n 1 "$tmp/out")"
expect_grep "--help names the fixed screen" "--screen 80x25" "$tmp/out"
expect_grep "--help names the manual" "man tarveno" "$tmp/out"
expect_grep "--help names the settings files" "tea.cnf" "$tmp/out"
expect_eq "--help stderr" "" "$(cat "$tmp/err")"
expect_eq "--help lines wider than 80" "" "$(awk 'length > 80' "$tmp/out")"
cp "$tmp/out" "$tmp/usage"

run --version
expect_eq "--version exit" 0 "$rc"
expect_eq "--version output" "tarveno $version" "$(cat "$tmp/out")"
expect_eq "--version stderr" "" "$(cat "$tmp/err")"

# argument | first line on stderr
while IFS='|' read -r args message; do
  # shellcheck disable=SC2086  # the arguments are split on purpose
  run $args
  expect_eq "'$args' exit" 2 "$rc"
  expect_eq "'$args' stdout" "" "$(cat "$tmp/out")"
  expect_eq "'$args' error line" "$message" "$(head -n 1 "$tmp/err")"
  tail -n +2 "$tmp/err" >"$tmp/rest"
  cmp -s "$tmp/rest" "$tmp/usage" || fail "'$args': the usage does not follow the error"
done <<'CASES'
--bogus|tarveno: unknown option '--bogus'
-h|tarveno: unknown option '-h'
-|tarveno: unknown option '-'
--help --bogus|tarveno: unknown option '--bogus'
--version extra.c|tarveno: unexpected argument 'extra.c' (Tarveno takes no file names)
hello.c|tarveno: unexpected argument 'hello.c' (Tarveno takes no file names)
--screen|tarveno: --screen needs a size (80x25)
--screen 132x43|tarveno: unknown screen size '132x43' (only 80x25)
--screen=fill|tarveno: unknown screen size 'fill' (only 80x25)
--screen 80x25 --bogus|tarveno: unknown option '--bogus'
CASES

run --screen 80x25 --version
expect_eq "--screen 80x25 --version exit" 0 "$rc"
expect_eq "--screen 80x25 --version output" "tarveno $version" "$(cat "$tmp/out")"

# An answer that cannot be written is an error, not a success.
if [ -w /dev/full ]; then
  setsid -w "$bin" --version </dev/null >/dev/full 2>"$tmp/err"
  expect_eq "--version to a full disk: exit" 1 "$?"
  expect_grep "--version to a full disk: message" "tarveno: " "$tmp/err"
fi

finish
