#!/usr/bin/python3
"""Particle effects: particle-designer plists and their small textures, written into assets/share/particle/.

    particles.py [--assets DIR]

Sizes and distances are design units (a board cell is 35); textures are drawn at 64 x 64 px.
Effects the game tints with a piece's colour (row and column stripes, the bomb's first blast,
the colour bomb's trails) get white textures and keep their start and end colours opaque, as
the tint replaces them: those particles fade by shrinking to nothing. The rest carry their own
colours and fade out. Same inputs, same bytes: the textures are drawn, not sampled.
"""
import argparse
import math
import os
import plistlib

from PIL import Image, ImageDraw, ImageFilter

TEX = 64   # texture side in pixels
SS = 4     # supersampling for smooth edges

ADDITIVE = (770, 1)       # SRC_ALPHA, ONE: particles add light
ALPHA = (770, 771)        # SRC_ALPHA, ONE_MINUS_SRC_ALPHA


# ---------------------------------------------------------------- textures

def _radial(size, falloff):
    """A greyscale disc whose brightness at distance d (0 centre .. 1 edge) is falloff(d)."""
    img = Image.new("L", (size, size), 0)
    c = (size - 1) / 2
    px = img.load()
    for y in range(size):
        for x in range(size):
            d = math.hypot(x - c, y - c) / (size / 2)
            px[x, y] = max(0, min(255, int(round(255 * falloff(d)))))
    return img


def _white(alpha):
    """White picture with the given alpha: the particle's colour comes from the effect or the tint."""
    img = Image.new("RGBA", alpha.size, (255, 255, 255, 0))
    img.putalpha(alpha)
    return img


def _down(img):
    return img.resize((TEX, TEX), Image.LANCZOS)


def glow_dot():
    """A soft round glow with a bright core: sparks and glitter."""
    return _white(_radial(TEX, lambda d: max(0.0, 1 - d) ** 2.2 + (0.6 if d < 0.12 else 0.0) * (1 - d / 0.12)))


def sparkle():
    """A four-pointed twinkle with a round glow at its heart."""
    big = TEX * SS
    layer = Image.new("L", (big, big), 0)
    draw = ImageDraw.Draw(layer)
    c = big / 2
    for length, width in ((0.49, 0.06), (0.30, 0.045)):
        for angle in ((0, 90) if width > 0.05 else (45, 135)):
            a = math.radians(angle)
            dx, dy = math.cos(a), math.sin(a)
            nx, ny = -dy, dx
            pts = [(c + dx * length * big, c + dy * length * big), (c + nx * width * big, c + ny * width * big),
                   (c - dx * length * big, c - dy * length * big), (c - nx * width * big, c - ny * width * big)]
            draw.polygon(pts, fill=255 if width > 0.05 else 170)
    layer = layer.filter(ImageFilter.GaussianBlur(SS * 0.8))
    glow = _radial(big, lambda d: 0.75 * max(0.0, 1 - d / 0.45) ** 2)
    alpha = Image.new("L", (big, big))
    alpha.putdata([min(255, a + b) for a, b in zip(layer.getdata(), glow.getdata())])
    return _white(_down(alpha))


def streak(vertical, core_width=0.05, glow_width=0.16):
    """A beam: a long, thin, bright line with a soft glow, across (or down) the texture."""
    big = TEX * SS
    alpha = Image.new("L", (big, big), 0)
    px = alpha.load()
    c = (big - 1) / 2
    for y in range(big):
        for x in range(big):
            along, across = (y, x) if vertical else (x, y)
            u = abs(along - c) / (big / 2)          # 0 middle .. 1 ends
            v = abs(across - c) / (big / 2)         # 0 centre line .. 1 edge
            length = max(0.0, 1 - u ** 2.5)
            core = math.exp(-(v / core_width) ** 2)
            glow = 0.55 * math.exp(-(v / glow_width) ** 2)
            px[x, y] = int(round(255 * min(1.0, length * (core + glow))))
    return _white(_down(alpha))


