"""The two background loops: soft instruments, real chord progressions, seeded melodies.

A song is a tempo, a form of eight-bar sections over named chords, and an arrangement that
turns each bar into notes for a few instruments. Notes that ring past the end of the loop
are folded back onto its start, so the loop's end flows into its beginning without a seam.
The melody is written by a seeded generator that thinks in motifs: a two-bar idea, repeated,
answered, and closed by a cadence on the chord's root.
"""
import math
import random

from fx_synth import (RATE, adsr, apply, expdecay, fm, harmonics, highpass, lowpass, midi_hz, mix_into, noise,
                      pluck, samples, scale, sine, sweep, triangle)

# ---------------------------------------------------------------- harmony

NOTE = {"C": 0, "C#": 1, "Db": 1, "D": 2, "Eb": 3, "E": 4, "F": 5, "F#": 6, "Gb": 6, "G": 7, "Ab": 8, "A": 9,
        "Bb": 10, "B": 11}
QUALITY = {"": (0, 4, 7), "m": (0, 3, 7), "7": (0, 4, 7, 10), "maj7": (0, 4, 7, 11), "m7": (0, 3, 7, 10),
           "sus4": (0, 5, 7), "add9": (0, 4, 7, 14), "sus2": (0, 2, 7)}
MAJOR = (0, 2, 4, 5, 7, 9, 11)


def parse_chord(name):
    """'Dm7' -> (root pitch class, intervals)."""
    root = name[:2] if len(name) > 1 and name[1] in "#b" else name[:1]
    return NOTE[root], QUALITY[name[len(root):]]


def voicing(name, low=53, high=72):
    """The chord's tones as close voicing within [low, high], root position or an inversion."""
    root, intervals = parse_chord(name)
    pcs = [(root + i) % 12 for i in intervals[:4]]
    notes = sorted({n for n in range(low, high + 1) if n % 12 in pcs})
    # keep at most one of each pitch class, lowest first, so voicings stay light
    seen, out = set(), []
    for n in notes:
        if n % 12 not in seen:
            seen.add(n % 12)
            out.append(n)
    return out


def chord_tones(name):
    root, intervals = parse_chord(name)
    return {(root + i) % 12 for i in intervals}


def bass_note(name, low=36):
    root, _ = parse_chord(name)
    n = low + (root - low) % 12
    return n


# ---------------------------------------------------------------- instruments (mono, cached)

_cache = {}


def cached(fn):
    def wrapper(*args):
        key = (fn.__name__,) + args
        if key not in _cache:
            _cache[key] = fn(*args)
        return _cache[key]
    wrapper.__name__ = fn.__name__
    return wrapper


def _release(n, seconds):
    """1 until the last `seconds`, then a smooth fall to 0: every note ends at silence."""
    r = min(n, samples(seconds))
    env = [1.0] * n
    for i in range(r):
        env[n - 1 - i] = 0.5 - 0.5 * math.cos(math.pi * i / r)
    return env


@cached
def epiano(note, seconds):
    n = samples(seconds + 0.5)
    tone = fm(midi_hz(note), n, 1.0, 1.3, 0.35)
    tine = scale(fm(midi_hz(note) * 4, n, 1.0, 0.5, 0.05), 0.08)
    tone = [a + b for a, b in zip(tone, tine)]
    return apply(apply(tone, expdecay(n, 1.1, attack=0.004)), _release(n, 0.5))


@cached
def pad(note, seconds):
    n = samples(seconds + 1.0)
    f = midi_hz(note)
    tone = [a + b for a, b in zip(triangle(f * 1.003, n), triangle(f * 0.997, n))]
    tone = lowpass(lowpass(tone, 1300), 2200)
    return apply(apply(tone, adsr(n, 0.7, 0.4, 0.75, 0.0)), _release(n, 1.0))


