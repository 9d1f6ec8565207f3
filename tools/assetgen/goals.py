"""Goal pictures: collect-target icons, goal banners, floating score digits and praise words."""
import math

from PIL import Image, ImageDraw

import draw as d
import icons
import pieces
from palette import CANDY, GOLD, GOLD_DARK, WHITE

# ---------------------------------------------------------------- small compositions


def ice_block(size, thick=False):
    """A cube of ice one cell wide: translucent blue with frosted edges and a shine; thick ice
    is deeper blue with a second frosted rim."""
    img = d.canvas(size, size)
    k = size / 70.0
    block = d.rrect_mask(size, size, (3 * k, 3 * k, 67 * k, 67 * k), 10 * k)
    img = d.over(img, d.fill(d.dilate(block, 1.6 * k), (90, 160, 220, 230)))
    top, bottom = ((150, 200, 246, 240), (80, 140, 220, 240)) if thick else ((225, 246, 255, 230), (150, 206, 246, 230))
    img = d.over(img, d.shaped(d.vgradient(img.size, top, bottom), block))
    frost = d.subtract(block, d.erode(block, 5 * k))
    img = d.over(img, d.fill(d.blur(frost, 1.5 * k), (255, 255, 255, 120)))
    if thick:
        inner = d.rrect_mask(size, size, (13 * k, 13 * k, 57 * k, 57 * k), 7 * k)
        img = d.over(img, d.fill(d.blur(d.subtract(inner, d.erode(inner, 3 * k)), 1 * k), (255, 255, 255, 140)))
    for x0, y0, x1, y1 in ((14, 50, 26, 38), (26, 38, 22, 28), (44, 20, 54, 30)):
        crack = _segment(size, (x0 * k, y0 * k), (x1 * k, y1 * k), 1.4 * k)
        img = d.over(img, d.fill(crack, (255, 255, 255, 200)))
    shine = d.poly_mask(size, size, [(12 * k, 10 * k), (30 * k, 10 * k), (12 * k, 28 * k)])
    img = d.over(img, d.fill(d.blur(shine, 1.2 * k), (255, 255, 255, 170)))
    return d.finish(img)


def _segment(size, a, b, width):
    m = d.mask(size, size)
    ImageDraw.Draw(m).line([(a[0] * d.SS, a[1] * d.SS), (b[0] * d.SS, b[1] * d.SS)], fill=255,
                           width=max(1, int(width * d.SS)))
    return m


def compose(size, parts, background=None):
    """Pastes finished pictures (image, x, y) onto a transparent picture of `size`."""
    w, h = size if isinstance(size, tuple) else (size, size)
    out = background.copy() if background is not None else Image.new("RGBA", (w, h), (0, 0, 0, 0))
    for img, x, y in parts:
        out.alpha_composite(img, (int(round(x)), int(round(y))))
    return out


def plus_badge(size=30):
    img = d.canvas(size, size)
    c = size / 2
    img = d.over(img, d.glossy(d.circle_mask(size, size, c, c, c - 2), GOLD, outline=1.6, outline_colour=GOLD_DARK,
                               shadow=False, gloss=150))
    t = size * 0.14
    bar = d.union(d.rrect_mask(size, size, (c - t, c - size * 0.3, c + t, c + size * 0.3), t),
                  d.rrect_mask(size, size, (c - size * 0.3, c - t, c + size * 0.3, c + t), t))
    img = d.over(img, d.fill(bar, WHITE))
    return d.finish(img)


def pair(first, second, size=100):
    """Two special pieces overlapping, with a plus between: a pair combination."""
    s = int(size * 0.64)
    return compose(size, [(first(s), 0, size * 0.06), (second(s), size - s, size - s - size * 0.06),
                          (plus_badge(int(size * 0.3)), size * 0.35, size * 0.35)])


def _stripe_h(s):
    return pieces.striped(1, vertical=False, size=s)


def _stripe_s(s):
    return pieces.striped(5, vertical=True, size=s)


def _bomb(s):
    return pieces.wrapped(2, size=s)


def _bomb_b(s):
    return pieces.wrapped(6, size=s)


def _colour_bomb(s):
    return pieces.colour_bomb(size=s)


def target_icon(code, size=100):
    """The collect goal's icon for a target code (1..6 colours, 7 stripe, 8 colour bomb, 9 bomb, pairs)."""
    if 1 <= code <= 6:
        return pieces.candy(code, size=size)
    if code == 7:
        s = int(size * 0.72)
        return compose(size, [(pieces.striped(4, vertical=True, size=s), size - s, 0),
                              (pieces.striped(1, vertical=False, size=s), 0, size - s)])
    if code == 8:
        return pieces.colour_bomb(size=size)
    if code == 9:
        return pieces.wrapped(2, size=size)
    pairs = {77: (_stripe_h, _stripe_s), 78: (_colour_bomb, _stripe_s), 79: (_bomb, _stripe_s),
             88: (_colour_bomb, _colour_bomb), 89: (_colour_bomb, _bomb), 99: (_bomb, _bomb_b)}
    first, second = pairs[code]
    return pair(first, second, size)


TARGET_CODES = (1, 2, 3, 4, 5, 6, 7, 8, 9, 77, 78, 79, 88, 89, 99)


# ---------------------------------------------------------------- goal banners

BANNER_W, BANNER_H = 560, 120


