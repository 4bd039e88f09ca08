#!/bin/bash
# Long random play of one card program in the sanitized build:
#   scripts/random-play.sh <build-dir> <doppelkopf|lurvenko> <minutes> [first-seed]
# A sanitizer report ends the test process; the run goes on with the next seed.
# Seeds, figures, faults and action logs go to standard output.
set -u
build=$1 program=$2 minutes=$3 seed=${4:-1000}
case $program in
  doppelkopf) binary=$build/tests/test_dkrandom ;;
  lurvenko) binary=$build/tests/test_skatrandom ;;
  *) echo "unknown program $program" >&2; exit 2 ;;
esac
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
end=$(( $(date +%s) + minutes * 60 ))
crashes=0
while [ "$(date +%s)" -lt "$end" ]; do
  left=$(( (end - $(date +%s) + 59) / 60 ))
  out=$(mktemp)
  CG_RANDOM_PLAY_MINUTES=$left CG_RANDOM_PLAY_FIRST_SEED=$seed \
    "$binary" --gtest_filter='*/0' 2>&1 | tee "$out"
  status=${PIPESTATUS[0]}
  last=$(grep -o 'starting seed [0-9]*' "$out" | tail -1 | grep -o '[0-9]*$')
  rm -f "$out"
  if [ -z "$last" ]; then
    echo "random-play: no play-through started (status $status)" >&2
    exit 1
  fi
  if [ "$status" -gt 1 ]; then
    crashes=$((crashes + 1))
    echo "random-play: process ended with status $status in seed $last (crash $crashes)"
  fi
  seed=$((last + 1))
done
echo "random-play: $program done, $crashes crashed play-throughs"