@cached
def flute(note, seconds):
    n = samples(seconds + 0.12)
    f = midi_hz(note)
    onset = samples(0.25)
    freq = [f * (1 + 0.0045 * min(1.0, i / onset if onset else 1) * math.sin(2 * math.pi * 5.2 * i / RATE))
            for i in range(n)]
    tone = harmonics(freq, n, [1, 0.32, 0.12, 0.05])
    breath = lowpass(highpass(noise(n, random.Random(note)), 1500), 5000)
    tone = [t + 0.03 * b for t, b in zip(tone, breath)]
    return apply(apply(tone, adsr(n, 0.05, 0.15, 0.8, 0.0)), _release(n, 0.14))


@cached
def musicbox(note, seconds):
    n = samples(max(seconds, 0.6) + 0.3)
    f = midi_hz(note)
    body = sine(f, n)
    ping = apply(sine(f * 4.0, n), expdecay(n, 0.08))
    tone = [a + 0.25 * b for a, b in zip(body, ping)]
    return apply(apply(tone, expdecay(n, 0.45, attack=0.002)), _release(n, 0.2))


@cached
def marimba(note, seconds):
    n = samples(min(seconds, 0.6) + 0.35)
    f = midi_hz(note)
    body = sine(f, n)
    knock = apply(sine(f * 3.93, n), expdecay(n, 0.03))
    bar = apply(sine(f * 9.2, n), expdecay(n, 0.008))
    tone = [a + 0.3 * b + 0.08 * c for a, b, c in zip(body, knock, bar)]
    return apply(apply(tone, expdecay(n, 0.28, attack=0.002)), _release(n, 0.15))


@cached
def guitar(note, seconds):
    n = samples(seconds + 0.3)
    tone = pluck(midi_hz(note), n, random.Random(note * 7 + 1), brightness=0.35, decay=0.995)
    return apply(lowpass(tone, 3500), _release(n, 0.25))


@cached
def bass(note, seconds):
    n = samples(seconds + 0.1)
    tone = harmonics(midi_hz(note), n, [1, 0.35, 0.12])
    tone = lowpass(tone, 700)
    return apply(apply(tone, adsr(n, 0.008, 0.2, 0.65, 0.0)), _release(n, 0.1))


@cached
def kick():
    n = samples(0.3)
    body = apply(sine(sweep(130, 48, n, curve=0.35), n), expdecay(n, 0.09, attack=0.001))
    return apply(body, _release(n, 0.05))


@cached
def rim():
    n = samples(0.12)
    snap = apply(lowpass(highpass(noise(n, random.Random(5)), 1800), 7000), expdecay(n, 0.03, attack=0.001))
    tone = apply(sine(sweep(420, 300, n), n), expdecay(n, 0.02, attack=0.001))
    return apply([a + 0.5 * b for a, b in zip(snap, tone)], _release(n, 0.03))


@cached
def shaker(variant):
    n = samples(0.09)
    grains = highpass(noise(n, random.Random(31 + variant)), 6500)
    return apply(apply(grains, adsr(n, 0.012, 0.02, 0.4, 0.0)), _release(n, 0.05))


# ---------------------------------------------------------------- melody

RHYTHMS = [  # one bar in eighth notes; negative numbers are rests
    [2, 2, 2, 2], [3, 1, 2, 2], [2, 1, 1, 4], [1, 1, 2, 4], [2, 2, 4], [3, 3, 2],
    [4, 2, 2], [1, 1, 1, 1, 2, 2], [-2, 2, 2, 2], [2, 2, 1, 1, 2], [-1, 1, 2, 1, 1, 2],
]
CADENCES = [[2, 6], [4, 4], [2, 2, 4], [8]]


def scale_notes(key_pc, low, high):
    return [n for n in range(low, high + 1) if (n - key_pc) % 12 in MAJOR]


