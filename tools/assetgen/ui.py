"""Interface pictures: panels, buttons, banners, stars, hearts, switches and backgrounds.

Panels and buttons are drawn 9-slice friendly: their corners fit in the insets listed in
NINE_SLICE, and everything between the insets is a plain vertical run that stretches cleanly.
"""
import math
import random

from PIL import Image, ImageDraw, ImageEnhance

import draw as d
import pieces
from palette import (BERRY, BERRY_DARK, CANDY, CARAMEL, GOLD, GOLD_DARK, MINT, MINT_DARK, PLUM, SKY, SKY_DARK,
                     SUN, SUN_DARK, WHITE)

# name -> (left, top, right, bottom) cap insets in design units, for layouts that stretch them.
NINE_SLICE = {}

BUTTON_COLOURS = {
    "green": (MINT, MINT_DARK),
    "orange": (SUN, SUN_DARK),
    "blue": (SKY, SKY_DARK),
    "red": (BERRY, BERRY_DARK),
    "purple": ((176, 110, 230), PLUM),
}


def rounded_panel(w, h, r, top, bottom, border, border_w, shadow=True, inner_light=True, glass=False):
    """A rounded panel with a border, a vertical gradient and a soft inner highlight."""
    img = d.canvas(w, h)
    pad = 3 if shadow else 0
    outer = d.rrect_mask(w, h, (pad, pad, w - pad, h - pad - (2 if shadow else 0)), r)
    if shadow:
        img = d.over(img, d.fill(d.blur(d.shift(outer, 0, 2), 1.4), (50, 20, 20, 90)))
    img = d.over(img, d.fill(outer, border))
    inner = d.rrect_mask(w, h, (pad + border_w, pad + border_w, w - pad - border_w,
                                h - pad - (2 if shadow else 0) - border_w), max(1, r - border_w))
    img = d.over(img, d.shaped(d.vgradient(img.size, top, bottom), inner))
    if inner_light:
        rim = d.subtract(inner, d.shift(inner, 0, 2.5))
        img = d.over(img, d.fill(rim, (255, 255, 255, 120)))
        low = d.subtract(inner, d.shift(inner, 0, -2.5))
        img = d.over(img, d.fill(low, d.with_alpha(d.shade(bottom, 0.5), 90)))
    if glass:
        top_half = d.intersect(inner, d.rrect_mask(w, h, (0, 0, w, h * 0.48), 0))
        img = d.over(img, d.fill(top_half, (255, 255, 255, 45)))
    return d.finish(img)


def button(colour, w=120, h=64):
    """A glossy rounded button. Its corners stay inside a third of each side, so it stretches
    cleanly with the default thirds insets as well as with the listed ones."""
    top, dark = BUTTON_COLOURS[colour]
    img = d.canvas(w, h)
    body = d.rrect_mask(w, h, (2, 2, w - 2, h - 6), 17)
    base = d.rrect_mask(w, h, (2, 6, w - 2, h - 2), 17)
    img = d.over(img, d.fill(d.blur(d.shift(base, 0, 1), 1.2), (40, 20, 20, 80)))
    img = d.over(img, d.fill(base, d.darker(dark, 0.2)))
    img = d.over(img, d.fill(body, d.darker(dark, 0.05)))
    inner = d.rrect_mask(w, h, (5, 5, w - 5, h - 9), 14)
    img = d.over(img, d.shaped(d.vgradient(img.size, d.lighter(top, 0.25), d.mix(top, dark, 0.35)), inner))
    gloss = d.rrect_mask(w, h, (10, 8, w - 10, 8 + (h - 16) * 0.42), 9)
    img = d.over(img, d.shaped(d.vgradient(img.size, (255, 255, 255, 150), (255, 255, 255, 30),
                                           8 * d.SS, (8 + (h - 16) * 0.42) * d.SS), gloss))
    return d.finish(img)


