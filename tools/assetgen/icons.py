"""Interface icons, 64 x 64: coins, lives, boosters, sound switches and the buttons' symbols.

Each icon is a glossy shape with a dark outline, readable on the cream panels and on the
coloured buttons alike.
"""
import math

from PIL import ImageDraw

import draw as d
import pieces
from palette import BERRY, GOLD, GOLD_DARK, MINT, SILVER, SKY, SKY_DARK, STEEL, WHITE

S = 64


def _line_mask(points, width, closed=False):
    """A stroked polyline (final px coordinates) as a mask."""
    m = d.mask(S, S)
    pts = [(x * d.SS, y * d.SS) for x, y in points]
    if closed:
        pts = pts + pts[:1]
    ImageDraw.Draw(m).line(pts, fill=255, width=int(width * d.SS), joint="curve")
    r = width / 2
    for x, y in (points[0], points[-1]):
        ImageDraw.Draw(m).ellipse([(x - r) * d.SS, (y - r) * d.SS, (x + r) * d.SS, (y + r) * d.SS], fill=255)
    return m


def _arc_points(cx, cy, r, a0, a1, steps=40):
    return [(cx + r * math.cos(a0 + (a1 - a0) * k / steps), cy + r * math.sin(a0 + (a1 - a0) * k / steps))
            for k in range(steps + 1)]


def _disc(colour, img=None):
    """A round badge behind a white symbol."""
    img = img or d.canvas(S, S)
    return d.over(img, d.glossy(d.circle_mask(S, S, 32, 31, 27), colour, outline=2.2, gloss=150))


def _white_symbol(img, m, colour):
    """Paints a white symbol with a thin dark edge of the badge's colour."""
    img = d.over(img, d.fill(d.dilate(m, 1.6), d.with_alpha(d.darker(colour, 0.45), 200)))
    return d.over(img, d.fill(m, WHITE))


def coin():
    img = d.canvas(S, S)
    outer = d.circle_mask(S, S, 32, 31, 27)
    img = d.over(img, d.glossy(outer, GOLD, outline=2.2, outline_colour=GOLD_DARK, light=0.5))
    ring = d.subtract(d.circle_mask(S, S, 32, 31, 21), d.circle_mask(S, S, 32, 31, 18.5))
    img = d.over(img, d.fill(ring, d.with_alpha(GOLD_DARK, 170)))
    star = d.poly_mask(S, S, d.rounded_polygon(d.star_points(32, 32, 13, 6), 1.5, steps=4))
    img = d.over(img, d.fill(d.shift(star, 0, 1), d.with_alpha(GOLD_DARK, 200)))
    img = d.over(img, d.fill(star, (255, 240, 160)))
    return d.finish(img)


def star_icon():
    img = d.canvas(S, S)
    m = d.poly_mask(S, S, d.rounded_polygon(d.star_points(32, 34, 29, 13), 3, steps=5))
    img = d.over(img, d.glossy(m, GOLD, outline=2.2, outline_colour=GOLD_DARK, light=0.5))
    return d.finish(img)


def heart_icon():
    img = d.canvas(S, S)
    m = d.poly_mask(S, S, d.heart_points(32, 33, 54))
    img = d.over(img, d.glossy(m, (240, 50, 80), outline=2.2))
    return d.finish(img)


def plus():
    img = _disc(MINT)
    m = d.union(d.rrect_mask(S, S, (28, 15, 36, 47), 3), d.rrect_mask(S, S, (16, 27, 48, 35), 3))
    return d.finish(_white_symbol(img, m, MINT))


def close():
    img = _disc(BERRY)
    a = d.rrect_mask(S, S, (28, 13, 36, 49), 3).rotate(45, center=(32 * d.SS, 31 * d.SS), resample=3)
    b = d.rrect_mask(S, S, (28, 13, 36, 49), 3).rotate(-45, center=(32 * d.SS, 31 * d.SS), resample=3)
    return d.finish(_white_symbol(img, d.union(a, b), BERRY))


def back():
    img = _disc(SKY)
    m = d.poly_mask(S, S, d.rounded_polygon([(14, 31), (31, 16), (31, 25), (48, 25), (48, 37), (31, 37),
                                             (31, 46)], 2.5))
    return d.finish(_white_symbol(img, m, SKY))


def play():
    img = _disc(MINT)
    m = d.poly_mask(S, S, d.rounded_polygon([(24, 16), (48, 31), (24, 46)], 3))
    return d.finish(_white_symbol(img, m, MINT))