def pick_pitch(rng, candidates, prev, tones, strong, centre):
    """A melody note: chord tones on strong beats, small steps, a pull back towards the centre."""
    weights = []
    for n in candidates:
        leap = abs(n - prev)
        w = 1.0 / (1 + max(0, leap - 2) ** 1.5)
        if leap == 0:
            w *= 0.35
        if n % 12 in tones:
            w *= 4.0 if strong else 1.6
        elif strong:
            w *= 0.15
        w *= 1.0 / (1 + (abs(n - centre) / 7.0) ** 2)
        weights.append(w)
    return rng.choices(candidates, weights)[0]


def phrase(rng, chords, key_pc, low, high, start):
    """Eight bars of melody over eight chords: (bar, eighth, length in eighths, note) tuples."""
    pool = scale_notes(key_pc, low, high)
    centre = (low + high) // 2
    rhythms = [rng.choice(RHYTHMS), rng.choice(RHYTHMS)]
    rhythms += rhythms  # bars 3-4 answer the motif in its own rhythm
    rhythms += [rhythms[0], rhythms[1] if rng.random() < 0.5 else rng.choice(RHYTHMS), rng.choice(RHYTHMS),
                rng.choice(CADENCES)]
    notes, prev = [], start
    for bar, cells in enumerate(rhythms):
        pos = 0
        copy_of = bar - 4 if bar in (4, 5) else None
        if copy_of is not None and chords[bar] == chords[copy_of]:
            notes += [(bar, p, ln, n) for b, p, ln, n in notes if b == copy_of]
            prev = notes[-1][3] if notes else prev
            continue
        for i, ln in enumerate(cells):
            if ln < 0:
                pos += -ln
                continue
            tones = chord_tones(chords[bar])
            last = bar == 7 and i == len(cells) - 1
            if last:  # close on the root of the last chord, near where the tune is
                root = parse_chord(chords[bar])[0]
                choices = [n for n in pool if n % 12 == root] or pool
                n = min(choices, key=lambda c: abs(c - prev))
            else:
                n = pick_pitch(rng, pool, prev, tones, strong=pos in (0, 4), centre=centre)
            notes.append((bar, pos, ln, n))
            prev = n
            pos += ln
    return notes, prev


# ---------------------------------------------------------------- songs

class Song:
    """A loop: tempo, sections of chords, and what plays over them."""

    def __init__(self, bpm, sections, key, seed):
        self.bpm, self.key = bpm, key
        self.beat = 60.0 / bpm
        self.bar = 4 * self.beat
        self.eighth = self.beat / 2
        self.sections = sections  # [(name, [8 or 4 chords])]
        self.bars = [(name, c) for name, chords in sections for c in chords]
        self.length = samples(len(self.bars) * self.bar)
        self.rng = random.Random(seed)
        self.left = [0.0] * self.length
        self.right = [0.0] * self.length

    def at(self, bar, eighth=0.0):
        return samples(bar * self.bar + eighth * self.eighth)

    def play(self, sound, start, gain, pan=0.0, jitter=0.0):
        """Mixes a mono sound at sample `start`; pan -1 left .. 1 right (equal power)."""
        if jitter:
            start += int(self.rng.uniform(-jitter, jitter) * RATE)
        angle = (pan + 1) * math.pi / 4
        mix_into(self.left, sound, start, gain * math.cos(angle), wrap=True)
        mix_into(self.right, sound, start, gain * math.sin(angle), wrap=True)

    def melody(self, instrument, low, high, gain, pan, sections, octave_double=None):
        """Writes one generated phrase per eight-bar section named in `sections`; equal names, equal tunes."""
        written, prev, bar0 = {}, (low + high) // 2, 0
        for name, chords in self.sections:
            if name in sections and len(chords) == 8:
                if name not in written:
                    written[name], prev = phrase(self.rng, chords, self.key, low, high, prev)
                for bar, pos, ln, note in written[name]:
                    start = self.at(bar0 + bar, pos)
                    length = ln * self.eighth * 0.92
                    self.play(instrument(note, round(length, 3)), start, gain, pan, jitter=0.004)
                    if octave_double:
                        double_instrument, double_gain = octave_double
                        self.play(double_instrument(note + 12, round(length, 3)), start, double_gain, -pan)
            bar0 += len(chords)


