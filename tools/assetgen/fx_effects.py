"""The game's sound effects, each a short function from a seeded random source to mono samples.

Pitches are MIDI note numbers; the pops climb a major pentatonic scale so a cascade sings
upwards. Every effect ends in silence and starts from it (fade_edges), so none clicks.
"""
import math
import random

from fx_synth import (RATE, TAU, adsr, apply, expdecay, fade_edges, fm, harmonics, highpass,
                      lowpass, midi_hz, mix_into, noise, samples, scale, sine, soft_clip, sweep)


def bell(note, seconds, ratio=2.0, index=2.2, decay=0.25, gain=1.0):
    """A sweet struck tone: FM with a modulator that dies away faster than the note."""
    n = samples(seconds)
    tone = fm(midi_hz(note), n, ratio, index, decay * 0.4)
    return scale(apply(tone, expdecay(n, decay)), gain)


def pop(level):
    """Pop 1..5: a round 'blup' whose pitch climbs with the combo."""
    note = (72, 74, 76, 79, 81)[level - 1]
    f = midi_hz(note)
    n = samples(0.24)
    body = apply(sine(sweep(f * 0.55, f * 1.15, n, curve=0.25), n), expdecay(n, 0.055, attack=0.003))
    shine = bell(note + 12, 0.24, ratio=2.0, index=1.2, decay=0.06, gain=0.25)
    rng = random.Random(100 + level)
    tick = apply(highpass(noise(samples(0.012), rng), 2500), expdecay(samples(0.012), 0.003))
    out = [0.0] * n
    mix_into(out, body, 0, 0.8)
    mix_into(out, shine)
    mix_into(out, tick, 0, 0.12)
    return fade_edges(out, 0.002, 0.03)


def swap_error():
    """Two dull, falling notes: 'uh-uh'."""
    out = [0.0] * samples(0.36)
    for i, note in enumerate((57, 53)):
        n = samples(0.16)
        tone = harmonics(midi_hz(note), n, [1, 0.5, 0.33, 0.2, 0.12])
        tone = lowpass(apply(tone, adsr(n, 0.008, 0.05, 0.6, 0.06)), 1400)
        mix_into(out, tone, samples(0.17 * i), 0.55)
    return fade_edges(out, 0.002, 0.03)


def drop():
    """A soft wooden knock of a piece landing."""
    n = samples(0.16)
    knock = apply(sine(sweep(300, 140, n, curve=0.3), n), expdecay(n, 0.04))
    rng = random.Random(7)
    thud = apply(lowpass(noise(n, rng), 900), expdecay(n, 0.012))
    out = [0.0] * n
    mix_into(out, knock, 0, 0.7)
    mix_into(out, thud, 0, 0.5)
    return fade_edges(out, 0.001, 0.03)


def stripe():
    """'tiao': a bright zap that sweeps across the row, trailing a whoosh."""
    n = samples(0.55)
    rng = random.Random(11)
    cut = sweep(700, 7000, n, curve=0.5)
    whoosh = apply(lowpass(highpass(noise(n, rng), 400), cut), adsr(n, 0.03, 0.15, 0.45, 0.3))
    zap_n = samples(0.35)
    zap = sine(sweep(380, 1900, zap_n, curve=0.6), zap_n)
    zap = apply(zap, expdecay(zap_n, 0.12, attack=0.004))
    sparkle = bell(96, 0.4, ratio=3.0, index=1.5, decay=0.12, gain=0.18)
    out = [0.0] * n
    mix_into(out, whoosh, 0, 0.5)
    mix_into(out, zap, 0, 0.45)
    mix_into(out, sparkle, samples(0.04))
    return fade_edges(out, 0.002, 0.06)


def bomb_blast(seconds=0.9, depth=1.0, seed=13):
    """'bz': a round boom with a crackle of sugar; deeper and longer with `depth`."""
    n = samples(seconds)
    rng = random.Random(seed)
    boom = apply(sine(sweep(95 / depth, 38 / depth, n, curve=0.4), n), expdecay(n, 0.22 * depth, attack=0.004))
    rumble = apply(lowpass(noise(n, rng), sweep(5000, 220, n, curve=0.35)), expdecay(n, 0.18 * depth, attack=0.002))
    crackle = [0.0] * n
    for _ in range(int(40 * depth)):
        at = int(rng.random() ** 1.6 * n * 0.7)
        length = samples(0.006)
        grain = apply(highpass(noise(length, rng), 3000), expdecay(length, 0.0015))
        mix_into(crackle, grain, at, 0.3 * (1 - at / n))
    out = [0.0] * n
    mix_into(out, boom, 0, 0.9)
    mix_into(out, rumble, 0, 0.8)
    mix_into(out, crackle)
    return fade_edges(soft_clip(out, 1.4), 0.001, 0.12)


