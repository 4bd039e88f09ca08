#!/usr/bin/env bash
# Runs every fuzz_* executable of a build folder for a few seconds each,
# seeded from tests/fuzz/corpus/<name>/ when that folder exists. Fuzzers are
# single-threaded, so one runs per core.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?build folder}
seconds=${2:-10}
jobs=${FUZZ_JOBS:-$(nproc)}
shopt -s nullglob
fuzzers=()
for f in "$build"/tests/fuzz/fuzz_*; do
  [ -x "$f" ] && fuzzers+=("$f")
done
[ ${#fuzzers[@]} -gt 0 ] || exit 0
status=$(mktemp -d)
trap 'rm -rf "$status"' EXIT
run_one() {
  local f=$1 name work seeds=()
  name=$(basename "$f"); name=${name#fuzz_}
  work=$(mktemp -d)
  mkdir "$work/corpus"
  [ -d "$root/tests/fuzz/corpus/$name" ] && seeds=("$root/tests/fuzz/corpus/$name")
  echo "fuzzing $name for ${seconds}s"
  if ! (cd "$work" && "$f" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=0 \
        "$work/corpus" "${seeds[@]}" > "$work.log" 2>&1); then
    tail -60 "$work.log"
    # the failing input, so it can be replayed from the log alone
    for crash in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*; do
      [ -f "$crash" ] && { echo "input $(basename "$crash") (base64):"; head -c 16384 "$crash" | base64 -w 0; echo; }
    done
    echo "fuzzer $name failed"
    touch "$status/failed"
  fi
  rm -rf "$work" "$work.log"
}
running=0
for f in "${fuzzers[@]}"; do
  run_one "$f" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait
[ ! -e "$status/failed" ]