def bubble():
    """A sugar bubble: a bright rim, a glowing middle and a highlight up on the left."""
    def falloff(d):
        return min(1.0, 0.9 * math.exp(-((d - 0.78) / 0.09) ** 2) + 0.35 * max(0.0, 1 - d) ** 1.2)
    alpha = _radial(TEX, falloff)
    shine = Image.new("L", (TEX, TEX), 0)
    ImageDraw.Draw(shine).ellipse((16, 14, 28, 24), fill=230)
    shine = shine.filter(ImageFilter.GaussianBlur(1.5))
    alpha.putdata([min(255, a + b) for a, b in zip(alpha.getdata(), shine.getdata())])
    return _white(alpha)


def ring():
    """A bright ring with a faint fill: the shock front of a blast."""
    def falloff(d):
        return min(1.0, math.exp(-((d - 0.72) / 0.1) ** 2) + 0.25 * max(0.0, 1 - d) ** 1.5)
    return _white(_radial(TEX, falloff))


def flare():
    """A hot, ragged flame blob: a dense core with eight soft tongues around it."""
    big = TEX * SS
    alpha = Image.new("L", (big, big), 0)
    px = alpha.load()
    c = (big - 1) / 2
    for y in range(big):
        for x in range(big):
            dx, dy = x - c, y - c
            d = math.hypot(dx, dy) / (big / 2)
            a = math.atan2(dy, dx)
            edge = 0.72 + 0.16 * math.cos(8 * a) + 0.06 * math.cos(3 * a + 1.0)
            t = max(0.0, 1 - d / edge)
            px[x, y] = int(round(255 * min(1.0, t ** 1.3 * 1.4)))
    return _white(_down(alpha.filter(ImageFilter.GaussianBlur(SS))))


def halo():
    """A glowing bead inside a soft halo ring: the colour bomb's trail."""
    def falloff(d):
        return min(1.0, max(0.0, 1 - d / 0.3) ** 1.5 + 0.55 * math.exp(-((d - 0.62) / 0.16) ** 2))
    return _white(_radial(TEX, falloff))


# ---------------------------------------------------------------- effects

def colour(r, g, b, a=1.0):
    return (r, g, b, a)


def effect(texture, *, duration, max_particles, life, life_var=0.0, emission=None, angle=90.0, angle_var=0.0,
           speed=0.0, speed_var=0.0, gravity=(0.0, 0.0), radial=0.0, radial_var=0.0, tangential=0.0,
           tangential_var=0.0, pos_var=(0.0, 0.0), start_size=16.0, start_size_var=0.0, end_size=0.0,
           end_size_var=0.0, start=colour(1, 1, 1), start_var=colour(0, 0, 0, 0), end=colour(1, 1, 1, 0),
           end_var=colour(0, 0, 0, 0), spin=0.0, spin_var=0.0, end_spin=0.0, end_spin_var=0.0,
           blend=ADDITIVE, emitter=0, max_radius=0.0, max_radius_var=0.0, min_radius=0.0, min_radius_var=0.0,
           rotate_per_second=0.0, rotate_per_second_var=0.0):
    """One particle-designer dictionary with every key the designer writes."""
    if emission is None:
        emission = max_particles / max(life, 1e-3)
    d = {
        "configName": os.path.splitext(texture)[0],
        "textureFileName": texture,
        "emitterType": emitter,
        "duration": float(duration),
        "maxParticles": int(max_particles),
        "emissionRate": float(emission),
        "particleLifespan": float(life), "particleLifespanVariance": float(life_var),
        "angle": float(angle), "angleVariance": float(angle_var),
        "speed": float(speed), "speedVariance": float(speed_var),
        "gravityx": float(gravity[0]), "gravityy": float(gravity[1]),
        "radialAcceleration": float(radial), "radialAccelVariance": float(radial_var),
        "tangentialAcceleration": float(tangential), "tangentialAccelVariance": float(tangential_var),
        "sourcePositionx": 0.0, "sourcePositiony": 0.0,
        "sourcePositionVariancex": float(pos_var[0]), "sourcePositionVariancey": float(pos_var[1]),
        "startParticleSize": float(start_size), "startParticleSizeVariance": float(start_size_var),
        "finishParticleSize": float(end_size), "finishParticleSizeVariance": float(end_size_var),
        "rotationStart": float(spin), "rotationStartVariance": float(spin_var),
        "rotationEnd": float(end_spin), "rotationEndVariance": float(end_spin_var),
        "maxRadius": float(max_radius), "maxRadiusVariance": float(max_radius_var),
        "minRadius": float(min_radius), "minRadiusVariance": float(min_radius_var),
        "rotatePerSecond": float(rotate_per_second), "rotatePerSecondVariance": float(rotate_per_second_var),
        "blendFuncSource": blend[0], "blendFuncDestination": blend[1],
        "yCoordFlipped": 1,
    }
    for prefix, c in (("startColor", start), ("startColorVariance", start_var), ("finishColor", end),
                      ("finishColorVariance", end_var)):
        for channel, value in zip(("Red", "Green", "Blue", "Alpha"), c):
            d[prefix + channel] = float(value)
    return d