def help_icon():
    img = _disc(SKY)
    m = d.text_mask(S, S, "?", d.SANS_BOLD, 36, 32.5, 32)
    return d.finish(_white_symbol(img, m, SKY))


def gear(cx=32, cy=32, r_out=27, r_in=21, teeth=8, hole=8):
    pts = []
    for i in range(teeth * 4):
        a = i * math.pi * 2 / (teeth * 4)
        r = r_out if i % 4 in (0, 1) else r_in
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    m = d.poly_mask(S, S, d.rounded_polygon(pts, 1.5, steps=3))
    return d.subtract(m, d.circle_mask(S, S, cx, cy, hole))


def settings():
    img = d.canvas(S, S)
    img = d.over(img, d.glossy(gear(), SILVER, outline=2.2, outline_colour=(90, 100, 120), light=0.4, gloss=150))
    img = d.over(img, d.fill(d.subtract(d.circle_mask(S, S, 32, 32, 13), d.circle_mask(S, S, 32, 32, 9)),
                             (130, 140, 160, 180)))
    return d.finish(img)


def _note():
    heads = d.union(d.ellipse_mask(S, S, (10, 40, 26, 52)), d.ellipse_mask(S, S, (34, 35, 50, 47)))
    stems = d.union(d.rrect_mask(S, S, (22, 14, 26, 47), 1), d.rrect_mask(S, S, (46, 9, 50, 42), 1))
    beam = d.poly_mask(S, S, [(22, 14), (50, 9), (50, 17), (22, 22)])
    return d.union(heads, stems, beam)


def _slash(img):
    m = d.rrect_mask(S, S, (29, 2, 35, 62), 3).rotate(45, center=(32 * d.SS, 32 * d.SS), resample=3)
    img = d.over(img, d.fill(d.dilate(m, 2.2), WHITE))
    return d.over(img, d.fill(m, (226, 40, 60)))


def music(on=True):
    img = d.canvas(S, S)
    img = d.over(img, d.glossy(_note(), (150, 90, 220) if on else (150, 140, 160), outline=2.2, gloss=140))
    return d.finish(img if on else _slash(img))


def _speaker():
    return d.poly_mask(S, S, d.rounded_polygon([(8, 24), (18, 24), (32, 12), (32, 52), (18, 40), (8, 40)], 2.5))


def sound(on=True):
    img = d.canvas(S, S)
    colour = SKY if on else (150, 150, 165)
    img = d.over(img, d.glossy(_speaker(), colour, outline=2.2, gloss=140))
    if on:
        for r in (10, 18):
            wave = _line_mask(_arc_points(34, 32, r, -0.9, 0.9), 4.2)
            img = d.over(img, d.fill(d.dilate(wave, 1.4), d.darker(SKY_DARK, 0.3)))
            img = d.over(img, d.fill(wave, d.lighter(SKY, 0.3)))
    else:
        img = _slash(img)
    return d.finish(img)


def hammer():
    img = d.canvas(S, S)
    handle = d.rrect_mask(S, S, (29, 22, 36, 62), 3).rotate(-40, center=(32 * d.SS, 32 * d.SS), resample=3)
    head = d.rrect_mask(S, S, (12, 8, 52, 24), 4).rotate(-40, center=(32 * d.SS, 32 * d.SS), resample=3)
    img = d.over(img, d.glossy(handle, (200, 130, 70), outline=2.0, gloss=110))
    img = d.over(img, d.glossy(head, STEEL, outline=2.2, outline_colour=(60, 66, 84), light=0.45, gloss=170))
    return d.finish(img)


def _arrow_arc(cx, cy, r, a0, a1, colour):
    """A thick curved arrow from angle a0 to a1 with its head at a1."""
    body = _line_mask(_arc_points(cx, cy, r, a0, a1 - 0.25 * (1 if a1 > a0 else -1)), 7)
    ta = a1
    tip = (cx + r * math.cos(ta), cy + r * math.sin(ta))
    back = a1 - 0.45 * (1 if a1 > a0 else -1)
    b = (cx + r * math.cos(back), cy + r * math.sin(back))
    nx, ny = math.cos(back), math.sin(back)
    head = d.poly_mask(S, S, [tip, (b[0] + nx * 8, b[1] + ny * 8), (b[0] - nx * 8, b[1] - ny * 8)])
    return d.glossy(d.union(body, head), colour, outline=1.8, shadow=False, gloss=120)


def shuffle():
    img = d.canvas(S, S)
    img = d.over(img, _arrow_arc(32, 32, 21, math.pi * 0.95, math.pi * 1.95, (255, 150, 40)))
    img = d.over(img, _arrow_arc(32, 32, 21, -0.05, math.pi * 0.95, (60, 170, 240)))
    return d.finish(img)