def menu_song():
    """bg1: the menus. F major, unhurried; flute over electric piano and pads, a brushed shaker."""
    intro = ["Fmaj7", "Dm7", "Bbmaj7", "Csus4"]
    verse = ["F", "Dm", "Bb", "C", "F", "Am", "Bb", "C"]
    bridge = ["Gm7", "C", "Am7", "Dm", "Bbmaj7", "C", "Fadd9", "C7"]
    song = Song(88, [("intro", intro), ("A", verse), ("A", verse), ("B", bridge), ("A", verse)], NOTE["F"],
                seed=1)
    arpeggio = [0, 1, 2, 1, 3, 1, 2, 1]  # the chord's tones, broken in eighths
    for b, (section, chord) in enumerate(song.bars):
        tones = voicing(chord, 53, 70)
        for i, idx in enumerate(arpeggio):
            note = tones[idx % len(tones)] + (12 if idx == 3 and len(tones) < 4 else 0)
            song.play(epiano(note, round(song.eighth * 2.5, 3)), song.at(b, i), 0.11, pan=-0.25, jitter=0.003)
        for note in voicing(chord, 60, 76)[:3]:
            song.play(pad(note, round(song.bar, 3)), song.at(b), 0.05, pan=0.35)
        root = bass_note(chord)
        song.play(bass(root, round(song.beat * 1.4, 3)), song.at(b), 0.28)
        song.play(bass(root + (7 if b % 2 else 12), round(song.beat * 0.9, 3)), song.at(b, 5), 0.2)
        if section != "intro":
            for i in range(8):
                song.play(shaker(i % 2), song.at(b, i), 0.05 if i % 2 else 0.035, pan=0.5, jitter=0.004)
    song.melody(flute, 65, 84, 0.2, 0.15, {"A", "B"}, octave_double=(musicbox, 0.05))
    return song


def play_song():
    """bg2: the board. C major, bright and bouncing; marimba tune, plucked chords, light drums."""
    intro = ["C", "G", "Am", "F"]
    verse = ["C", "G", "Am", "F", "C", "G", "F", "G"]
    chorus = ["F", "G", "Em7", "Am", "Dm7", "G", "C", "G7"]
    song = Song(108, [("intro", intro), ("A", verse), ("B", chorus), ("A", verse), ("C", verse), ("B", chorus)],
                NOTE["C"], seed=2)
    for b, (section, chord) in enumerate(song.bars):
        tones = voicing(chord, 55, 72)
        for eighth in (1, 3, 5, 7):  # off-beat strums
            for k, note in enumerate(tones[:3]):
                song.play(guitar(note, round(song.eighth * 1.6, 3)), song.at(b, eighth) + samples(0.008 * k), 0.07,
                          pan=0.3, jitter=0.002)
        for note in voicing(chord, 60, 76)[:3]:
            song.play(pad(note, round(song.bar, 3)), song.at(b), 0.03, pan=-0.4)
        root = bass_note(chord)
        for eighth, offset, length in ((0, 0, 1.4), (3, 12, 0.5), (4, 7, 1.0), (6, 12, 0.6)):
            song.play(bass(root + offset, round(song.eighth * length, 3)), song.at(b, eighth), 0.25)
        song.play(kick(), song.at(b, 0), 0.42)
        song.play(kick(), song.at(b, 4), 0.36)
        if section != "intro":
            song.play(rim(), song.at(b, 2), 0.16, pan=-0.1)
            song.play(rim(), song.at(b, 6), 0.16, pan=-0.1)
        for i in range(8):
            song.play(shaker(i % 2), song.at(b, i), 0.06 if i % 2 else 0.04, pan=0.45, jitter=0.003)
    song.melody(marimba, 67, 86, 0.3, -0.15, {"A", "B", "C"}, octave_double=(musicbox, 0.04))
    return song


SONGS = {"bg1.mp3": menu_song, "bg2.mp3": play_song}