OPAQUE_WHITE = colour(1, 1, 1, 1)  # tinted effects: the game sets both colours to the piece's colour

EFFECTS = {
    # A piece clears: a quick puff of coloured glitter that falls a little.
    "bzbase": effect(
        "bzbase.png", duration=0.05, max_particles=14, life=0.4, life_var=0.12, emission=600,
        angle=90, angle_var=180, speed=110, speed_var=40, gravity=(0, -220), start_size=15, start_size_var=5,
        end_size=3, start=colour(1.0, 0.95, 0.8, 1), start_var=colour(0.0, 0.3, 0.4, 0),
        end=colour(1.0, 0.8, 0.6, 0), spin=0, spin_var=180, end_spin=0, end_spin_var=360),
    # Row stripe: a beam along the whole row, its glints thinning out as they fly apart.
    "hengbaozha": effect(
        "hengbaozha.png", duration=0.15, max_particles=70, life=0.45, life_var=0.12, emission=480,
        angle=0, angle_var=180, speed=25, speed_var=15, pos_var=(150, 3), start_size=34, start_size_var=8,
        end_size=0, start=OPAQUE_WHITE, end=OPAQUE_WHITE),
    # Column stripe: the same beam down the column.
    "shubaozha": effect(
        "shubaozha.png", duration=0.15, max_particles=70, life=0.45, life_var=0.12, emission=480,
        angle=90, angle_var=180, speed=25, speed_var=15, pos_var=(3, 150), start_size=34, start_size_var=8,
        end_size=0, start=OPAQUE_WHITE, end=OPAQUE_WHITE),
    # Big cross, rows: three rows wide, white-gold and heavier.
    "hengbaozha2": effect(
        "hengbaozha2.png", duration=0.25, max_particles=160, life=0.55, life_var=0.15, emission=700,
        angle=0, angle_var=180, speed=30, speed_var=20, pos_var=(155, 45), start_size=46, start_size_var=10,
        end_size=4, start=colour(1, 0.95, 0.7, 1), start_var=colour(0, 0.05, 0.2, 0), end=colour(1, 0.6, 0.2, 0)),
    # Big cross, columns.
    "shubaozha2": effect(
        "shubaozha2.png", duration=0.25, max_particles=160, life=0.55, life_var=0.15, emission=700,
        angle=90, angle_var=180, speed=30, speed_var=20, pos_var=(45, 155), start_size=46, start_size_var=10,
        end_size=4, start=colour(1, 0.95, 0.7, 1), start_var=colour(0, 0.05, 0.2, 0), end=colour(1, 0.6, 0.2, 0)),
    # Bomb, 3 x 3: a ring of flames bursting out to a cell and a half, slowing as it goes.
    "baozhuangbaozha1": effect(
        "baozhuangbaozha.png", duration=0.06, max_particles=80, life=0.42, life_var=0.08, emission=2000,
        angle=90, angle_var=180, speed=150, speed_var=70, radial=-250, start_size=26, start_size_var=6,
        end_size=6, spin=0, spin_var=180, end_spin=90, end_spin_var=180, start=OPAQUE_WHITE, end=OPAQUE_WHITE),
    # Two bombs, 5 x 5: a bigger, hotter ring with a shock front that fades.
    "baozhuangbaozha2": effect(
        "baozhuangbaozha2.png", duration=0.1, max_particles=110, life=0.6, life_var=0.12, emission=1800,
        angle=90, angle_var=180, speed=300, speed_var=40, radial=-380, start_size=40, start_size_var=10,
        end_size=6, start=colour(1, 0.85, 0.35, 1), start_var=colour(0, 0.15, 0.2, 0),
        end=colour(1, 0.3, 0.05, 0), spin=0, spin_var=180, end_spin=0, end_spin_var=360),
    # Colour bomb trail: glowing beads shed along the way to each target (the game sets count and size).
    "caiseguanghuan": effect(
        "caiseguanghuan.png", duration=0.5, max_particles=20, life=0.28, life_var=0.08, emission=72,
        angle=90, angle_var=180, speed=12, speed_var=6, pos_var=(3, 3), start_size=10, end_size=10,
        start=OPAQUE_WHITE, end=OPAQUE_WHITE),
    # A star lights: gold and white twinkles leap out and spin down to nothing.
    "shanliang": effect(
        "shanliang.png", duration=0.1, max_particles=32, life=0.7, life_var=0.25, emission=400,
        angle=90, angle_var=180, speed=70, speed_var=35, gravity=(0, -60), pos_var=(6, 6), start_size=22,
        start_size_var=8, end_size=0, start=colour(1, 0.92, 0.55, 1), start_var=colour(0, 0.08, 0.3, 0),
        end=colour(1, 1, 1, 0), spin=0, spin_var=45, end_spin=180, end_spin_var=90),
    # Few moves left: warm sparks circling the moves counter until the level ends.
    "shengyukuang": effect(
        "shengyukuang.png", duration=-1, max_particles=70, life=1.1, life_var=0.2, emission=60,
        angle=90, angle_var=180, start_size=12, start_size_var=4, end_size=4, start=colour(1, 0.55, 0.2, 0.9),
        start_var=colour(0, 0.2, 0.1, 0.1), end=colour(1, 0.2, 0.1, 0), emitter=1, max_radius=24,
        max_radius_var=2, min_radius=20, rotate_per_second=150, rotate_per_second_var=20),
}

