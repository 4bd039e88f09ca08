#!/usr/bin/env bash
# Runs every fuzz_* executable of a build folder for a few seconds each,
# seeded from tests/fuzz/corpus/<name>/ when that folder exists.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?build folder}
seconds=${2:-20}
shopt -s nullglob
for f in "$build"/tests/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f"); name=${name#fuzz_}
  work=$(mktemp -d)
  seeds=()
  [ -d "$root/tests/fuzz/corpus/$name" ] && seeds=("$root/tests/fuzz/corpus/$name")
  echo "fuzzing $name for ${seconds}s"
  "$f" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=0 "$work" "${seeds[@]}" \
    > "$work.log" 2>&1 || { tail -60 "$work.log"; echo "fuzzer $name failed"; exit 1; }
  rm -rf "$work" "$work.log"
done