def fruit():
    """The fruit booster, which turns a piece into a row stripe: a striped piece and a magic wand."""
    img = d.canvas(S, S)
    img = d.paste_over(img, pieces.striped(1, vertical=False, size=46).resize((46 * d.SS, 46 * d.SS)),
                       0, 16 * d.SS)
    wand = d.rrect_mask(S, S, (42, 14, 47, 46), 2.5).rotate(-38, center=(44.5 * d.SS, 30 * d.SS), resample=3)
    img = d.over(img, d.glossy(wand, (90, 60, 140), outline=1.4, shadow=True, gloss=100))
    tip = d.poly_mask(S, S, d.rounded_polygon(d.star_points(54, 16, 11, 4.6), 1.2, steps=4))
    img = d.over(img, d.glossy(tip, GOLD, outline=1.6, outline_colour=GOLD_DARK, shadow=False, light=0.5))
    for x, y, r in ((36, 8, 3.2), (60, 32, 2.6)):
        spark = d.poly_mask(S, S, d.star_points(x, y, r, r * 0.35, n=4))
        img = d.over(img, d.fill(spark, (255, 250, 200)))
    return d.finish(img)


def moves():
    img = d.canvas(S, S)
    img = d.over(img, d.glossy(d.circle_mask(S, S, 32, 31, 27), (255, 150, 40), outline=2.2, gloss=150))
    m = d.text_mask(S, S, "+5", d.SANS_COND_BOLD, 30, 32, 32)
    return d.finish(_white_symbol(img, m, (255, 150, 40)))


def lock():
    img = d.canvas(S, S)
    shackle = d.subtract(d.rrect_mask(S, S, (17, 6, 47, 38), 15), d.rrect_mask(S, S, (24, 13, 40, 38), 8))
    img = d.over(img, d.glossy(shackle, SILVER, outline=2.0, outline_colour=(90, 100, 120), gloss=140))
    body = d.rrect_mask(S, S, (10, 28, 54, 60), 7)
    img = d.over(img, d.glossy(body, GOLD, outline=2.2, outline_colour=GOLD_DARK, gloss=160))
    hole = d.union(d.circle_mask(S, S, 32, 41, 4.5), d.rrect_mask(S, S, (30, 42, 34, 52), 1.5))
    return d.finish(d.over(img, d.fill(hole, (110, 60, 10))))


def gift():
    img = d.canvas(S, S)
    box = d.rrect_mask(S, S, (8, 26, 56, 60), 5)
    lid = d.rrect_mask(S, S, (5, 18, 59, 30), 4)
    img = d.over(img, d.glossy(box, (236, 70, 110), outline=2.2, gloss=120))
    img = d.over(img, d.glossy(lid, (250, 100, 136), outline=2.0, gloss=150))
    ribbon = d.union(d.rrect_mask(S, S, (28, 18, 36, 60), 1))
    img = d.over(img, d.fill(ribbon, GOLD))
    for sgn in (-1, 1):
        loop = d.ellipse_mask(S, S, (32 + (1 if sgn > 0 else -17), 5, 32 + (17 if sgn > 0 else -1), 19))
        inner = d.ellipse_mask(S, S, (32 + (6 if sgn > 0 else -12), 9, 32 + (12 if sgn > 0 else -6), 15))
        img = d.over(img, d.glossy(d.subtract(loop, inner), GOLD, outline=1.5, outline_colour=GOLD_DARK,
                                   shadow=False, gloss=120))
    return d.finish(img)


def calendar():
    img = d.canvas(S, S)
    page = d.rrect_mask(S, S, (8, 10, 56, 58), 7)
    img = d.over(img, d.glossy(page, (255, 252, 244), outline=2.2, outline_colour=(150, 110, 90), light=0.1,
                               dark=0.1, highlight=False))
    top = d.intersect(page, d.rrect_mask(S, S, (0, 0, 64, 24), 0))
    img = d.over(img, d.fill(top, (230, 60, 80)))
    for x in (20, 44):
        img = d.over(img, d.glossy(d.rrect_mask(S, S, (x - 3, 4, x + 3, 17), 3), SILVER, outline=1.2,
                                   shadow=False))
    tick = _line_mask([(20, 40), (29, 49), (45, 31)], 6)
    return d.finish(d.over(img, d.fill(tick, MINT)))


