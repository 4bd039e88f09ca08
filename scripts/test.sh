#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UBSan (clang, with
# the fuzz targets), runs every test through CTest, then each fuzzer briefly.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-test"
bash "$root/scripts/deps.sh"
jobs=$(nproc)
# let every clone of the repo share the compiler cache
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCG_SANITIZE=ON -DCG_FUZZ=ON -DCG_TESTS=ON
cmake --build "$build" -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
if ! (cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 600); then
  # run the failures again alone, so their output ends the log where it is read
  echo "== failed tests, run again alone =="
  (cd "$build" && ctest --rerun-failed --output-on-failure --timeout 600) || true
  exit 1
fi
bash "$root/scripts/fuzz.sh" "$build" "${FUZZ_SECONDS:-20}"