def goal_symbol(passtype, size=96):
    """The icon at the left end of a goal banner."""
    if passtype == 1:
        return icons.star_icon().resize((size, size), 1)
    if passtype == 2:
        return ice_block(size)
    if passtype == 3:
        s = int(size * 0.7)
        return compose(size, [(pieces.hazelnut(s), 0, 0), (pieces.strawberry(s), size - s, size - s)])
    if passtype == 4:
        return icons.clock().resize((size, size), 1)
    s = int(size * 0.56)
    return compose(size, [(pieces.candy(1, size=s), 0, size - s), (pieces.candy(5, size=s), size - s, size - s),
                          (pieces.candy(3, size=s), (size - s) / 2, 0)])


def goal_banner(passtype):
    """`share/ts%d.png`: a plum ribbon with the goal's symbol at its left; the goal text (white,
    added by the game) sits right of the middle. The time banner writes its own "2:00"."""
    w, h = BANNER_W, BANNER_H
    img = d.canvas(w, h)
    body = d.rrect_mask(w, h, (44, 16, w - 8, h - 14), 30)
    img = d.over(img, d.fill(d.blur(d.shift(body, 0, 3), 2), (30, 10, 30, 120)))
    img = d.over(img, d.fill(d.dilate(body, 3), GOLD_DARK))
    img = d.over(img, d.fill(body, (255, 226, 120)))
    inner = d.rrect_mask(w, h, (50, 21, w - 14, h - 19), 25)
    img = d.over(img, d.shaped(d.vgradient(img.size, (150, 70, 170), (88, 34, 112)), inner))
    gloss = d.rrect_mask(w, h, (60, 24, w - 24, 50), 14)
    img = d.over(img, d.fill(gloss, (255, 255, 255, 40)))
    disc = d.circle_mask(w, h, 60, h / 2, 54)
    img = d.over(img, d.fill(d.blur(d.shift(disc, 0, 3), 2), (30, 10, 30, 110)))
    img = d.over(img, d.glossy(disc, (255, 236, 200), outline=3, outline_colour=GOLD_DARK, light=0.4, dark=0.2,
                               gloss=120))
    if passtype == 4:
        txt = d.fancy_text(w, h, "2:00", d.SANS_BOLD, 54, w / 2 + 30, h / 2, (255, 255, 255), (255, 220, 140),
                           (60, 20, 70), stroke=4)
        img = d.over(img, txt)
    out = d.finish(img)
    sym = goal_symbol(passtype, 92)
    out.alpha_composite(sym, (60 - 46, h // 2 - 46))
    return out


# ---------------------------------------------------------------- floating score digits

CELL_W, CELL_H = 30, 40


def score_map(colour):
    """`share/score%d.png`: the digits 0-9 in 30 x 40 cells, in the colour of the matched piece."""
    w, h = CELL_W * 10, CELL_H
    img = d.canvas(w, h)
    base = CANDY[colour]
    for i in range(10):
        cx, cy = CELL_W * i + CELL_W / 2, CELL_H / 2 + 1
        body = d.text_mask(w, h, str(i), d.SANS_COND_BOLD, 31, cx, cy)
        rim = d.text_mask(w, h, str(i), d.SANS_COND_BOLD, 31, cx, cy, stroke=3)
        img = d.over(img, d.fill(rim, d.darker(d.shade(base, 0.8), 0.35)))
        grad = d.vgradient(img.size, d.lighter(base, 0.6), base, 6 * d.SS, 34 * d.SS)
        img = d.over(img, d.shaped(grad, body))
        shine = d.intersect(body, d.rrect_mask(w, h, (cx - 15, 0, cx + 15, cy - 3), 0))
        img = d.over(img, d.fill(shine, (255, 255, 255, 80)))
    return d.finish(img)


# ---------------------------------------------------------------- praise

PRAISE = {
    1: ("Sweet!", (255, 150, 200), (230, 40, 120), (120, 10, 60)),
    2: ("Tasty!", (255, 220, 110), (255, 120, 30), (130, 50, 10)),
    3: ("Divine!", (220, 180, 255), (140, 60, 230), (60, 20, 110)),
    4: ("Delicious!", (170, 250, 140), (40, 170, 70), (20, 80, 30)),
}


def praise(number):
    """`lj%d.png`: the praise word after a cascade, bigger and brighter with each level."""
    text, top, bottom, outline = PRAISE[number]
    w, h = 480, 150
    px = 78 if len(text) < 8 else 64
    img = d.canvas(w, h)
    glow = d.ellipse_mask(w, h, (30, 25, w - 30, h - 20))
    img = d.over(img, d.fill(d.blur(glow, 14), (255, 255, 230, 120)))
    txt = d.fancy_text(w, h, text, d.SANS_BOLD, px, w / 2, h / 2, top, bottom, outline, stroke=7)
    img = d.over(img, txt)
    for i in range(number + 2):
        a = math.pi * (0.15 + 0.7 * i / (number + 1))
        x = w / 2 - math.cos(a) * (w / 2 - 30)
        y = 24 if i % 2 == 0 else h - 22
        r = 11 if i % 2 == 0 else 8
        star = d.poly_mask(w, h, d.star_points(x, y, r, r * 0.38, n=4))
        img = d.over(img, d.fill(d.blur(star, 0.5), (255, 255, 255, 230)))
    img = img.rotate(4, resample=3, center=(w / 2 * d.SS, h / 2 * d.SS))
    return d.finish(img)


def pictures():
    out = {}
    for code in TARGET_CODES:
        out["share/target/candy%d.png" % code] = target_icon(code)
    for passtype in range(1, 6):
        out["share/ts%d.png" % passtype] = goal_banner(passtype)
    for colour in range(1, 7):
        out["share/score%d.png" % colour] = score_map(colour)
    return out


def praise_frames():
    return {"lj%d.png" % n: praise(n) for n in range(1, 5)}
