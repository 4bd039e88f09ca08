#!/bin/sh
# Short sound effects synthesised with sox: card shuffle, dealing, card
# placed, two button clicks and a soft paper rustle for hints.
# usage: sounds.sh <out-folder>
set -eu
out=$1
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
S="sox -q -r 44100 -c 1 -n"

# one riffle: a short burst of band-limited noise
$S "$tmp/flick.wav" synth 0.018 pinknoise fade q 0.001 0.018 0.012 highpass 1800 lowpass 7000 gain -n -3
# shuffle: riffle of flicks that speeds up, then a soft tap as the halves meet
for i in $(seq 1 26); do
  gap=$(awk -v i="$i" 'BEGIN { printf "%.4f", 0.045 - i * 0.0012 }')
  $S "$tmp/gap$i.wav" trim 0 "$gap"
done
set --
for i in $(seq 1 26); do set -- "$@" "$tmp/flick.wav" "$tmp/gap$i.wav"; done
sox -q "$@" "$tmp/riffle.wav"
$S "$tmp/tap.wav" synth 0.07 brownnoise fade q 0.002 0.07 0.06 lowpass 900 gain -n -10
sox -q "$tmp/riffle.wav" "$tmp/tap.wav" "$tmp/mischen.wav" gain -n -3
sox -q "$tmp/mischen.wav" -C 3 "$out/mischen.ogg" norm -4

# dealing: four quick swishes
$S "$tmp/swish.wav" synth 0.11 pinknoise fade q 0.03 0.11 0.07 bandpass 3000 1.2q gain -4
$S "$tmp/pause.wav" trim 0 0.06
sox -q "$tmp/swish.wav" "$tmp/pause.wav" "$tmp/swish.wav" "$tmp/pause.wav" "$tmp/swish.wav" \
  "$tmp/pause.wav" "$tmp/swish.wav" "$tmp/deal.wav" gain -n -3
sox -q "$tmp/deal.wav" -C 3 "$out/karten_move.ogg"

# card laid on the table: a swish ending in a soft slap
$S "$tmp/slide.wav" synth 0.08 pinknoise fade q 0.04 0.08 0.03 bandpass 2500 1q gain -8
$S "$tmp/slap.wav" synth 0.06 whitenoise fade q 0.001 0.06 0.05 lowpass 2200 gain -3
sox -q "$tmp/slide.wav" "$tmp/slap.wav" "$tmp/place.wav" gain -n -3
sox -q "$tmp/place.wav" -C 3 "$out/bonuscardplay.ogg"

# clicks: a short wooden tick and a slightly brighter one
$S "$tmp/klick.wav" synth 0.035 sine 1400 synth 0.035 sine mix 2800 fade q 0.001 0.035 0.03 gain -n -6
sox -q "$tmp/klick.wav" -C 3 "$out/klick_menu.ogg"
$S "$tmp/klick2.wav" synth 0.045 sine 950 synth 0.045 sine mix 1900 fade q 0.001 0.045 0.04 gain -n -6
sox -q "$tmp/klick2.wav" -C 3 "$out/sound111.ogg"

# hint: paper rustle
$S "$tmp/paper.wav" synth 0.45 pinknoise tremolo 18 60 fade q 0.08 0.45 0.2 bandpass 3500 0.8q gain -n -8
sox -q "$tmp/paper.wav" -C 3 "$out/paper.ogg"
