#!/usr/bin/env python3
"""Synthesises the game's sound effects and music loop into assets/Audio/*.wav.

Everything is made from code (oscillators, noise and envelopes) with a fixed seed,
so running it again gives the same files. Usage: tools/sfx/make_sounds.py [OUT_DIR]
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 22050
rng = random.Random(7)


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def mix_into(buf, part, at=0.0, gain=1.0):
    start = int(at * RATE)
    need = start + len(part)
    if need > len(buf):
        buf.extend([0.0] * (need - len(buf)))
    for i, v in enumerate(part):
        buf[start + i] += v * gain
    return buf


def envelope(n, attack, decay_rate):
    """Fast attack, then exponential decay (decay_rate per second)."""
    a = max(1, int(attack * RATE))
    out = []
    for i in range(n):
        t = i / RATE
        rise = min(1.0, i / a)
        out.append(rise * math.exp(-decay_rate * t))
    return out


def tone(freq0, seconds, freq1=None, shape="sine", attack=0.004, decay=6.0, vibrato=0.0):
    """A single voice gliding from freq0 to freq1 (exponentially)."""
    n = int(seconds * RATE)
    freq1 = freq1 or freq0
    env = envelope(n, attack, decay)
    out, phase = [], 0.0
    for i in range(n):
        k = i / max(1, n - 1)
        f = freq0 * (freq1 / freq0) ** k
        if vibrato:
            f *= 1 + vibrato * math.sin(2 * math.pi * 6 * i / RATE)
        phase += f / RATE
        p = phase % 1.0
        if shape == "sine":
            v = math.sin(2 * math.pi * p)
        elif shape == "triangle":
            v = 4 * abs(p - 0.5) - 1
        elif shape == "square":
            v = 0.6 if p < 0.5 else -0.6
        else:  # soft saw: a few harmonics only, so it never buzzes
            v = sum(math.sin(2 * math.pi * p * h) / h for h in range(1, 5)) * 0.6
        out.append(v * env[i])
    # A short fade at the end so no voice stops with a click.
    tail = min(n, int(0.01 * RATE))
    for i in range(tail):
        out[n - 1 - i] *= i / tail
    return out


def noise(seconds, decay=10.0, attack=0.002, lowpass=0.3):
    n = int(seconds * RATE)
    env = envelope(n, attack, decay)
    out, last = [], 0.0
    for i in range(n):
        last += lowpass * (rng.uniform(-1, 1) - last)
        out.append(last * env[i])
    return out


def bell(freq, seconds, decay=4.0):
    """Two inharmonic partials: a small glassy bell."""
    a = tone(freq, seconds, decay=decay)
    b = tone(freq * 2.76, seconds, decay=decay * 1.8)
    return [x + 0.35 * y for x, y in zip(a, b)]


def note(name):
    names = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    octave = int(name[-1])
    semis = names[name[0]] + (1 if "#" in name else 0) + 12 * (octave - 4)
    return 440.0 * 2 ** (semis / 12)


def normalise(buf, peak):
    top = max(1e-9, max(abs(v) for v in buf))
    return [v * peak / top for v in buf]


def write(path, buf, peak=0.8):
    buf = normalise(buf, peak)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, v)) * 32767)) for v in buf))


def swallow():
    # A round "bloop": a sine dropping an octave, with a soft click on top.
    body = tone(520, 0.16, 260, decay=14)
    click = noise(0.02, decay=120, lowpass=0.6)
    return mix_into(body, click, 0, 0.3)


def bomb():
    thump = tone(110, 0.5, 40, decay=7)
    crack = noise(0.45, decay=9, lowpass=0.5)
    return mix_into(thump, crack, 0, 0.8)


def level_up():
    out = silence(0.75)
    for i, n in enumerate(["C5", "E5", "G5", "C6"]):
        mix_into(out, bell(note(n), 0.5, decay=5), 0.08 * i, 0.8)
    mix_into(out, tone(note("C4"), 0.7, note("C5"), shape="triangle", decay=3), 0, 0.25)
    return out


def gate():
    whoosh = noise(0.35, decay=6, attack=0.12, lowpass=0.15)
    chime = bell(note("G5"), 0.35, decay=7)
    return mix_into(whoosh, chime, 0.08, 0.6)


def stone_hit():
    thud = tone(90, 0.35, 55, decay=12)
    grit = noise(0.25, decay=18, lowpass=0.35)
    return mix_into(thud, grit, 0, 0.7)


def stone_cover():
    slam = tone(70, 0.9, 35, decay=4.5)
    rumble = noise(0.9, decay=4, lowpass=0.08)
    mix_into(slam, rumble, 0, 1.4)
    return mix_into(slam, noise(0.1, decay=30, lowpass=0.5), 0, 0.5)


def rank_step():
    # Played with a rising pitch per mark, so it is one short pluck.
    return mix_into(tone(note("E5"), 0.16, shape="triangle", decay=18), bell(note("E6"), 0.12, decay=20), 0, 0.25)


def chest_land():
    knock = tone(150, 0.3, 90, decay=16)
    wood = noise(0.12, decay=30, lowpass=0.45)
    return mix_into(knock, wood, 0, 0.6)


def chest_open():
    out = silence(1.0)
    mix_into(out, tone(300, 0.25, 180, shape="triangle", decay=10), 0, 0.5)  # the creak of the lid
    for i, n in enumerate(["G5", "B5", "D6", "G6", "B6", "D7"]):
        mix_into(out, bell(note(n), 0.5, decay=6), 0.12 + 0.06 * i, 0.5)
    return out


def gem():
    return bell(note("A6"), 0.09, decay=40)


def button():
    return mix_into(tone(900, 0.05, 600, decay=60), noise(0.01, decay=200, lowpass=0.7), 0, 0.2)


def toggle():
    out = tone(700, 0.04, decay=70)
    return mix_into(out, tone(1050, 0.04, decay=70), 0.04, 1.0)


def music():
    """Eight bars at 112 bpm in C major: bass, plucked chords, a light beat. Loops cleanly:
    every voice dies away before the bar line it would cross at the end."""
    beat = 60 / 112
    bars = 8
    out = silence(bars * 4 * beat)
    chords = [["C4", "E4", "G4"], ["A3", "C4", "E4"], ["F3", "A3", "C4"], ["G3", "B3", "D4"]] * 2
    bass = ["C3", "A2", "F2", "G2"] * 2
    melody = ["E5", "G5", "A5", "G5", "E5", "D5", "C5", "D5",
              "E5", "G5", "C6", "B5", "A5", "G5", "E5", "G5"]
    for bar in range(bars):
        t0 = bar * 4 * beat
        for b in range(4):
            mix_into(out, tone(note(bass[bar]), beat * 0.9, shape="triangle", decay=3), t0 + b * beat, 0.55)
            mix_into(out, noise(0.05, decay=60, lowpass=0.9), t0 + b * beat + beat / 2, 0.12)
        for b in (0, 1.5, 2, 3.5):
            for n in chords[bar]:
                mix_into(out, tone(note(n), beat * 0.45, shape="saw", decay=9), t0 + b * beat, 0.12)
        for h in range(2):
            mix_into(out, bell(note(melody[bar * 2 + h]), beat * 1.8, decay=2.5), t0 + h * 2 * beat, 0.22)
    return out[: int(bars * 4 * beat * RATE)]


SOUNDS = {
    "Swallow": swallow, "Bomb": bomb, "Level Up": level_up, "Gate": gate,
    "Stone Hit": stone_hit, "Stone Cover": stone_cover, "Rank Step": rank_step,
    "Chest Land": chest_land, "Chest Open": chest_open, "Gem": gem,
    "Button": button, "Toggle": toggle,
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "assets", "Audio")
    os.makedirs(out_dir, exist_ok=True)
    for name, make in SOUNDS.items():
        write(os.path.join(out_dir, name + ".wav"), make())
    write(os.path.join(out_dir, "Music.wav"), music(), peak=0.6)


if __name__ == "__main__":
    main()