def colour_bomb():
    """'cs': a swirl of rising bells over a swelling hum, with a glitter tail."""
    n = samples(1.2)
    out = [0.0] * n
    for i, note in enumerate((84, 88, 91, 96, 100, 103)):
        mix_into(out, bell(note, 0.5, ratio=2.0, index=1.8, decay=0.18, gain=0.3), samples(0.055 * i))
    hum_n = samples(0.9)
    hum = apply(harmonics(sweep(110, 220, hum_n, curve=0.7), hum_n, [1, 0.4, 0.2]), adsr(hum_n, 0.25, 0.2, 0.6, 0.4))
    mix_into(out, lowpass(hum, 900), 0, 0.4)
    rng = random.Random(17)
    glitter = apply(highpass(noise(n, rng), 6000), adsr(n, 0.3, 0.3, 0.4, 0.5))
    mix_into(out, glitter, 0, 0.12)
    return fade_edges(out, 0.002, 0.1)


def special_created():
    """'teshu_candy': a bright two-note chime for a new special piece."""
    out = [0.0] * samples(0.75)
    mix_into(out, bell(88, 0.6, ratio=3.0, index=1.6, decay=0.2, gain=0.45))
    mix_into(out, bell(95, 0.6, ratio=3.0, index=1.6, decay=0.22, gain=0.45), samples(0.09))
    mix_into(out, bell(100, 0.5, ratio=2.0, index=1.0, decay=0.15, gain=0.15), samples(0.09))
    return fade_edges(out, 0.002, 0.06)


def fruit_out():
    """'xr_down': a slide whistle up and a cheerful three-note answer as the fruit leaves."""
    out = [0.0] * samples(0.95)
    n = samples(0.3)
    whistle = apply(sine(sweep(520, 1250, n, curve=0.8), n), adsr(n, 0.02, 0.05, 0.8, 0.08))
    mix_into(out, whistle, 0, 0.35)
    for i, note in enumerate((79, 84, 88)):
        mix_into(out, bell(note, 0.5, ratio=2.0, index=1.4, decay=0.2, gain=0.4), samples(0.28 + 0.09 * i))
    return fade_edges(out, 0.002, 0.08)


def star():
    """A twinkle for a star that lights."""
    out = [0.0] * samples(0.8)
    mix_into(out, bell(96, 0.7, ratio=3.5, index=1.2, decay=0.25, gain=0.4))
    mix_into(out, bell(103, 0.7, ratio=3.5, index=1.2, decay=0.2, gain=0.3), samples(0.05))
    mix_into(out, bell(108, 0.5, ratio=2.0, index=0.8, decay=0.12, gain=0.2), samples(0.12))
    rng = random.Random(19)
    n = samples(0.5)
    mix_into(out, apply(highpass(noise(n, rng), 7000), expdecay(n, 0.12)), 0, 0.08)
    return fade_edges(out, 0.002, 0.08)


def brass(note, seconds, gain=1.0):
    """A soft horn: rich partials behind a low-pass that opens with the attack."""
    n = samples(seconds)
    tone = harmonics(midi_hz(note), n, [1, 0.55, 0.4, 0.28, 0.2, 0.13, 0.08])
    env = adsr(n, 0.03, 0.1, 0.7, min(0.15, seconds / 2))
    opening = [900 + 3000 * e for e in env]
    return scale(lowpass(apply(tone, env), opening), gain)


def achieve():
    """A short fanfare for the bonus."""
    out = [0.0] * samples(1.4)
    for i, (note, length) in enumerate(((67, 0.14), (72, 0.14), (76, 0.14), (79, 0.75))):
        mix_into(out, brass(note, length, 0.35), samples(0.13 * i))
    for note in (72, 76, 79):
        mix_into(out, brass(note - 12, 0.85, 0.13), samples(0.39))
    mix_into(out, bell(91, 0.6, decay=0.25, gain=0.2), samples(0.39))
    return fade_edges(out, 0.002, 0.12)


