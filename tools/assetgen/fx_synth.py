"""A small sound synthesizer in plain Python: oscillators, envelopes, filters, mixing, WAV output.

Signals are lists of floats at RATE samples per second, nominally within [-1, 1]. Everything
random takes an explicit random.Random, so a fixed seed gives the same samples every run.
"""
import math
import operator
import struct
import wave

RATE = 44100
TAU = 2 * math.pi


def samples(seconds):
    return max(0, int(round(seconds * RATE)))


def midi_hz(note):
    return 440.0 * 2 ** ((note - 69) / 12.0)


# ---------------------------------------------------------------- oscillators

def _phases(freq, n):
    """Running phase in cycles for a constant frequency or a per-sample list of them."""
    if isinstance(freq, (int, float)):
        step = freq / RATE
        return [i * step for i in range(n)]
    out, p = [0.0] * n, 0.0
    for i in range(n):
        out[i] = p
        p += freq[i] / RATE
    return out


def sine(freq, n, phase=0.0):
    sin = math.sin
    return [sin(TAU * (p + phase)) for p in _phases(freq, n)]


def triangle(freq, n):
    return [1 - 4 * abs((p + 0.25) % 1.0 - 0.5) for p in _phases(freq, n)]


def harmonics(freq, n, weights):
    """A sum of sine partials 1..k with the given weights: soft squares, reeds, flutes."""
    sin = math.sin
    ph = _phases(freq, n)
    out = [0.0] * n
    for k, w in enumerate(weights, start=1):
        if w:
            out = [o + w * sin(TAU * k * p) for o, p in zip(out, ph)]
    return out


def fm(freq, n, ratio, index, index_decay):
    """Two-operator FM: a sine carrier whose phase a sine modulator pushes; the push fades."""
    sin, exp = math.sin, math.exp
    k = 1.0 / (index_decay * RATE) if index_decay > 0 else 0.0
    step = freq / RATE
    return [sin(TAU * i * step + index * exp(-i * k) * sin(TAU * i * step * ratio)) for i in range(n)]


def noise(n, rng):
    r = rng.random
    return [2 * r() - 1 for _ in range(n)]


def pluck(freq, n, rng, brightness=0.5, decay=0.996):
    """A plucked string (Karplus-Strong): a burst of noise circulating in a damped delay line."""
    period = max(2, int(round(RATE / freq)))
    line = [rng.random() * 2 - 1 for _ in range(period)]
    line = lowpass(line, 1500 + 9000 * brightness)
    out = [0.0] * n
    idx, prev = 0, 0.0
    for i in range(n):
        cur = line[idx]
        out[i] = cur
        line[idx] = decay * 0.5 * (cur + prev)
        prev = cur
        idx += 1
        if idx == period:
            idx = 0
    return out


def sweep(f0, f1, n, curve=1.0):
    """Per-sample frequencies gliding from f0 to f1 (exponentially, shaped by curve)."""
    if n <= 1:
        return [float(f0)] * n
    ratio = f1 / f0
    return [f0 * ratio ** ((i / (n - 1)) ** curve) for i in range(n)]


# ---------------------------------------------------------------- envelopes

def adsr(n, attack, decay, sustain, release):
    """Attack, decay to the sustain level, hold, and release over the last `release` seconds."""
    a, d, r = samples(attack), samples(decay), samples(release)
    env = [0.0] * n
    for i in range(n):
        if i < a:
            v = i / a
        elif i < a + d:
            v = 1 - (1 - sustain) * (i - a) / d
        else:
            v = sustain
        left = n - i
        if left < r:
            v *= left / r
        env[i] = v
    return env


def expdecay(n, seconds, attack=0.002):
    """A quick rise and an exponential fall that loses 1/e every `seconds`, closed smoothly to
    zero over the last fifth (at most 60 ms), so a note cut to length never clicks."""
    a = max(1, samples(attack))
    k = 1.0 / (seconds * RATE)
    exp, cos = math.exp, math.cos
    env = [(i / a if i < a else 1.0) * exp(-i * k) for i in range(n)]
    close = min(n // 5, samples(0.06))
    for i in range(close):
        env[n - 1 - i] *= 0.5 - 0.5 * cos(math.pi * i / close)
    return env


def apply(sig, env):
    return list(map(operator.mul, sig, env))


def scale(sig, gain):
    return [s * gain for s in sig]


def fade_edges(sig, fade_in=0.003, fade_out=0.02):
    """Sine-shaped ramps at both ends, so a sound never starts or stops with a click."""
    n = len(sig)
    a, b = min(n // 2, samples(fade_in)), min(n // 2, samples(fade_out))
    out = list(sig)
    for i in range(a):
        out[i] *= math.sin(0.5 * math.pi * i / a)
    for i in range(b):
        out[n - 1 - i] *= math.sin(0.5 * math.pi * i / b)
    return out


# ---------------------------------------------------------------- filters

def lowpass(sig, cutoff):
    """One-pole low-pass; cutoff in Hz (constant) or a per-sample list."""
    out = [0.0] * len(sig)
    y = 0.0
    if isinstance(cutoff, (int, float)):
        a = 1 - math.exp(-TAU * cutoff / RATE)
        for i, x in enumerate(sig):
            y += a * (x - y)
            out[i] = y
        return out
    exp = math.exp
    for i, x in enumerate(sig):
        y += (1 - exp(-TAU * cutoff[i] / RATE)) * (x - y)
        out[i] = y
    return out


def highpass(sig, cutoff):
    low = lowpass(sig, cutoff)
    return list(map(operator.sub, sig, low))



def soft_clip(sig, drive=1.0):
    t = math.tanh
    return [t(drive * s) for s in sig]


# ---------------------------------------------------------------- mixing

def mix_into(dst, src, offset=0, gain=1.0, wrap=False):
    """Adds src into dst from sample `offset`; with wrap, what runs past the end starts over at 0."""
    n = len(dst)
    if gain != 1.0:
        src = [s * gain for s in src]
    pos, i = offset, 0
    while i < len(src):
        if pos >= n:
            if not wrap:
                return
            pos %= n
        take = min(len(src) - i, n - pos)
        dst[pos:pos + take] = map(operator.add, dst[pos:pos + take], src[i:i + take])
        i += take
        pos += take



def peak(*channels):
    return max((max(abs(min(c)), abs(max(c))) for c in channels if c), default=0.0)


def normalize(channels, level=0.89):
    """Scales every channel by one factor so the loudest sample sits at `level`."""
    top = peak(*channels)
    g = level / top if top > 0 else 1.0
    return [[s * g for s in c] for c in channels]


def write_wav(path, channels, rate=RATE):
    """16-bit PCM WAV of one (mono) or two (stereo) equally long channels."""
    n = len(channels[0])
    frames = []
    if len(channels) == 1:
        data = channels[0]
    else:
        data = [0.0] * (2 * n)
        data[0::2], data[1::2] = channels[0], channels[1]
    ints = [max(-32767, min(32767, int(round(s * 32767)))) for s in data]
    frames.append(struct.pack("<%dh" % len(ints), *ints))
    with wave.open(path, "wb") as w:
        w.setnchannels(len(channels))
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(frames))
