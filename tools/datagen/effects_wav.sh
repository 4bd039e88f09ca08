#!/bin/sh
# The Rummy program's sound effects as 16-bit PCM WAV, synthesised with sox:
# two wooden button clicks, a card sliding into place and a dull refusal thud.
# usage: effects_wav.sh <out-folder>
set -eu
out=$1
mkdir -p "$out"
S="sox -q -r 22050 -c 1 -b 16 -n"

# clicks: a short tick and a slightly brighter one (played at random)
$S "$out/klick_game1.wav" synth 0.035 sine 1400 synth 0.035 sine mix 2800 fade q 0.001 0.035 0.03 gain -n -6
$S "$out/klick_game2.wav" synth 0.03 sine 1750 synth 0.03 sine mix 3500 fade q 0.001 0.03 0.025 gain -n -7
# a card moved: a swish ending in a soft slap
$S "$out/karten_move.wav" synth 0.16 pinknoise fade q 0.04 0.16 0.06 bandpass 2600 1q gain -n -5
# a refused card: two low thuds
$S "$out/karten_fehler.wav" synth 0.22 sine 140 synth 0.22 sine amod 16 fade q 0.005 0.22 0.08 lowpass 900 gain -n -4