TEXTURES = {
    "bzbase.png": bubble,
    "hengbaozha.png": lambda: streak(vertical=False),
    "shubaozha.png": lambda: streak(vertical=True),
    "hengbaozha2.png": lambda: streak(vertical=False, core_width=0.07, glow_width=0.2),
    "shubaozha2.png": lambda: streak(vertical=True, core_width=0.07, glow_width=0.2),
    "baozhuangbaozha.png": flare,
    "baozhuangbaozha2.png": ring,
    "caiseguanghuan.png": halo,
    "shanliang.png": sparkle,
    "shengyukuang.png": glow_dot,
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--assets", default=os.path.normpath(os.path.join(here, "..", "..", "assets")))
    args = parser.parse_args()
    folder = os.path.join(args.assets, "share", "particle")
    os.makedirs(folder, exist_ok=True)
    for name, draw in TEXTURES.items():
        draw().save(os.path.join(folder, name), "PNG", optimize=True)
    for name, config in EFFECTS.items():
        with open(os.path.join(folder, name + ".plist"), "wb") as f:
            plistlib.dump(config, f, fmt=plistlib.FMT_XML, sort_keys=True)
        print("particles: share/particle/%s.plist (%s)" % (name, config["textureFileName"]))


if __name__ == "__main__":
    main()