def round_button(colour, size=88):
    """A round glossy button for an icon."""
    top, dark = BUTTON_COLOURS[colour]
    img = d.canvas(size, size)
    c = size / 2
    base = d.circle_mask(size, size, c, c + 2, c - 3)
    body = d.circle_mask(size, size, c, c - 1, c - 4)
    img = d.over(img, d.fill(d.blur(d.shift(base, 0, 1.5), 1.2), (40, 20, 20, 90)))
    img = d.over(img, d.fill(base, d.darker(dark, 0.2)))
    img = d.over(img, d.fill(body, d.darker(dark, 0.05)))
    inner = d.circle_mask(size, size, c, c - 1, c - 7)
    img = d.over(img, d.shaped(d.vgradient(img.size, d.lighter(top, 0.25), d.mix(top, dark, 0.35)), inner))
    gloss = d.ellipse_mask(size, size, (c - (c - 14), 9, c + (c - 14), c - 2))
    img = d.over(img, d.shaped(d.vgradient(img.size, (255, 255, 255, 150), (255, 255, 255, 20), 9 * d.SS,
                                           (c - 2) * d.SS), gloss))
    return d.finish(img)


def star(size, lit, outline_colour=None):
    """A five-point star: lit gold, or an empty socket."""
    img = d.canvas(size, size)
    c = size / 2
    pts = d.rounded_polygon(d.star_points(c, c * 1.06, c * 0.92, c * 0.44), size * 0.06, steps=6)
    m = d.poly_mask(size, size, pts)
    if lit:
        img = d.over(img, d.glossy(m, GOLD, outline=size * 0.045, outline_colour=outline_colour or GOLD_DARK,
                                   light=0.45, dark=0.35))
    else:
        img = d.over(img, d.fill(d.dilate(m, size * 0.045), (150, 110, 90, 200)))
        img = d.over(img, d.shaped(d.vgradient(img.size, (120, 84, 70, 230), (170, 130, 110, 230)), m))
        img = d.over(img, d.fill(d.subtract(m, d.shift(m, 0, size * 0.04)), (60, 30, 30, 90)))
    return d.finish(img)


def heart(size, full):
    img = d.canvas(size, size)
    m = d.poly_mask(size, size, d.heart_points(size / 2, size * 0.52, size * 0.86))
    if full:
        img = d.over(img, d.glossy(m, (240, 50, 80), outline=size * 0.05))
    else:
        img = d.over(img, d.fill(d.dilate(m, size * 0.05), (120, 80, 90)))
        img = d.over(img, d.shaped(d.vgradient(img.size, (180, 160, 170), (220, 204, 210)), m))
    return d.finish(img)


def check_icon(size, checked):
    img = d.canvas(size, size)
    box = d.rrect_mask(size, size, (3, 3, size - 3, size - 4), size * 0.22)
    if checked:
        img = d.over(img, d.glossy(box, MINT, outline=size * 0.05, gloss=140))
        tick = d.mask(size, size)
        s = d.SS
        ImageDraw.Draw(tick).line([(size * 0.25 * s, size * 0.52 * s), (size * 0.44 * s, size * 0.70 * s),
                                   (size * 0.76 * s, size * 0.30 * s)], fill=255, width=int(size * 0.14 * s),
                                  joint="curve")
        img = d.over(img, d.fill(d.blur(d.shift(tick, 0, 1), 0.5), (20, 90, 50, 150)))
        img = d.over(img, d.fill(tick, WHITE))
    else:
        img = d.over(img, d.fill(d.dilate(box, size * 0.05), (170, 130, 100)))
        img = d.over(img, d.shaped(d.vgradient(img.size, (236, 224, 210), (255, 250, 240)), box))
    return d.finish(img)


