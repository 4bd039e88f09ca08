#!/usr/bin/env bash
# Installs what is missing, builds, and starts a game (default: doppelkopf).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
game=${1:-doppelkopf}
bash "$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCG_TESTS=OFF
cmake --build "$root/build" --target "$game"
cd "$root/build/bin/$game"
exec "./$game" "${@:2}"
