#!/usr/bin/python3
"""Calm background loops of our own: soft pad chords, a gentle arpeggio and a
bass line, synthesised with numpy and encoded by ffmpeg: MP3 for the card
programs, Ogg Vorbis for the Rummy program.  Each track is a whole number of
bars whose note tails wrap around to the start, so it loops without a seam.

  music.py <out-folder>          the card programs' MP3 loops
  music.py --ogg <out-folder>    the Rummy program's menu and in-game tracks
"""
import os
import subprocess
import sys

import numpy as np

RATE = 32000

# name: (tempo in beats per minute, root MIDI note, progression of chords as
# scale degrees, arpeggio pattern, seed)
TRACKS = {
    "menumusik.mp3": (84, 57, [0, 5, 3, 4], [0, 1, 2, 3, 2, 1, 0, 2], 1),
    "hintergrundkulisse0.mp3": (72, 55, [0, 3, 5, 4], [0, 2, 1, 2, 3, 2, 1, 2], 2),
    "hintergrundkulisse1.mp3": (66, 52, [0, 5, 1, 4], [0, 1, 2, 1, 3, 1, 2, 1], 3),
    "hintergrundkulisse2.mp3": (78, 60, [0, 4, 5, 3], [2, 1, 0, 1, 2, 3, 2, 1], 4),
}
OGG_TRACKS = {
    "menu.ogg": (90, 53, [0, 3, 4, 0], [0, 2, 1, 3, 2, 1, 3, 2], 5),
    "ingame.ogg": (70, 58, [0, 5, 3, 4], [0, 1, 2, 1, 3, 2, 1, 2], 6),
}
MAJOR = [0, 2, 4, 5, 7, 9, 11]


def freq(midi):
    return 440.0 * 2 ** ((midi - 69) / 12.0)


def chord(root, degree):
    """Triad plus seventh on a scale degree, as MIDI notes."""
    notes = []
    for step in (0, 2, 4, 6):
        d = degree + step
        notes.append(root + MAJOR[d % 7] + 12 * (d // 7))
    return notes


def tone(f, length, attack, release, harmonics):
    t = np.arange(int(length * RATE)) / RATE
    wave = sum(a * np.sin(2 * np.pi * f * k * t) for k, a in harmonics)
    # fade the last 80 ms so a cut-off tail does not click
    env = np.minimum(1.0, t / attack) * np.exp(-t / release) * np.minimum(1.0, (length - t) / 0.08)
    return wave * env


def add(buf, start, sig):
    """Adds sig at start, wrapping past the end to the beginning (seamless loop)."""
    n = len(buf)
    i = int(start * RATE) % n
    first = min(len(sig), n - i)
    buf[i:i + first] += sig[:first]
    if first < len(sig):
        rest = sig[first:][:n]
        buf[:len(rest)] += rest


def render(tempo, root, progression, pattern, seed):
    rng = np.random.default_rng(seed)
    beat = 60.0 / tempo
    bars = 4 * len(progression)  # each chord twice, the whole progression twice
    length = bars * 4 * beat
    n = int(length * RATE)
    left, right = np.zeros(n), np.zeros(n)
    for bar in range(bars):
        notes = chord(root, progression[(bar // 2) % len(progression)])
        t0 = bar * 4 * beat
        # pad: soft sustained chord, spread across the stereo field
        for j, m in enumerate(notes):
            sig = 0.05 * tone(freq(m), 4 * beat + 2.0, 0.6, 3.0, [(1, 1.0), (2, 0.25), (3, 0.08)])
            pan = 0.3 + 0.4 * j / 3
            add(left, t0, sig * (1 - pan))
            add(right, t0, sig * pan)
        # bass on beats one and three
        for b in (0, 2):
            sig = 0.16 * tone(freq(notes[0] - 12), 2 * beat, 0.01, 0.8, [(1, 1.0), (2, 0.3)])
            add(left, t0 + b * beat, sig)
            add(right, t0 + b * beat, sig)
        # arpeggio in eighths, a little humanised, an octave up
        for k, idx in enumerate(pattern):
            m = notes[idx % 4] + 12
            vel = 0.08 * (1.0 if k % 2 == 0 else 0.7) * rng.uniform(0.85, 1.0)
            sig = vel * tone(freq(m), 1.6, 0.005, 0.45, [(1, 1.0), (2, 0.35), (3, 0.12), (4, 0.05)])
            start = t0 + k * beat / 2 + rng.uniform(0, 0.01)
            pan = 0.35 + 0.3 * ((k % 4) / 3)
            add(left, start, sig * (1 - pan))
            add(right, start, sig * pan)
    stereo = np.stack([left, right], axis=1)
    stereo *= 0.8 / max(1e-9, np.abs(stereo).max())
    return (stereo * 32767).astype("<i2")


def main(out, ogg=False):
    os.makedirs(out, exist_ok=True)
    codec = ["-c:a", "libvorbis", "-q:a", "3"] if ogg else ["-c:a", "libmp3lame", "-b:a", "80k"]
    for name, params in (OGG_TRACKS if ogg else TRACKS).items():
        pcm = render(*params)
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "s16le", "-ar", str(RATE), "-ac", "2", "-i", "-"] +
                       codec + ["-map_metadata", "-1", "-fflags", "+bitexact", os.path.join(out, name)],
                       input=pcm.tobytes(), check=True)


if __name__ == "__main__":
    if sys.argv[1] == "--ogg":
        main(sys.argv[2], ogg=True)
    else:
        main(sys.argv[1])