def toggle(on, w=124, h=60):
    """A sliding switch: green with the knob right when on, grey with the knob left when off."""
    img = d.canvas(w, h)
    track = d.rrect_mask(w, h, (3, 5, w - 3, h - 5), (h - 10) / 2)
    colour = MINT if on else (196, 186, 180)
    img = d.over(img, d.fill(d.dilate(track, 1.5), d.shade(colour, 0.8)))
    img = d.over(img, d.shaped(d.vgradient(img.size, d.shade(colour, 0.35), d.lighter(colour, 0.2)), track))
    # The marks of on and off that need no language: a bar for on, a ring for off.
    tx = w * 0.36 if on else w * 0.64
    if on:
        mark = d.rrect_mask(w, h, (tx - 2.5, h / 2 - 11, tx + 2.5, h / 2 + 11), 2.5)
    else:
        mark = d.subtract(d.circle_mask(w, h, tx, h / 2, 11), d.circle_mask(w, h, tx, h / 2, 6.5))
    img = d.over(img, d.fill(mark, (255, 255, 255, 230)))
    kx = w - h / 2 - 1 if on else h / 2 + 1
    knob = d.circle_mask(w, h, kx, h / 2, h / 2 - 3)
    img = d.over(img, d.fill(d.blur(d.shift(knob, 0, 1.5), 1), (30, 30, 30, 90)))
    img = d.over(img, d.glossy(knob, (250, 250, 250), outline=1.5, outline_colour=(170, 160, 150), shadow=False,
                               light=0.2, dark=0.12, gloss=120))
    return d.finish(img)


def text_field_background(size=40):
    img = d.canvas(size, size)
    m = d.rrect_mask(size, size, (1, 1, size - 1, size - 1), 10)
    img = d.over(img, d.fill(m, (200, 190, 180)))
    img = d.over(img, d.fill(d.rrect_mask(size, size, (3, 3, size - 3, size - 3), 8), WHITE))
    img = d.over(img, d.fill(d.rrect_mask(size, size, (3, 3, size - 3, 6), 2), (230, 226, 222)))
    return d.finish(img)


# ---------------------------------------------------------------- banners

BANNERS = {
    "win": ((120, 214, 110), (40, 150, 70), GOLD),
    "fail": ((150, 140, 200), (80, 70, 140), (200, 200, 230)),
    "noswap": ((255, 180, 90), (220, 110, 40), (255, 240, 200)),
    "award": ((255, 214, 90), (226, 140, 20), WHITE),
}


def banner(kind, w=600, h=150):
    """A ribbon banner across the screen for the finish, award and no-swap messages."""
    face, dark, accent = BANNERS[kind]
    img = d.canvas(w, h)
    for sgn in (-1, 1):
        tail_x = w / 2 + sgn * (w / 2 - 4)
        inner_x = w / 2 + sgn * (w / 2 - 70)
        tail = d.poly_mask(w, h, [(inner_x, 44), (tail_x, 44), (tail_x - sgn * 26, 82), (tail_x, 120),
                                  (inner_x, 120)])
        img = d.over(img, d.fill(d.blur(d.shift(tail, 0, 2), 1.2), (40, 20, 20, 80)))
        img = d.over(img, d.fill(tail, d.shade(dark, 0.4)))
        fold = d.poly_mask(w, h, [(inner_x, 104), (w / 2 + sgn * (w / 2 - 40), 104), (inner_x, 120)])
        img = d.over(img, d.fill(fold, d.shade(dark, 0.9)))
    body = d.rrect_mask(w, h, (40, 26, w - 40, 108), 20)
    img = d.over(img, d.fill(d.blur(d.shift(body, 0, 3), 1.6), (40, 20, 20, 110)))
    img = d.over(img, d.fill(body, d.shade(dark, 0.6)))
    inner = d.rrect_mask(w, h, (46, 31, w - 46, 102), 16)
    img = d.over(img, d.shaped(d.vgradient(img.size, d.lighter(face, 0.25), dark), inner))
    gloss = d.rrect_mask(w, h, (56, 35, w - 56, 62), 12)
    img = d.over(img, d.fill(gloss, (255, 255, 255, 60)))
    stitch = d.mask(w, h)
    dr = ImageDraw.Draw(stitch)
    for x in range(64, w - 64, 14):
        for y in (38, 95):
            dr.line([(x * d.SS, y * d.SS), ((x + 7) * d.SS, y * d.SS)], fill=255, width=int(1.6 * d.SS))
    img = d.over(img, d.fill(stitch, (255, 255, 255, 110)))
    rng = random.Random(kind)
    if kind in ("win", "award"):
        for cx, cy, r in ((70, 20, 16), (w - 70, 22, 14), (w / 2, 14, 12)):
            pts = d.rounded_polygon(d.star_points(cx, cy, r, r * 0.45), r * 0.12, steps=4)
            img = d.over(img, d.glossy(d.poly_mask(w, h, pts), accent, outline=1.8, outline_colour=GOLD_DARK))
    for _ in range(8):
        x, y = rng.uniform(60, w - 60), rng.uniform(30, 104)
        sp = d.poly_mask(w, h, d.star_points(x, y, 4, 1.2, n=4))
        img = d.over(img, d.fill(sp, (255, 255, 255, 120)))
    return d.finish(img)


