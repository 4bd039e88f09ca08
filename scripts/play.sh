#!/usr/bin/env bash
# Installs what is missing, builds, and starts a game (default: doppelkopf).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
game=${1:-doppelkopf}
bash "$root/scripts/deps.sh"
# The same compiler and optimisation as the test build (scripts/test.sh), which
# proves this build. A player's build does not stop at a warning; the
# developers' and CI's builds do.
CC=gcc CXX=g++ cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" \
  -DCG_SANITIZE=OFF -DCG_TESTS=OFF -DCG_WERROR=OFF
cmake --build "$root/build" --target "$game"
cd "$root/build/bin/$game"
exec "./$game" "${@:2}"
