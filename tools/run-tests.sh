#!/bin/sh
# Builds Tarveno and runs every test: once as built, once under the address
# and undefined-behaviour sanitizers; then, when clang is there, each fuzz
# target for a few seconds from its seed corpus.
set -e
cd "$(dirname "$0")/.."
tools/install-deps.sh
JOBS=$(nproc 2>/dev/null || echo 2)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
ctest --test-dir build --output-on-failure -j "$JOBS"

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARVENO_SANITIZE=ON \
  -DTARVENO_BENCH=OFF >/dev/null
cmake --build build-sanitize
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$JOBS"

if command -v clang >/dev/null 2>&1 && command -v clang++ >/dev/null 2>&1; then
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DTARVENO_FUZZ=ON -DTARVENO_TESTS=OFF -DTARVENO_BENCH=OFF >/dev/null
  cmake --build build-fuzz
  ctest --test-dir build-fuzz --output-on-failure -j "$JOBS"
else
  echo "clang not found: the fuzz targets are not run"
fi
