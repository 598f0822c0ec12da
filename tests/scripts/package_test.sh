#!/bin/sh
# cpack builds the Debian package and the tarball from the install rules:
# both hold the program, the manual page and the example project, and the
# Debian package depends on the ncurses and libvterm runtime packages.
# Usage: package_test.sh CPACK BUILD_DIR VERSION
set -u
. "$(dirname "$0")/check.sh"
cpack=$1 build=$2 version=$3

if ! (cd "$tmp" && "$cpack" --config "$build/CPackConfig.cmake" -G "DEB;TGZ" -B "$tmp/out") \
  >"$tmp/log" 2>&1; then
  cat "$tmp/log" >&2
  fail "cpack failed"
  finish
fi

arch=$(dpkg --print-architecture)
deb=$tmp/out/tarveno_${version}-1_${arch}.deb
tgz=$(ls "$tmp"/out/tarveno-"$version"-*.tar.gz 2>/dev/null | head -n 1)
[ -f "$deb" ] || fail "no Debian package $deb (made: $(ls "$tmp/out"))"
[ -n "$tgz" ] || fail "no tarball (made: $(ls "$tmp/out"))"

if [ -f "$deb" ]; then
  expect_eq "package name" tarveno "$(dpkg-deb -f "$deb" Package)"
  expect_eq "package version" "$version-1" "$(dpkg-deb -f "$deb" Version)"
  dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//' >"$tmp/depends"
  for p in libncursesw6 libtinfo6 libvterm0; do
    grep -qx "$p" "$tmp/depends" || fail "package does not depend on $p: $(dpkg-deb -f "$deb" Depends)"
  done
  dpkg-deb -c "$deb" | awk '{print $NF}' >"$tmp/deb-files"
  for f in ./usr/bin/tarveno ./usr/share/man/man1/tarveno.1 \
    ./usr/share/doc/tarveno/examples/hello/tea.cnf ./usr/share/doc/tarveno/examples/hello/Makefile; do
    grep -qx "$f" "$tmp/deb-files" || fail "$f not in the Debian package"
  done
  dpkg-deb -x "$deb" "$tmp/deb-root"
  expect_eq "packaged --version" "tarveno $version" "$("$tmp/deb-root/usr/bin/tarveno" --version 2>&1)"
fi

if [ -n "$tgz" ]; then
  top=$(basename "$tgz" .tar.gz)
  tar -tzf "$tgz" >"$tmp/tgz-files"
  for f in bin/tarveno share/man/man1/tarveno.1 share/doc/tarveno/examples/hello/tea.cnf; do
    grep -qx "$top/$f" "$tmp/tgz-files" || fail "$top/$f not in the tarball"
  done
fi

finish
