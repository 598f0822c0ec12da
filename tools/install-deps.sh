#!/bin/sh
# Installs what building and testing Tarveno needs, when it is missing.
# clang and its runtimes (libclang-rt-dev: libFuzzer and the sanitizers,
# a package of their own on Debian 12) build the fuzz targets; python3-pyte
# is the second terminal emulator the tests read Tarveno's output with.
set -e
PACKAGES="cmake ninja-build gcc g++ make pkg-config libncurses-dev libvterm-dev libgtest-dev \
  ncurses-base ncurses-term vim-tiny gdb tmux locales \
  groff-base man-db dpkg-dev file clang libclang-rt-dev python3-pyte"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing:$missing"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing >/dev/null