def guide_box(w=600, h=190):
    """The tutorial text box: a bright card with a little candy corner and a picture well."""
    img = d.canvas(w, h)
    outer = d.rrect_mask(w, h, (4, 4, w - 4, h - 6), 26)
    img = d.over(img, d.fill(d.blur(d.shift(outer, 0, 3), 2), (0, 0, 0, 120)))
    img = d.over(img, d.fill(outer, (214, 138, 66)))
    inner = d.rrect_mask(w, h, (10, 10, w - 10, h - 12), 20)
    img = d.over(img, d.shaped(d.vgradient(img.size, (255, 252, 240), (255, 236, 204)), inner))
    dots = d.mask(w, h)
    dr = ImageDraw.Draw(dots)
    for x in range(26, w - 20, 22):
        dr.ellipse([(x - 2) * d.SS, (h - 24) * d.SS, (x + 2) * d.SS, (h - 20) * d.SS], fill=255)
    img = d.over(img, d.fill(dots, (240, 200, 150, 160)))
    return d.finish(img)


def toast_background(w=480, h=72):
    """Background of the toast bubble: a soft cream pill (the text on it is black)."""
    img = d.canvas(w, h)
    m = d.rrect_mask(w, h, (4, 4, w - 4, h - 6), (h - 10) / 2)
    img = d.over(img, d.fill(d.blur(d.shift(m, 0, 2), 1.6), (0, 0, 0, 110)))
    img = d.over(img, d.fill(m, (230, 176, 110)))
    inner = d.rrect_mask(w, h, (7, 7, w - 7, h - 9), (h - 16) / 2)
    img = d.over(img, d.shaped(d.vgradient(img.size, (255, 253, 246), (255, 238, 210)), inner))
    return d.finish(img)


# ---------------------------------------------------------------- backgrounds

def _bokeh(img, w, h, rng, count, colours, rmin, rmax, alpha):
    for _ in range(count):
        x, y, r = rng.uniform(0, w), rng.uniform(0, h), rng.uniform(rmin, rmax)
        c = colours[rng.randrange(len(colours))]
        m = d.circle_mask(w, h, x, y, r)
        img = d.over(img, d.fill(d.blur(m, r * 0.25), d.with_alpha(c, alpha)))
    return img


def _flower(size=18):
    """A small meadow flower: five white petals round a sunny middle."""
    img = d.canvas(size, size)
    c = size / 2
    petals = d.union(*[d.circle_mask(size, size, c + c * 0.5 * math.cos(a), c + c * 0.5 * math.sin(a), c * 0.42)
                       for a in (i * 2 * math.pi / 5 - math.pi / 2 for i in range(5))])
    img = d.over(img, d.fill(d.dilate(petals, 0.6), (120, 150, 110, 120)))
    img = d.over(img, d.fill(petals, (255, 252, 246)))
    return d.finish(d.over(img, d.fill(d.circle_mask(size, size, c, c, c * 0.3), (255, 196, 40))))


