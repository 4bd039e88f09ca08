#!/usr/bin/python3
"""Spoken keywords of the computer players, German and English, male and
female, spoken by espeak-ng, trimmed and levelled here and encoded as OGG
Vorbis by oggenc (one encoder run per batch keeps process start-ups few).

  voices.py <out-folder>      writes <word>_<m|w>[_eng].ogg for every keyword

File names follow the program's rule: the keyword in lower case (ASCII
letters only) with ö, ä, ü written as oe, ae, ue.
"""
import concurrent.futures
import io
import os
import subprocess
import sys
import tempfile
import wave

import numpy as np

# keyword: (German words, English words)
GAME_WORDS = {
    "KONTRA": ("Kontra", "Contra"),
    "RE": ("Re", "Re"),
    "KLOPFEN": ("Klopfen", "Knock"),
    "KEINE90": ("Keine neunzig", "No ninety"),
    "KEINE60": ("Keine sechzig", "No sixty"),
    "KEINE30": ("Keine dreißig", "No thirty"),
    "SCHWARZ": ("Schwarz", "Black"),
    "GESUND": ("Gesund", "No reservation"),
    "VORBEHALT": ("Vorbehalt", "Reservation"),
    "PFLICHTSOLO": ("Pflichtsolo", "Compulsory solo"),
    "LUSTSOLO": ("Lustsolo", "Voluntary solo"),
    "HOCHZEIT": ("Hochzeit", "Marriage"),
    "EINMISCHEN": ("Einmischen", "Throw in"),
    "SCHWEIN": ("Schwein", "Pig"),
    "SCHWEINE": ("Schweine", "Pigs"),
    "ERSTES": ("Erstes", "First"),
    "ZWEITES": ("Zweites", "Second"),
    "BEIDE": ("Beide", "Both"),
    "ALS": ("als", "as"),
    "NORMALES_SOLO": ("Normales Solo", "Normal solo"),
    "SOLOK": ("Solo", "solo"),
    "FLEISCHLOSER": ("Fleischloser", "Meatless"),
    "KOEHLER": ("Köhler", "Charcoal burner"),
    "SOKRATES": ("Sokrates", "Socrates"),
    "REINES": ("Reines", "Pure"),
    "JA": ("Ja", "Yes"),
    "NEIN": ("Nein", "No"),
}

CARD_WORDS = {
    "Neun": ("Neun", "Nine"), "Bube": ("Bube", "Jack"), "Unter": ("Unter", "Jack"),
    "Jack": ("Jack", "Jack"), "Dame": ("Dame", "Queen"), "Ober": ("Ober", "Queen"),
    "Queen": ("Queen", "Queen"), "König": ("König", "King"), "King": ("King", "King"),
    "Zehn": ("Zehn", "Ten"), "Ass": ("Ass", "Ace"), "Ace": ("Ace", "Ace"),
    "Neunen": ("Neunen", "Nines"), "Buben": ("Buben", "Jacks"), "Jacks": ("Jacks", "Jacks"),
    "Damen": ("Damen", "Queens"), "Queens": ("Queens", "Queens"), "Könige": ("Könige", "Kings"),
    "Kings": ("Kings", "Kings"), "Zehnen": ("Zehnen", "Tens"), "Asse": ("Asse", "Aces"),
    "Aces": ("Aces", "Aces"), "Karo": ("Karo", "Diamonds"), "Schellen": ("Schellen", "Diamonds"),
    "Diamonds": ("Diamonds", "Diamonds"), "Herz": ("Herz", "Hearts"), "Rot": ("Rot", "Hearts"),
    "Hearts": ("Hearts", "Hearts"), "Pik": ("Pik", "Spades"), "Blatt": ("Blatt", "Spades"),
    "Spades": ("Spades", "Spades"), "Kreuz": ("Kreuz", "Clubs"), "Eichel": ("Eichel", "Clubs"),
    "Clubs": ("Clubs", "Clubs"),
}

VOICES = {  # (gender suffix, English?) -> espeak-ng voice, pitch
    ("_M", False): ("de+m3", 45), ("_W", False): ("de+f2", 55),
    ("_M", True): ("en-gb+m3", 45), ("_W", True): ("en-gb+f2", 55),
}


def file_name(word):
    name = "".join(c.lower() if "A" <= c <= "Z" else c for c in word)
    return name.replace("ö", "oe").replace("ä", "ae").replace("ü", "ue")


def jobs():
    for gender in ("_M", "_W"):
        for english in (True, False):
            lang = "_ENG" if english else ""
            for word, texts in list(GAME_WORDS.items()) + list(CARD_WORDS.items()):
                yield (file_name(word + gender + lang) + ".ogg", VOICES[(gender, english)], texts[1 if english else 0])


def speak(tmp, job):
    """Speaks one keyword into tmp/<name>.wav, without the silence around it."""
    name, (voice, pitch), text = job
    raw = subprocess.run(["espeak-ng", "-v", voice, "-p", str(pitch), "-s", "155", "--stdout", text],
                         check=True, capture_output=True).stdout
    with wave.open(io.BytesIO(raw)) as w:
        rate = w.getframerate()
        pcm = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64)
    loud = np.nonzero(np.abs(pcm) > 0.02 * max(1.0, np.abs(pcm).max()))[0]
    if len(loud):
        pad = int(0.02 * rate)
        pcm = pcm[max(0, loud[0] - pad):loud[-1] + pad]
    pcm *= 0.7 * 32767 / max(1.0, np.abs(pcm).max())
    path = os.path.join(tmp, name[:-4] + ".wav")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(pcm.astype("<i2").tobytes())
    return path


def main(out):
    os.makedirs(out, exist_ok=True)
    all_jobs = list(jobs())
    workers = os.cpu_count() or 2
    with tempfile.TemporaryDirectory() as tmp:
        with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
            wavs = list(pool.map(lambda j: speak(tmp, j), all_jobs))
        batches = [wavs[i::workers] for i in range(workers)]
        encoders = [subprocess.Popen(["oggenc", "-Q", "-q", "3", "--discard-comments"] + b) for b in batches if b]
        if any(e.wait() != 0 for e in encoders):
            sys.exit("oggenc failed")
        for wav in wavs:
            os.replace(wav[:-4] + ".ogg", os.path.join(out, os.path.basename(wav)[:-4] + ".ogg"))
    print("voices: %d files" % len(all_jobs))


if __name__ == "__main__":
    main(sys.argv[1])
