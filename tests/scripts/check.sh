# Shared by the script tests: a private temporary directory and checks that
# report every failure and end the test with status 1 when any failed.
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
failures=0

fail() {
  printf 'FAIL: %s\n' "$*" >&2
  failures=$((failures + 1))
}

# expect_eq WHAT EXPECTED ACTUAL
expect_eq() {
  [ "$2" = "$3" ] || fail "$1: expected '$2', got '$3'"
}

# expect_grep WHAT PATTERN FILE (a fixed string)
expect_grep() {
  grep -qF -- "$2" "$3" || fail "$1: '$2' not in: $(head -c 300 "$3")"
}

finish() {
  [ "$failures" -eq 0 ] && exit 0
  exit 1
}