def background(kind, w=640, h=1136):
    """Full-screen backgrounds: 'menu' (sunset sky and candy hills), 'map' (mint meadow) and
    'game' (deep berry dusk, quiet behind the board). Drawn at 2x, which is smooth enough for
    soft shapes this large."""
    rng = random.Random("bg-" + kind)
    # Decorations are drawn first, at the usual supersampling, and laid on at the end.
    extras = []
    if kind == "menu":
        for _ in range(9):
            size = int(rng.uniform(26, 40))
            extras.append((pieces.candy(rng.randrange(1, 7), size=size), rng.uniform(30, w - 70),
                           rng.uniform(880, 1080)))
    elif kind == "map":
        flower = _flower()
        for _ in range(36):
            extras.append((flower, rng.uniform(0, w - 18), rng.uniform(840, h - 18)))
    old_ss = d.SS
    d.SS = 2
    try:
        img = d.canvas(w, h)
        if kind == "menu":
            img = d.over(img, d.vgradient(img.size, (255, 170, 140), (255, 230, 190)))
            img = _bokeh(img, w, h, rng, 26, [(255, 255, 255), (255, 210, 230), (255, 240, 170)], 14, 60, 60)
            for i, (base_y, amp, colour) in enumerate(((820, 50, (250, 150, 180)), (900, 40, (240, 110, 150)),
                                                       (990, 30, (200, 80, 130)))):
                pts = [(0, h)]
                for x in range(0, w + 10, 10):
                    pts.append((x, base_y + amp * math.sin(x / 90.0 + i * 1.7)))
                pts.append((w, h))
                hill = d.poly_mask(w, h, pts)
                img = d.over(img, d.shaped(d.vgradient(img.size, d.lighter(colour, 0.2), d.shade(colour, 0.3),
                                                       (base_y - amp) * d.SS, h * d.SS), hill))
                ridge = d.subtract(hill, d.shift(hill, 0, 3))
                img = d.over(img, d.fill(ridge, (255, 255, 255, 70)))
        elif kind == "map":
            img = d.over(img, d.vgradient(img.size, (170, 226, 246), (210, 244, 200)))
            img = _bokeh(img, w, h, rng, 20, [(255, 255, 255), (230, 255, 230)], 18, 70, 55)
            for y0, colour in ((760, (160, 220, 140)), (880, (120, 200, 120)), (1000, (90, 176, 100))):
                pts = [(0, h)]
                for x in range(0, w + 10, 10):
                    pts.append((x, y0 + 34 * math.sin(x / 110.0 + y0)))
                pts.append((w, h))
                hill = d.poly_mask(w, h, pts)
                img = d.over(img, d.shaped(d.vgradient(img.size, d.lighter(colour, 0.15), d.shade(colour, 0.15),
                                                       (y0 - 34) * d.SS, h * d.SS), hill))
                ridge = d.subtract(hill, d.shift(hill, 0, 3))
                img = d.over(img, d.fill(ridge, (255, 255, 255, 60)))
        else:
            img = d.over(img, d.vgradient(img.size, (96, 60, 150), (200, 96, 140)))
            stripes = d.mask(w, h)
            dr = ImageDraw.Draw(stripes)
            for x in range(-h, w, 90):
                dr.polygon([(v * d.SS, u * d.SS) for v, u in ((x, h), (x + 40, h), (x + 40 + h, 0), (x + h, 0))],
                           fill=255)
            img = d.over(img, d.fill(stripes, (255, 255, 255, 14)))
            img = _bokeh(img, w, h, rng, 30, [(255, 220, 255), (255, 200, 160), (200, 220, 255)], 6, 36, 50)
        out = d.finish(img)
    finally:
        d.SS = old_ss
    for picture, x, y in extras:
        out.alpha_composite(picture, (int(x), int(y)))
    return out


# ---------------------------------------------------------------- logo

