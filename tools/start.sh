#!/bin/sh
# Builds Tarveno and starts it in the bundled example project.
set -e
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target tarveno
cd examples/hello
exec ../../build/tarveno