def share():
    img = _disc((90, 180, 250))
    lines = d.union(_line_mask([(22, 31), (42, 20)], 3.5), _line_mask([(22, 31), (42, 43)], 3.5))
    dots = d.union(d.circle_mask(S, S, 21, 31, 6.5), d.circle_mask(S, S, 43, 19, 6.5),
                   d.circle_mask(S, S, 43, 43, 6.5))
    return d.finish(_white_symbol(img, d.union(lines, dots), (90, 180, 250)))


def rate():
    img = _disc(BERRY)
    m = d.poly_mask(S, S, d.rounded_polygon(d.star_points(32, 33, 19, 8.5), 2, steps=4))
    img = d.over(img, d.fill(d.dilate(m, 1.6), d.with_alpha(d.darker(BERRY, 0.45), 200)))
    return d.finish(d.over(img, d.fill(m, (255, 226, 90))))


def trophy():
    img = d.canvas(S, S)
    cup = d.union(d.poly_mask(S, S, d.rounded_polygon([(14, 8), (50, 8), (46, 30), (38, 38), (26, 38), (18, 30)],
                                                      4)),
                  d.rrect_mask(S, S, (28, 36, 36, 48), 1))
    handles = d.union(d.subtract(d.ellipse_mask(S, S, (4, 10, 22, 30)), d.ellipse_mask(S, S, (9, 14, 19, 26))),
                      d.subtract(d.ellipse_mask(S, S, (42, 10, 60, 30)), d.ellipse_mask(S, S, (45, 14, 55, 26))))
    base = d.rrect_mask(S, S, (18, 46, 46, 58), 3)
    img = d.over(img, d.glossy(d.union(cup, handles), GOLD, outline=2.2, outline_colour=GOLD_DARK, light=0.5))
    img = d.over(img, d.glossy(base, (160, 90, 50), outline=2.0, gloss=110))
    star = d.poly_mask(S, S, d.star_points(32, 21, 8, 3.6))
    return d.finish(d.over(img, d.fill(star, (255, 250, 220))))


def community():
    img = _disc((120, 110, 230))
    people = d.union(d.circle_mask(S, S, 24, 22, 7), d.ellipse_mask(S, S, (12, 31, 36, 54)),
                     d.circle_mask(S, S, 41, 24, 6), d.ellipse_mask(S, S, (31, 33, 51, 52)))
    people = d.intersect(people, d.circle_mask(S, S, 32, 31, 24))
    return d.finish(_white_symbol(img, people, (120, 110, 230)))


def new_marker():
    img = d.canvas(S, S)
    burst = d.poly_mask(S, S, d.rounded_polygon(d.star_points(32, 32, 30, 22, n=12), 2, steps=3))
    img = d.over(img, d.glossy(burst, (240, 50, 70), outline=2.0, gloss=140))
    m = d.text_mask(S, S, "!", d.SANS_BOLD, 34, 32, 32)
    return d.finish(_white_symbol(img, m, (240, 50, 70)))


def clock():
    img = d.canvas(S, S)
    face = d.circle_mask(S, S, 32, 33, 26)
    img = d.over(img, d.glossy(d.dilate(face, 3), (80, 170, 240), outline=2.0, gloss=150))
    img = d.over(img, d.fill(face, (255, 253, 246)))
    ticks = d.mask(S, S)
    for i in range(12):
        a = i * math.pi / 6
        ticks = d.union(ticks, _line_mask([(32 + 20 * math.cos(a), 33 + 20 * math.sin(a)),
                                           (32 + 22.5 * math.cos(a), 33 + 22.5 * math.sin(a))], 2.2))
    img = d.over(img, d.fill(ticks, (140, 150, 170)))
    hands = d.union(_line_mask([(32, 33), (32, 17)], 4), _line_mask([(32, 33), (43, 38)], 4))
    img = d.over(img, d.fill(hands, (60, 50, 70)))
    return d.finish(d.over(img, d.fill(d.circle_mask(S, S, 32, 33, 3), (230, 60, 80))))


def pictures():
    makers = {
        "coin": coin, "star": star_icon, "heart": heart_icon, "plus": plus, "close": close, "back": back,
        "settings": settings, "help": help_icon, "play": play, "music": lambda: music(True),
        "music_off": lambda: music(False), "sound": lambda: sound(True), "sound_off": lambda: sound(False),
        "hammer": hammer, "shuffle": shuffle, "fruit": fruit, "moves": moves, "lock": lock, "gift": gift,
        "calendar": calendar, "share": share, "rate": rate, "trophy": trophy, "community": community,
        "new": new_marker, "clock": clock,
    }
    return {"images/ui/icon_%s.png" % name: make() for name, make in sorted(makers.items())}

