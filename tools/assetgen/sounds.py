#!/usr/bin/python3
"""Sounds: every effect, the praise voices and the two music loops, written into assets/sounds/.

    sounds.py [--assets DIR] [--only NAME ...]

Effects are synthesized here (fx_effects), the voices are spoken by espeak-ng and polished
with sox, the music is composed and played by fx_music, given room with sox's reverb and
encoded to MP3 by lame. Every random choice has a fixed seed and none of the three tools adds
a time stamp, so the same inputs give the same bytes.
"""
import argparse
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fx_effects  # noqa: E402
import fx_music  # noqa: E402
from fx_synth import RATE, normalize, write_wav  # noqa: E402

# Praise voices, played for combos 2..5: the spoken word and how it is said.
VOICES = {
    "s_sweet.wav": "Sweet!",
    "s_tasty.wav": "Tasty!",
    "s_divine.wav": "Divine!",
    "s_delicious.wav": "Delicious!",
}
VOICE = ["-v", "en-us+f4", "-s", "125", "-p", "72", "-a", "100"]
# Trim the silence espeak leaves, lift the voice a little, brighten it, give it a small room.
VOICE_POLISH = ["gain", "-6", "silence", "1", "0.01", "0.3%", "reverse", "silence", "1", "0.01", "0.3%", "reverse",
                "rate", "-v", str(RATE), "pitch", "180", "highpass", "120", "treble", "+2",
                "pad", "0.01", "0.35", "reverb", "30", "50", "40", "100", "0", "-6"]
# A second pass, once the length is known: level, and soft edges.
VOICE_FINISH = ["gain", "-n", "-1", "fade", "q", "0.005", "-0", "0.12"]

# The loops peak a few dB under the effects, so pops and blasts sit on top of the music.
MUSIC_PEAK_DB = "-4"

LAME = ["lame", "--quiet", "--noreplaygain", "-q", "2", "--cbr"]
SOX = ["sox", "-R", "-D"]  # repeatable, and no dither (dither is random noise)


def run(cmd):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)


def write_effect(name, samples, folder, scratch):
    peak_db = fx_effects.LEVELS.get(name, -1.0)
    channels = normalize([samples], 10 ** (peak_db / 20))
    path = os.path.join(folder, name)
    if name.endswith(".mp3"):
        wav = os.path.join(scratch, name + ".wav")
        write_wav(wav, channels)
        run(LAME + ["-m", "m", "-b", "96", wav, path])
    else:
        write_wav(path, channels)


def write_voice(name, text, folder, scratch):
    raw = os.path.join(scratch, name + ".raw.wav")
    run(["espeak-ng"] + VOICE + ["-w", raw, text])
    polished = os.path.join(scratch, name + ".polished.wav")
    run(SOX + [raw, "-b", "16", polished] + VOICE_POLISH)
    run(SOX + [polished, os.path.join(folder, name)] + VOICE_FINISH)


def write_song(name, song, folder, scratch):
    """Reverb over two passes of the loop, keeping the second: its tail is the first pass's echo,
    so the end of the file runs seamlessly into its own start."""
    left, right = normalize([song.left, song.right], 0.5)
    dry = os.path.join(scratch, name + ".dry.wav")
    write_wav(dry, [left + left, right + right])
    wet = os.path.join(scratch, name + ".wet.wav")
    n = song.length
    run(SOX + [dry, "-b", "16", wet, "reverb", "45", "55", "85", "100", "12", "-5",
               "trim", "%ds" % n, "%ds" % n, "gain", "-n", MUSIC_PEAK_DB])
    run(LAME + ["-m", "j", "-b", "128", wet, os.path.join(folder, name)])


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--assets", default=os.path.normpath(os.path.join(here, "..", "..", "assets")))
    parser.add_argument("--only", nargs="*", help="file names under sounds/ to make (default: all)")
    args = parser.parse_args()
    folder = os.path.join(args.assets, "sounds")
    os.makedirs(folder, exist_ok=True)
    wanted = set(args.only) if args.only else None

    def want(name):
        return wanted is None or name in wanted

    with tempfile.TemporaryDirectory() as scratch:
        for name, make in fx_effects.EFFECTS.items():
            if want(name):
                write_effect(name, make(), folder, scratch)
                print("sounds: %s" % name)
        for name, text in VOICES.items():
            if want(name):
                write_voice(name, text, folder, scratch)
                print("sounds: %s" % name)
        for name, compose in fx_music.SONGS.items():
            if want(name):
                song = compose()
                write_song(name, song, folder, scratch)
                print("sounds: %s (%.1f s)" % (name, song.length / RATE))


if __name__ == "__main__":
    main()