def logo(lang):
    """The game's name: "Lumora" for English, 流光糖果 for Chinese, on a candy ribbon."""
    w, h = 560, 250
    img = d.canvas(w, h)
    glow = d.ellipse_mask(w, h, (40, 30, w - 40, h - 20))
    img = d.over(img, d.fill(d.blur(glow, 16), (255, 250, 220, 150)))
    if lang == "zh":
        text, path, px, cy = "流光糖果", d.CJK, 112, 118
    else:
        text, path, px, cy = "Lumora", d.SANS_BOLD, 128, 112
    title = d.fancy_text(w, h, text, path, px, w / 2, cy, (255, 236, 120), (255, 120, 60), (150, 40, 80),
                         stroke=9)
    img = d.over(img, title)
    for i, (x, y) in enumerate(((88, 48), (w - 80, 56), (w - 120, 200), (110, 196))):
        c = CANDY[1 + i * 2 % 6]
        if i % 2 == 0:
            pts = d.rounded_polygon(d.star_points(x, y, 20, 9), 2.5, steps=4)
            img = d.over(img, d.glossy(d.poly_mask(w, h, pts), GOLD, outline=2, outline_colour=GOLD_DARK))
        else:
            img = d.over(img, d.glossy(d.circle_mask(w, h, x, y, 14), c, outline=2))
    sub = "SWEET PUZZLES" if lang != "zh" else "甜蜜消除"
    spath = d.SANS_BOLD if lang != "zh" else d.CJK
    img = d.over(img, d.fancy_text(w, h, sub, spath, 30, w / 2, 214, WHITE, (255, 220, 240), BERRY_DARK,
                                   stroke=4, shadow=True))
    return d.finish(img)


def level_light(size=220):
    """The rotating rays behind the current level's button."""
    img = d.canvas(size, size)
    c = size / 2
    rays = d.mask(size, size)
    dr = ImageDraw.Draw(rays)
    for i in range(12):
        a0 = i * math.pi / 6 - 0.11
        a1 = i * math.pi / 6 + 0.11
        dr.polygon([(c * d.SS, c * d.SS),
                    ((c + c * math.cos(a0)) * d.SS, (c + c * math.sin(a0)) * d.SS),
                    ((c + c * math.cos(a1)) * d.SS, (c + c * math.sin(a1)) * d.SS)], fill=255)
    fade = d.solid(img.size, (255, 246, 180, 255))
    radial_alpha = d.radial(img.size, (c * d.SS, c * d.SS), c * d.SS, (255, 255, 255), (0, 0, 0)).convert("L")
    rays = d.intersect(d.blur(rays, 1.2), radial_alpha)
    fade.putalpha(rays)
    img = d.over(img, fade)
    core = d.circle_mask(size, size, c, c, c * 0.45)
    img = d.over(img, d.fill(d.blur(core, 10), (255, 240, 160, 200)))
    return d.finish(img)


def fruit_exit(w=64, h=46):
    """The fruit exit mark under a cell: a green arrow pointing out of the board."""
    img = d.canvas(w, h)
    glow = d.ellipse_mask(w, h, (4, 2, w - 4, h - 2))
    img = d.over(img, d.fill(d.blur(glow, 3), (140, 255, 160, 140)))
    arrow = d.poly_mask(w, h, d.rounded_polygon([(20, 4), (44, 4), (44, 20), (56, 20), (32, 42), (8, 20),
                                                  (20, 20)], 3))
    img = d.over(img, d.glossy(arrow, (90, 210, 100), outline=2, gloss=150))
    return d.finish(img)


def pressed(img):
    """The pressed state of a button: a little darker and one pixel lower."""
    rgb = ImageEnhance.Brightness(img.convert("RGB")).enhance(0.82)
    out = Image.merge("RGBA", (*rgb.split(), img.getchannel("A")))
    moved = Image.new("RGBA", img.size, (0, 0, 0, 0))
    moved.paste(out, (0, 2))
    return moved