def button_click():
    """A tiny, round tick."""
    n = samples(0.07)
    tick = apply(sine(sweep(1900, 1100, n, curve=0.3), n), expdecay(n, 0.012, attack=0.001))
    body = apply(sine(620, n), expdecay(n, 0.018, attack=0.001))
    out = [0.0] * n
    mix_into(out, tick, 0, 0.45)
    mix_into(out, body, 0, 0.35)
    return fade_edges(out, 0.001, 0.015)


def epiano(note, seconds, gain=1.0):
    n = samples(seconds)
    return scale(apply(fm(midi_hz(note), n, 1.0, 1.6, 0.3), expdecay(n, 0.7)), gain)


def win():
    """The win jingle: a skipping melody up to the octave over bright chords."""
    out = [0.0] * samples(2.8)
    beat = 0.16
    tune = [(72, 1), (76, 1), (79, 1), (84, 2), (81, 1), (83, 1), (84, 5)]
    t = 0.0
    for note, beats in tune:
        mix_into(out, bell(note, beats * beat + 0.6, ratio=2.0, index=1.5, decay=0.35, gain=0.4), samples(t))
        mix_into(out, brass(note, beats * beat * 0.95, 0.16), samples(t))
        t += beats * beat
    for at, chord in ((0.0, (60, 64, 67)), (3 * beat, (65, 69, 72)), (6 * beat, (67, 71, 74)), (7 * beat, (60, 64, 67, 72))):
        for note in chord:
            mix_into(out, epiano(note, 1.3 if at else 0.6, 0.12), samples(at))
        mix_into(out, epiano(chord[0] - 24, 1.2, 0.25), samples(at))
    return fade_edges(out, 0.002, 0.3)


def fail():
    """The fail jingle: a sad trombone sliding down, with a kind chord at the end."""
    out = [0.0] * samples(2.4)
    t = 0.0
    for note, length in ((67, 0.3), (66, 0.3), (65, 0.3), (64, 1.1)):
        n = samples(length)
        f = midi_hz(note)
        if length > 0.5:  # the last note wobbles
            freq = [f * (1 + 0.012 * (i / n) * math.sin(TAU * 5.5 * i / RATE)) for i in range(n)]
        else:
            freq = f
        tone = harmonics(freq, n, [1, 0.6, 0.35, 0.2, 0.1])
        env = adsr(n, 0.04, 0.1, 0.75, min(0.2, length * 0.6))
        mix_into(out, lowpass(apply(tone, env), 1600), samples(t), 0.4)
        t += length
    for note in (52, 55, 60):
        mix_into(out, epiano(note, 1.4, 0.1), samples(0.9))
    return fade_edges(out, 0.002, 0.3)


def time_bomb():
    """The time bomb going off: a longer, deeper blast than the board's bombs."""
    return bomb_blast(seconds=1.8, depth=1.6, seed=23)


# Peak level in dB below full scale where it differs from -1: sounds heard many times a move sit
# lower, so a cascade's knocks and the menus' clicks never shout over the pops and blasts.
LEVELS = {
    "drop.wav": -7.0,
    "button_click.wav": -4.0,
    "swap_error.wav": -3.0,
    "pop1.wav": -2.0, "pop2.wav": -2.0, "pop3.wav": -2.0, "pop4.wav": -2.0, "pop5.wav": -2.0,
}

# File under sounds/ -> the function that makes it (all WAV but the MP3 blast).
EFFECTS = {
    "pop1.wav": lambda: pop(1),
    "pop2.wav": lambda: pop(2),
    "pop3.wav": lambda: pop(3),
    "pop4.wav": lambda: pop(4),
    "pop5.wav": lambda: pop(5),
    "swap_error.wav": swap_error,
    "drop.wav": drop,
    "tiao.wav": stripe,
    "bz.wav": bomb_blast,
    "cs.wav": colour_bomb,
    "teshu_candy.wav": special_created,
    "xr_down.wav": fruit_out,
    "star.wav": star,
    "achieve.wav": achieve,
    "button_click.wav": button_click,
    "win.wav": win,
    "fail.wav": fail,
    "bomb.mp3": time_bomb,
}
