#!/usr/bin/env bash
# Installs what is missing, builds the whole suite with the compiler and
# optimisation that scripts/play.sh uses (the system's GCC, -O2) together with
# AddressSanitizer and UBSan, runs every test through CTest in that build, then
# builds the fuzz targets and the readers they link with clang, AddressSanitizer
# and UBSan (libFuzzer needs clang) and runs each briefly.
# The sanitized build replaces an unsanitized one instead of coming beside it:
# two builds of the whole suite do not fit the test command's time, and the
# faults the tests must see (a freed model still drawn, a leak, undefined
# arithmetic) show only under the sanitizers, while the code GCC generates
# otherwise is play.sh's own.
# The suite's build keeps only line tables of the debug information: GCC's code
# does not depend on it, and the full information costs build time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-asan"
fuzzbuild="$root/build-fuzz"
bash "$root/scripts/deps.sh"
jobs=$(nproc)
# let every clone of the repo share the compiler cache
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
CC=gcc CXX=g++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DCG_SANITIZE=ON -DCG_FUZZ=OFF -DCG_TESTS=ON
cmake --build "$build" -j "$jobs"
# A sanitizer's report ends the program that made it, so its test fails; leaks
# are reported at exit. CTest gives its tests the same settings (cmake/Toolchain.cmake),
# and the libraries' own leaks it may not see are named in the suppression file.
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=1:malloc_context_size=8
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
if ! (cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 600); then
  # run the failures again alone, so their output ends the log where it is read
  echo "== failed tests, run again alone =="
  (cd "$build" && ctest --rerun-failed --output-on-failure --timeout 600) || true
  exit 1
fi
# Unoptimised with line tables: the fuzz run is short, and the build is most of
# its cost (a third less than at -O1).
CC=clang CXX=clang++ cmake -S "$root" -B "$fuzzbuild" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O0 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O0 -g1 -DNDEBUG" \
  -DCG_SANITIZE=ON -DCG_FUZZ=ON -DCG_TESTS=OFF -DCG_DATA=OFF
cmake --build "$fuzzbuild" -j "$jobs" --target fuzzers
bash "$root/scripts/fuzz.sh" "$fuzzbuild" "${FUZZ_SECONDS:-10}"
