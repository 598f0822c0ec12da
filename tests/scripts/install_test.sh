#!/bin/sh
# cmake --install into a temporary DESTDIR: the program in bin/, the manual
# page in share/man/man1/ (read by man without a warning), the example
# project in share/doc/tarveno/examples/ as it is kept in the sources, and
# nothing else.
# Usage: install_test.sh CMAKE BUILD_DIR SOURCE_DIR VERSION
set -u
. "$(dirname "$0")/check.sh"
cmake=$1 build=$2 source=$3 version=$4
root=$tmp/root

if ! DESTDIR=$root "$cmake" --install "$build" --prefix /usr >"$tmp/log" 2>&1; then
  cat "$tmp/log" >&2
  fail "cmake --install failed"
  finish
fi

bin=$root/usr/bin/tarveno
page=$root/usr/share/man/man1/tarveno.1
examples=$root/usr/share/doc/tarveno/examples/hello
[ -x "$bin" ] || fail "no program $bin"
[ -f "$page" ] || fail "no manual page $page"
expect_eq "installed --version" "tarveno $version" "$("$bin" --version </dev/null 2>&1)"

# The manual page: no warning from man (groff -ww underneath), the sections
# a reader looks for, and the version the program reports.
if [ -f "$page" ]; then
  MANWIDTH=80 man --warnings -l "$page" >"$tmp/page.txt" 2>"$tmp/warnings"
  expect_eq "man exit" 0 "$?"
  expect_eq "man warnings" "" "$(cat "$tmp/warnings")"
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS MENUS FILES ENVIRONMENT "EXIT STATUS"; do
    grep -q "^$section\$" "$tmp/page.txt" || fail "manual page has no section $section"
  done
  expect_grep "manual page version" "\"Tarveno $version\"" "$page"
  # apropos and whatis find the page by its NAME line.
  lexgrog "$page" >"$tmp/whatis" 2>&1 || fail "lexgrog cannot read the NAME section"
  expect_grep "whatis line" "tarveno - " "$tmp/whatis"
fi

# Nothing but the three parts is installed.
(cd "$root" && find . -type f | sort) >"$tmp/all"
grep -v -e '^\./usr/bin/tarveno$' -e '^\./usr/share/man/man1/tarveno\.1$' \
  -e '^\./usr/share/doc/tarveno/examples/hello/' "$tmp/all" >"$tmp/others"
expect_eq "files installed beyond the program, page and example" "" "$(cat "$tmp/others")"

# The example project: exactly its files in the sources, when the sources
# are a git checkout; in any case its makefile and settings, and no build
# products.
(cd "$examples" 2>/dev/null && find . -type f | sed 's|^\./||' | sort) >"$tmp/installed"
for f in Makefile hello.c tea.cnf; do
  grep -qx "$f" "$tmp/installed" || fail "example file $f not installed"
done
for f in hello a.out hello.o; do
  grep -qx "$f" "$tmp/installed" && fail "build product $f installed with the example"
done
if git -C "$source" ls-files --error-unmatch examples/hello >/dev/null 2>&1; then
  git -C "$source" ls-files examples/hello | sed 's|^examples/hello/||' | sort >"$tmp/tracked"
  cmp -s "$tmp/tracked" "$tmp/installed" ||
    fail "installed example differs from the sources: $(diff "$tmp/tracked" "$tmp/installed" | grep '^[<>]' | tr '\n' ' ')"
fi

finish