def hud_bar(w=640, h=120):
    """The game screen's top bar: a caramel shelf with a cream face, stretched sideways."""
    img = d.canvas(w, h)
    body = d.rrect_mask(w, h, (4, -30, w - 4, h - 10), 34)
    img = d.over(img, d.fill(d.blur(d.shift(body, 0, 4), 3), (40, 10, 30, 120)))
    img = d.over(img, d.fill(body, (168, 92, 46)))
    inner = d.rrect_mask(w, h, (12, -30, w - 12, h - 18), 28)
    img = d.over(img, d.shaped(d.vgradient(img.size, (255, 236, 200), (244, 198, 140)), inner))
    lip = d.subtract(inner, d.shift(inner, 0, -4))
    img = d.over(img, d.fill(lip, (200, 120, 60, 150)))
    return d.finish(img)


BACKGROUNDS = ("menu", "map", "game")


def background_picture(kind):
    """One full-screen background by asset path (they are slow, so each is drawn on its own)."""
    return {"images/ui/bg_%s.png" % kind: background(kind)}


def pictures():
    """Every single picture of this module but the backgrounds, by asset path."""
    out = {}
    for name in ("win", "fail", "noswap", "award"):
        out["images/bg_banner_%s.png" % name] = banner(name)
    out["images/bg_guide.png"] = guide_box()
    out["images/xxx1.png"] = star(50, False)
    out["images/xxx2.png"] = star(50, True)
    out["images/dxx1.png"] = star(120, False)
    out["images/dxx2.png"] = star(120, True)
    out["images/heart_full.png"] = heart(50, True)
    out["images/heart_empty.png"] = heart(50, False)
    out["images/icon_checked.png"] = check_icon(48, True)
    out["images/icon_uncheck.png"] = check_icon(48, False)
    out["images/toggle_on.png"] = toggle(True)
    out["images/toggle_off.png"] = toggle(False)
    out["images/white.png"] = text_field_background()
    NINE_SLICE["images/white.png"] = (6, 6, 6, 6)
    for colour in BUTTON_COLOURS:
        up = button(colour)
        out["images/ui/btn_%s.png" % colour] = up
        out["images/ui/btn_%s_down.png" % colour] = pressed(up)
        NINE_SLICE["images/ui/btn_%s.png" % colour] = (20, 10, 20, 10)
        NINE_SLICE["images/ui/btn_%s_down.png" % colour] = (20, 10, 20, 10)
        out["images/ui/btn_round_%s.png" % colour] = round_button(colour)
    out["images/ui/panel.png"] = rounded_panel(96, 96, 26, (255, 250, 236, 235), (255, 236, 206, 235),
                                               (214, 138, 66, 255), 4)
    out["images/ui/panel_dark.png"] = rounded_panel(96, 96, 26, (90, 50, 120, 200), (60, 30, 90, 200),
                                                    (255, 255, 255, 140), 3, glass=True)
    out["images/ui/popup_bg.png"] = rounded_panel(160, 160, 40, (255, 250, 236), (255, 226, 190), CARAMEL, 7)
    out["images/ui/popup_inner.png"] = rounded_panel(96, 96, 22, (255, 236, 206), (250, 226, 192),
                                                     (232, 190, 140), 3, shadow=False, inner_light=False)
    NINE_SLICE.update({"images/ui/panel.png": (16, 16, 16, 16), "images/ui/panel_dark.png": (16, 16, 16, 16),
                       "images/ui/popup_bg.png": (25, 25, 25, 25), "images/ui/popup_inner.png": (14, 14, 14, 14)})
    out["images/ui/popup_title.png"] = banner("award", 420, 150)
    out["images/ui/hud_bar.png"] = hud_bar()
    NINE_SLICE["images/ui/hud_bar.png"] = (40, 20, 40, 20)
    out["title_bg.png"] = toast_background()
    out["fruitEnd.png"] = fruit_exit()
    out["level_current_light.png"] = level_light()
    out["share/Localized_en/logo.png"] = logo("en")
    out["share/Localized_zh/logo.png"] = logo("zh")
    return out
