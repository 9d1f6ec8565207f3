"""Board pieces: the six colours and their specials, fruit, blockers, locks and overlays.

Every piece is designed on a 70 x 70 cell (35 units at 2x) and can be drawn at any size,
so the same art serves the board sheet, the goal icons and the help pictures.
"""
import math
import random

from PIL import ImageDraw

import draw as d
from palette import CANDY, CHOCOLATE, COCOA, CREAM, GOLD, GOLD_DARK, SILVER, STEEL, WHITE

CELL = 70


class Piece:
    """A drawing surface for one piece at `size` px, addressed in 70-px cell coordinates."""

    def __init__(self, size=CELL):
        self.size = size
        self.k = size / CELL
        self.img = d.canvas(size, size)

    def p(self, points):
        return [(x * self.k, y * self.k) for x, y in points]

    def v(self, value):
        return value * self.k

    def poly(self, points):
        return d.poly_mask(self.size, self.size, self.p(points))

    def ellipse(self, box):
        x0, y0, x1, y1 = box
        return d.ellipse_mask(self.size, self.size, (x0 * self.k, y0 * self.k, x1 * self.k, y1 * self.k))

    def circle(self, cx, cy, r):
        return d.circle_mask(self.size, self.size, cx * self.k, cy * self.k, r * self.k)

    def rrect(self, box, r):
        x0, y0, x1, y1 = box
        return d.rrect_mask(self.size, self.size, (x0 * self.k, y0 * self.k, x1 * self.k, y1 * self.k),
                            r * self.k)

    def add(self, layer):
        self.img = d.over(self.img, layer)

    def done(self):
        return d.finish(self.img)


# ---------------------------------------------------------------- colour shapes

def shape_points(colour):
    """The outline of colour 1..6 in cell coordinates (centre 35, 34)."""
    cx, cy = 35, 34
    if colour == 1:
        return d.heart_points(cx, cy + 1, 58)
    if colour == 2:
        return d.rounded_polygon([(11, 10), (59, 10), (59, 58), (11, 58)], 12)
    if colour == 3:
        return d.rounded_polygon(d.star_points(cx, cy + 2, 32, 15.5), 3.5, steps=6)
    if colour == 4:
        return d.rounded_polygon([(cx, 6), (64, 58), (6, 58)], 9)
    if colour == 5:
        return d.rounded_polygon([(cx, 3), (62, cy), (cx, 65), (8, cy)], 7)
    return drop_points(cx, 40, 25.5, 5)


def drop_points(cx, cy, r, tip_y):
    """A drop: a round bottom of radius r centred at (cx, cy) rising to a point at tip_y."""
    dist = cy - tip_y
    alpha = math.asin(r / dist)
    start = -math.pi / 2 + (math.pi / 2 - alpha)
    end = -math.pi / 2 - (math.pi / 2 - alpha) + 2 * math.pi
    arc = [(cx + r * math.cos(start + (end - start) * k / 60), cy + r * math.sin(start + (end - start) * k / 60))
           for k in range(61)]
    return d.rounded_polygon([(cx, tip_y)] + arc[1:-1], 4, steps=6)


def shape_mask(pc, colour, scale=1.0, cx=35, cy=34):
    pts = shape_points(colour)
    pts = [(cx + (x - 35) * scale, cy + (y - 34) * scale) for x, y in pts]
    return pc.poly(pts)


def decorate(pc, colour, m):
    """Small per-colour details that make each candy feel made: swirl, seams, facets."""
    base = CANDY[colour]
    if colour == 6:
        swirl = d.mask(pc.size, pc.size)
        dr = ImageDraw.Draw(swirl)
        pts = []
        for i in range(160):
            t = i / 160 * 3.3 * math.pi
            r = 3 + t * 2.35
            pts.append(((35 + r * math.cos(t)) * pc.k * d.SS, (41 + r * math.sin(t)) * pc.k * d.SS))
        dr.line(pts, fill=255, width=int(pc.v(4.2) * d.SS), joint="curve")
        pc.add(d.fill(d.intersect(d.blur(swirl, pc.v(0.4)), d.erode(m, pc.v(4))),
                      d.with_alpha(d.lighter(base, 0.55), 150)))
    elif colour == 2:
        inner = pc.rrect((18, 17, 52, 51), 8)
        ring = d.subtract(inner, d.erode(inner, pc.v(2)))
        pc.add(d.fill(d.blur(ring, pc.v(0.3)), d.with_alpha(d.lighter(base, 0.5), 120)))
    elif colour == 5:
        facet = pc.poly([(35, 12), (51, 34), (35, 56), (19, 34)])
        pc.add(d.fill(d.blur(d.subtract(facet, d.erode(facet, pc.v(1.6))), pc.v(0.3)),
                      d.with_alpha(d.lighter(base, 0.55), 120)))
    elif colour == 4:
        inner = pc.poly(d.rounded_polygon([(35, 22), (51, 51), (19, 51)], 5))
        pc.add(d.fill(d.blur(d.subtract(inner, d.erode(inner, pc.v(1.6))), pc.v(0.3)),
                      d.with_alpha(d.lighter(base, 0.5), 110)))


def candy(colour, size=CELL, scale=1.0):
    """A plain piece of colour 1..6."""
    pc = Piece(size)
    m = shape_mask(pc, colour, scale)
    pc.add(d.glossy(m, CANDY[colour], outline=pc.v(2.2)))
    decorate(pc, colour, m)
    return pc.done()


def stripes(pc, m, vertical, colour):
    """White candy-cane bands across a piece: vertical for a column stripe, else horizontal."""
    band = d.mask(pc.size, pc.size)
    dr = ImageDraw.Draw(band)
    for c in (21, 35, 49):
        if vertical:
            box = [(c - 3.6) * pc.k, 0, (c + 3.6) * pc.k, pc.size]
        else:
            box = [0, (c - 1 - 3.6) * pc.k, pc.size, (c - 1 + 3.6) * pc.k]
        dr.rectangle([v * d.SS for v in box], fill=255)
    inside = d.intersect(band, d.erode(m, pc.v(1.5)))
    pc.add(d.fill(d.blur(inside, pc.v(0.3)), (255, 255, 255, 215)))
    edge = d.subtract(d.dilate(inside, pc.v(0.8)), inside)
    pc.add(d.fill(d.intersect(edge, m), d.with_alpha(d.darker(CANDY[colour], 0.3), 110)))


def arrows(pc, vertical, colour):
    """Two arrow heads at the piece's ends pointing along the line the stripe clears."""
    col = d.darker(CANDY[colour], 0.35)
    for sgn in (-1, 1):
        if vertical:
            tip = (35, 34 + sgn * 33.5)
            pts = [(tip[0], tip[1]), (tip[0] - 7, tip[1] - sgn * 7), (tip[0] + 7, tip[1] - sgn * 7)]
        else:
            tip = (35 + sgn * 33.5, 34)
            pts = [(tip[0], tip[1]), (tip[0] - sgn * 7, tip[1] - 7), (tip[0] - sgn * 7, tip[1] + 7)]
        m = pc.poly(d.rounded_polygon(pts, 1.4, steps=4))
        pc.add(d.fill(d.dilate(m, pc.v(1.4)), col))
        pc.add(d.fill(m, (255, 255, 255, 245)))


def striped(colour, vertical, size=CELL):
    """Column stripe (vertical bands) or row stripe (horizontal bands)."""
    pc = Piece(size)
    m = shape_mask(pc, colour, 0.9)
    pc.add(d.glossy(m, CANDY[colour], outline=pc.v(2.2), gloss=150))
    stripes(pc, m, vertical, colour)
    hl = d.intersect(pc.ellipse((18, 9, 44, 28)), d.erode(m, pc.v(4)))
    pc.add(d.fill(d.blur(hl, pc.v(1.5)), (255, 255, 255, 90)))
    arrows(pc, vertical, colour)
    return pc.done()


def wrapped(colour, size=CELL):
    """The bomb: the colour's shape wrapped in shiny paper twisted at both sides."""
    pc = Piece(size)
    base = CANDY[colour]
    glow = pc.circle(35, 34, 27)
    pc.add(d.fill(d.blur(glow, pc.v(4)), d.with_alpha(d.lighter(base, 0.6), 150)))
    for sgn in (-1, 1):
        ends = [(35 + sgn * 14, 34), (35 + sgn * 33, 17), (35 + sgn * 29, 34), (35 + sgn * 33, 51)]
        wm = pc.poly(d.rounded_polygon(ends, 3))
        pc.add(d.glossy(wm, d.lighter(base, 0.15), outline=pc.v(1.8), shadow=False, gloss=120))
        for t in (0.35, 0.65):
            fold = pc.poly([(35 + sgn * 20, 34), (35 + sgn * 31, 17 + 34 * t - 1.2),
                            (35 + sgn * 31, 17 + 34 * t + 1.2)])
            pc.add(d.fill(d.intersect(fold, wm), d.with_alpha(d.darker(base, 0.35), 120)))
    m = shape_mask(pc, colour, 0.66)
    pc.add(d.glossy(m, base, outline=pc.v(2.0)))
    ring = d.subtract(d.dilate(m, pc.v(3.2)), d.dilate(m, pc.v(1.8)))
    pc.add(d.fill(ring, (255, 255, 255, 200)))
    return pc.done()


def time_bomb(colour, size=CELL):
    """The time bomb: the colour's shape carrying a round dial for its countdown, and a fuse."""
    pc = Piece(size)
    base = CANDY[colour]
    m = shape_mask(pc, colour)
    pc.add(d.glossy(m, base, outline=pc.v(2.2), gloss=140))
    fuse = d.mask(pc.size, pc.size)
    ImageDraw.Draw(fuse).line([(v * pc.k * d.SS) for v in (44, 16)] + [(v * pc.k * d.SS) for v in (50, 8)] +
                              [(v * pc.k * d.SS) for v in (57, 7)], fill=255, width=int(pc.v(3) * d.SS),
                              joint="curve")
    pc.add(d.fill(fuse, (90, 60, 40)))
    spark = pc.poly(d.star_points(58, 6.5, 6.5, 2.4, n=6))
    pc.add(d.fill(d.blur(pc.circle(58, 6.5, 6), pc.v(2)), (255, 200, 60, 200)))
    pc.add(d.fill(spark, (255, 240, 140)))
    # The game writes the count at the piece's centre; the dial is large enough to frame two digits.
    dial = pc.circle(35, 35, 18.5)
    pc.add(d.fill(d.blur(d.shift(dial, 0, pc.v(1.2)), pc.v(1)), (60, 20, 20, 110)))
    pc.add(d.fill(d.dilate(dial, pc.v(2)), (120, 28, 36)))
    pc.add(d.fill(dial, (255, 250, 240)))
    ticks = d.mask(pc.size, pc.size)
    dr = ImageDraw.Draw(ticks)
    for i in range(12):
        a = i * math.pi / 6
        r0, r1 = 15.5, 17.5
        dr.line([((35 + r0 * math.cos(a)) * pc.k * d.SS, (35 + r0 * math.sin(a)) * pc.k * d.SS),
                 ((35 + r1 * math.cos(a)) * pc.k * d.SS, (35 + r1 * math.sin(a)) * pc.k * d.SS)],
                fill=255, width=max(1, int(pc.v(1.2) * d.SS)))
    pc.add(d.fill(ticks, (200, 120, 120)))
    return pc.done()


def colour_bomb(size=CELL):
    """The colour bomb: a chocolate ball covered in sprinkles of all six colours."""
    pc = Piece(size)
    m = pc.circle(35, 34, 27.5)
    pc.add(d.fill(d.blur(pc.circle(35, 34, 30), pc.v(3)), (255, 240, 200, 120)))
    pc.add(d.glossy(m, (92, 50, 34), outline=pc.v(2.0), outline_colour=(50, 24, 16), light=0.35))
    rng = random.Random(8)
    inner = d.erode(m, pc.v(3.5))
    placed = []
    for _ in range(4000):
        if len(placed) == 24:
            break
        x, y = rng.uniform(12, 58), rng.uniform(11, 57)
        if math.hypot(x - 35, y - 34) > 22 or any(math.hypot(x - a, y - b) < 6.8 for a, b in placed):
            continue
        placed.append((x, y))
    for i, (x, y) in enumerate(placed):
        a = rng.uniform(0, math.pi)
        dx, dy = 3.6 * math.cos(a), 3.6 * math.sin(a)
        sp = d.mask(pc.size, pc.size)
        ImageDraw.Draw(sp).line([((x - dx) * pc.k * d.SS, (y - dy) * pc.k * d.SS),
                                 ((x + dx) * pc.k * d.SS, (y + dy) * pc.k * d.SS)],
                                fill=255, width=int(pc.v(3.0) * d.SS))
        colour = CANDY[1 + i % 6]
        pc.add(d.fill(d.intersect(sp, inner), d.lighter(colour, 0.1)))
    hl = d.intersect(pc.ellipse((16, 10, 44, 30)), d.erode(m, pc.v(3)))
    pc.add(d.fill(d.blur(hl, pc.v(1.6)), (255, 255, 255, 110)))
    pc.add(d.fill(pc.circle(25, 20, 2.2), (255, 255, 255, 230)))
    return pc.done()


# ---------------------------------------------------------------- fruit

def hazelnut(size=CELL):
    """Fruit of kind A: a round hazelnut under a leafy cap."""
    pc = Piece(size)
    nut = pc.ellipse((12, 18, 58, 64))
    pc.add(d.glossy(nut, (196, 122, 60), outline=pc.v(2.2)))
    tip = pc.poly(d.rounded_polygon([(35, 57), (40, 66), (30, 66)], 2))
    pc.add(d.fill(d.intersect(tip, d.dilate(nut, pc.v(3))), (150, 86, 40)))
    cap_pts = [(8, 30), (14, 16), (24, 8), (35, 5), (46, 8), (56, 16), (62, 30), (52, 26), (44, 31),
               (35, 26), (26, 31), (18, 26)]
    cap = pc.poly(d.rounded_polygon(cap_pts, 3))
    pc.add(d.glossy(cap, (112, 170, 60), outline=pc.v(2.0), shadow=True, gloss=150))
    vein = d.mask(pc.size, pc.size)
    dr = ImageDraw.Draw(vein)
    for x in (22, 35, 48):
        dr.line([(35 * pc.k * d.SS, 8 * pc.k * d.SS), (x * pc.k * d.SS, 24 * pc.k * d.SS)], fill=255,
                width=int(pc.v(1.3) * d.SS))
    pc.add(d.fill(d.intersect(vein, cap), (70, 120, 40, 150)))
    stem = pc.rrect((33, 0, 37, 8), 2)
    pc.add(d.fill(stem, (110, 70, 40)))
    return pc.done()


def strawberry(size=CELL):
    """Fruit of kind B: a strawberry with seeds and a green crown."""
    pc = Piece(size)
    body_pts = [(35, 66), (20, 56), (10, 38), (12, 22), (24, 14), (35, 17), (46, 14), (58, 22), (60, 38),
                (50, 56)]
    body = pc.poly(d.rounded_polygon(body_pts, 9))
    pc.add(d.glossy(body, (230, 40, 56), outline=pc.v(2.2)))
    rng = random.Random(12)
    inner = d.erode(body, pc.v(4))
    for row in range(5):
        for col in range(5):
            x = 17 + col * 9 + (4.5 if row % 2 else 0) + rng.uniform(-1, 1)
            y = 26 + row * 8 + rng.uniform(-1, 1)
            seed = pc.ellipse((x - 1.3, y - 2, x + 1.3, y + 2))
            pc.add(d.fill(d.intersect(seed, inner), (255, 230, 120, 230)))
    leaves = []
    for i in range(5):
        a = math.pi + i * math.pi / 4
        leaves.append((35 + 20 * math.cos(a), 18 + 9 * math.sin(a) + 4))
        a2 = a + math.pi / 8
        leaves.append((35 + 8 * math.cos(a2), 18 + 4 * math.sin(a2) + 2))
    crown = pc.poly(d.rounded_polygon([(14, 20)] + leaves[1:-1] + [(56, 20), (35, 25)], 2.5, steps=4))
    pc.add(d.glossy(crown, (70, 170, 60), outline=pc.v(1.6), shadow=False, gloss=120))
    stem = pc.rrect((33, 2, 37, 13), 2)
    pc.add(d.fill(stem, (60, 130, 50)))
    return pc.done()


# ---------------------------------------------------------------- obstacles

def cream_puff(size=CELL):
    """Type 99: a puff of whipped cream that a neighbouring match blows away."""
    pc = Piece(size)
    blobs = [pc.circle(35, 22, 16), pc.circle(20, 38, 15), pc.circle(50, 38, 15), pc.circle(35, 46, 17),
             pc.circle(35, 34, 17)]
    m = d.union(*blobs)
    pc.add(d.glossy(m, (252, 226, 238), outline=pc.v(2.2), outline_colour=(200, 140, 170), light=0.6,
                    dark=0.18))
    for cx, cy, r in ((35, 22, 16), (20, 38, 15), (50, 38, 15)):
        arc = d.subtract(pc.circle(cx, cy, r - 2.5), pc.circle(cx + 1.5, cy + 2.5, r - 3.5))
        pc.add(d.fill(d.blur(arc, pc.v(0.6)), (255, 255, 255, 200)))
    cherry = pc.circle(42, 13, 5.5)
    pc.add(d.glossy(cherry, (230, 40, 60), outline=pc.v(1.2), shadow=False))
    return pc.done()


LAYER_COLOURS = [(250, 232, 196), (238, 170, 110), (250, 232, 196), (196, 120, 72), (250, 232, 196)]


def layered_block(layers, size=CELL):
    """Types 100..104: a cake block whose visible layers (and its badge) give the hits left."""
    pc = Piece(size)
    body = pc.rrect((4, 4, 66, 66), 10)
    pc.add(d.fill(d.blur(d.shift(body, 0, pc.v(2)), pc.v(1.5)), (40, 20, 20, 100)))
    pc.add(d.fill(d.dilate(body, pc.v(1.6)), (120, 64, 36)))
    top, bottom = 8.0, 64.0
    band = (bottom - top) / layers
    for i in range(layers):
        y0 = top + i * band
        colour = LAYER_COLOURS[(layers - 1 - i) % len(LAYER_COLOURS)] if layers > 1 else (238, 170, 110)
        strip = d.intersect(body, pc.rrect((0, y0, 70, y0 + band + 0.6), 0))
        grad = d.vgradient(pc.img.size, d.lighter(colour, 0.25), d.darker(colour, 0.12),
                           pc.v(y0) * d.SS, pc.v(y0 + band) * d.SS)
        pc.add(d.shaped(grad, strip))
        if i > 0:
            line = d.intersect(body, pc.rrect((0, y0 - 0.9, 70, y0 + 0.9), 0))
            pc.add(d.fill(line, (150, 86, 50, 200)))
    icing = d.intersect(body, d.union(pc.rrect((4, 4, 66, 14), 6),
                                      *[pc.circle(10 + 10 * i, 14, 4.2 if i % 2 else 3.2) for i in range(6)]))
    pc.add(d.fill(icing, (255, 252, 246)))
    hl = d.intersect(pc.rrect((10, 6, 44, 10), 2), body)
    pc.add(d.fill(d.blur(hl, pc.v(0.8)), (255, 255, 255, 200)))
    badge = pc.circle(54, 54, 9.5)
    pc.add(d.fill(d.dilate(badge, pc.v(1.6)), (255, 255, 255)))
    pc.add(d.glossy(badge, (196, 60, 90), outline=0, shadow=False, gloss=120))
    digit = d.text_mask(pc.size, pc.size, str(layers), d.SANS_BOLD, pc.v(13), pc.v(54), pc.v(54.5))
    pc.add(d.fill(digit, WHITE))
    return pc.done()


def mystery_box(size=CELL):
    """Type 105: a gift box with a question mark."""
    pc = Piece(size)
    box = pc.rrect((7, 18, 63, 65), 7)
    pc.add(d.glossy(box, (90, 170, 230), outline=pc.v(2.2), gloss=120))
    lid = pc.rrect((4, 12, 66, 27), 5)
    pc.add(d.glossy(lid, (120, 196, 250), outline=pc.v(2.0), gloss=150))
    ribbon = d.union(pc.rrect((30, 12, 40, 65), 1), d.intersect(pc.rrect((4, 16, 66, 22), 0), lid))
    pc.add(d.fill(d.intersect(ribbon, d.union(box, lid)), (255, 90, 120)))
    for sgn in (-1, 1):
        loop = pc.ellipse((35 + (2 if sgn > 0 else -18), 2, 35 + (18 if sgn > 0 else -2), 14))
        pc.add(d.glossy(d.subtract(loop, pc.ellipse((35 + (7 if sgn > 0 else -13), 6,
                                                     35 + (13 if sgn > 0 else -7), 10))),
                        (255, 90, 120), outline=pc.v(1.2), shadow=False, gloss=100))
    q = d.text_mask(pc.size, pc.size, "?", d.SANS_BOLD, pc.v(26), pc.v(35), pc.v(45))
    qo = d.text_mask(pc.size, pc.size, "?", d.SANS_BOLD, pc.v(26), pc.v(35), pc.v(45), stroke=pc.v(2.5))
    pc.add(d.fill(qo, (40, 80, 140)))
    pc.add(d.fill(q, (255, 240, 120)))
    return pc.done()


def chocolate(size=CELL):
    """Type 106: a square of chocolate that spreads to its neighbours."""
    pc = Piece(size)
    bar = pc.rrect((3, 3, 67, 67), 8)
    pc.add(d.glossy(bar, (120, 66, 40), outline=pc.v(1.8), outline_colour=(58, 28, 18), light=0.3,
                    dark=0.25, gloss=90))
    for bx, by in ((9, 9), (37, 9), (9, 37), (37, 37)):
        piece = pc.rrect((bx, by, bx + 24, by + 24), 4)
        pc.add(d.fill(d.blur(d.shift(piece, pc.v(1), pc.v(1.2)), pc.v(0.8)), (40, 18, 10, 160)))
        pc.add(d.shaped(d.vgradient(pc.img.size, (150, 88, 56), (104, 56, 34), pc.v(by) * d.SS,
                                    pc.v(by + 24) * d.SS), piece))
        bevel = d.subtract(piece, d.shift(piece, pc.v(1.2), pc.v(1.2)))
        pc.add(d.fill(bevel, (186, 122, 84, 200)))
    return pc.done()


def chocolate_machine(size=CELL):
    """Type 107: the fountain that makes chocolate."""
    pc = Piece(size)
    base = pc.rrect((8, 40, 62, 66), 6)
    pc.add(d.glossy(base, STEEL, outline=pc.v(2.0), gloss=140))
    bowl = pc.ellipse((4, 24, 66, 48))
    pc.add(d.glossy(bowl, SILVER, outline=pc.v(2.0), gloss=160))
    choc = pc.ellipse((10, 27, 60, 41))
    pc.add(d.fill(choc, (104, 56, 34)))
    pc.add(d.fill(d.intersect(pc.ellipse((16, 28, 44, 34)), choc), (160, 100, 70, 160)))
    pole = pc.rrect((31, 8, 39, 32), 3)
    pc.add(d.glossy(pole, SILVER, outline=pc.v(1.6), shadow=False))
    top = pc.ellipse((22, 4, 48, 15))
    pc.add(d.glossy(top, (120, 66, 40), outline=pc.v(1.6), gloss=120))
    for x, l in ((24, 10), (35, 14), (45, 9)):
        drip = d.union(pc.rrect((x - 2, 10, x + 2, 10 + l), 2), pc.circle(x, 10 + l, 2.6))
        pc.add(d.fill(drip, (110, 60, 36)))
    for x in (20, 35, 50):
        rivet = pc.circle(x, 54, 2.5)
        pc.add(d.fill(rivet, (230, 236, 246)))
    return pc.done()


def dog(asleep=False, size=CELL):
    """Type 109: the puppy; asleep it closes its eyes and snores."""
    pc = Piece(size)
    fur, ear = (236, 196, 140), (150, 92, 54)
    head = pc.ellipse((10, 12, 60, 62))
    for sgn in (-1, 1):
        e = pc.ellipse((35 + sgn * 18 - 9, 12, 35 + sgn * 18 + 9, 44)) if not asleep else \
            pc.ellipse((35 + sgn * 19 - 8, 20, 35 + sgn * 19 + 8, 50))
        pc.add(d.glossy(e, ear, outline=pc.v(2.0), gloss=90))
    pc.add(d.glossy(head, fur, outline=pc.v(2.2), outline_colour=(130, 80, 44), gloss=120))
    muzzle = pc.ellipse((22, 36, 48, 58))
    pc.add(d.fill(muzzle, (255, 236, 206)))
    nose = pc.ellipse((30, 37, 40, 44))
    pc.add(d.glossy(nose, (50, 30, 30), outline=0, shadow=False, gloss=160))
    mouth = d.mask(pc.size, pc.size)
    dr = ImageDraw.Draw(mouth)
    k = pc.k * d.SS
    dr.arc([29 * k, 42 * k, 35 * k, 50 * k], 20, 160, fill=255, width=int(pc.v(1.4) * d.SS))
    dr.arc([35 * k, 42 * k, 41 * k, 50 * k], 20, 160, fill=255, width=int(pc.v(1.4) * d.SS))
    pc.add(d.fill(mouth, (90, 50, 40)))
    for sgn in (-1, 1):
        ex = 35 + sgn * 10
        if asleep:
            lid = d.mask(pc.size, pc.size)
            ImageDraw.Draw(lid).arc([(ex - 5) * k, 26 * k, (ex + 5) * k, 34 * k], 10, 170, fill=255,
                                    width=int(pc.v(1.8) * d.SS))
            pc.add(d.fill(lid, (70, 40, 30)))
        else:
            eye = pc.ellipse((ex - 4, 25, ex + 4, 34))
            pc.add(d.fill(eye, (40, 26, 26)))
            pc.add(d.fill(pc.circle(ex - 1.2, 27.5, 1.5), WHITE))
        cheek = pc.ellipse((ex + sgn * 4 - 4, 38, ex + sgn * 4 + 4, 43))
        pc.add(d.fill(d.blur(cheek, pc.v(1)), (255, 130, 130, 120)))
    if asleep:
        for x, y, s in ((52, 14, 10), (60, 6, 8)):
            z = d.text_mask(pc.size, pc.size, "z", d.SANS_BOLD, pc.v(s), pc.v(x), pc.v(y))
            zo = d.text_mask(pc.size, pc.size, "z", d.SANS_BOLD, pc.v(s), pc.v(x), pc.v(y), stroke=pc.v(1.6))
            pc.add(d.fill(zo, WHITE))
            pc.add(d.fill(z, (80, 110, 200)))
    else:
        collar = d.intersect(pc.ellipse((18, 54, 52, 66)), d.dilate(head, pc.v(2)))
        pc.add(d.fill(collar, (230, 60, 80)))
        pc.add(d.glossy(pc.circle(35, 62, 3.5), GOLD, outline=pc.v(1), shadow=False))
    return pc.done()


def blocker_machine(size=CELL):
    """Type 110: the machine that turns a neighbour into a blocker."""
    pc = Piece(size)
    body = pc.rrect((6, 14, 64, 64), 9)
    pc.add(d.glossy(body, (90, 120, 180), outline=pc.v(2.2), gloss=140))
    gear_pts = []
    for i in range(16):
        r = 15 if i % 2 == 0 else 11.5
        a = i * math.pi / 8
        gear_pts.append((35 + r * math.cos(a), 40 + r * math.sin(a)))
    gear = pc.poly(d.rounded_polygon(gear_pts, 1.5, steps=3))
    gear = d.subtract(gear, pc.circle(35, 40, 5))
    pc.add(d.glossy(gear, GOLD, outline=pc.v(1.5), shadow=True, gloss=150))
    antenna = pc.rrect((33, 5, 37, 15), 2)
    pc.add(d.fill(antenna, (70, 80, 100)))
    lamp = pc.circle(35, 6, 4.5)
    pc.add(d.fill(d.blur(pc.circle(35, 6, 6), pc.v(1.5)), (255, 90, 90, 180)))
    pc.add(d.glossy(lamp, (255, 70, 70), outline=pc.v(1), shadow=False))
    for x in (13, 57):
        pc.add(d.fill(pc.circle(x, 22, 2.2), (200, 214, 240)))
        pc.add(d.fill(pc.circle(x, 57, 2.2), (200, 214, 240)))
    return pc.done()


def award_marker(size=CELL):
    """Power 11: the golden falling star of the end-of-level bonus."""
    pc = Piece(size)
    tail = pc.poly([(27, 20), (43, 20), (38, 0), (32, 0)])
    pc.add(d.fill(d.blur(tail, pc.v(2.5)), (255, 236, 150, 170)))
    glow = pc.circle(35, 38, 24)
    pc.add(d.fill(d.blur(glow, pc.v(4)), (255, 230, 120, 170)))
    star = pc.poly(d.rounded_polygon(d.star_points(35, 39, 24, 11), 3, steps=5))
    pc.add(d.glossy(star, GOLD, outline=pc.v(2.0), outline_colour=GOLD_DARK, light=0.55, gloss=210))
    return pc.done()


# ---------------------------------------------------------------- overlays (drawn over a piece)

def bonus_badge(size=CELL):
    """Power -1 overlay: a green "+5" clock badge in the piece's upper right corner."""
    pc = Piece(size)
    badge = pc.circle(53, 16, 13)
    pc.add(d.fill(d.blur(d.shift(badge, 0, pc.v(1.5)), pc.v(1)), (0, 40, 0, 120)))
    pc.add(d.fill(d.dilate(badge, pc.v(2)), WHITE))
    pc.add(d.glossy(badge, (60, 190, 90), outline=0, shadow=False, gloss=130))
    txt = d.text_mask(pc.size, pc.size, "+5", d.SANS_COND_BOLD, pc.v(14), pc.v(53), pc.v(16.5))
    txo = d.text_mask(pc.size, pc.size, "+5", d.SANS_COND_BOLD, pc.v(14), pc.v(53), pc.v(16.5), stroke=pc.v(1.4))
    pc.add(d.fill(txo, (20, 90, 40)))
    pc.add(d.fill(txt, WHITE))
    return pc.done()


def cage(pc):
    """Lock of the first kind: a sugar-glass frame with two bars, thin enough that the locked
    piece's colour and shape still show."""
    frame = d.subtract(pc.rrect((2, 2, 68, 68), 10), pc.rrect((7, 7, 63, 63), 7))
    bars = d.union(*[pc.rrect((x - 1.7, 4, x + 1.7, 66), 1.7) for x in (24, 46)])
    m = d.union(frame, bars)
    pc.add(d.fill(d.blur(d.shift(m, 0, pc.v(1.2)), pc.v(0.8)), (20, 40, 80, 100)))
    pc.add(d.fill(d.dilate(m, pc.v(0.9)), (60, 110, 180, 230)))
    pc.add(d.shaped(d.vgradient(pc.img.size, (236, 248, 255, 245), (160, 206, 244, 245)), m))
    for x in (24, 46):
        pc.add(d.fill(pc.rrect((x - 0.9, 6, x - 0.1, 64), 0.4), (255, 255, 255, 220)))
    for cx, cy in ((7, 7), (63, 7), (7, 63), (63, 63)):
        pc.add(d.glossy(pc.circle(cx, cy, 3.6), (150, 196, 240), outline=pc.v(0.8), shadow=False, gloss=160))


def chains(pc):
    """Lock of the second kind: two crossed chains and a padlock."""
    links = d.mask(pc.size, pc.size)
    k = pc.k * d.SS
    for sgn in (1, -1):
        for i in range(9):
            t = (i + 0.5) / 9
            x = 5 + 60 * t
            y = 5 + 60 * t if sgn > 0 else 65 - 60 * t
            ang = -45 if sgn > 0 else 45
            w, h = (13, 7.5) if i % 2 == 0 else (12, 3.4)
            box = box_around(x, y, w, h)
            link = d.mask(pc.size, pc.size)
            ImageDraw.Draw(link).ellipse([v * k for v in box], outline=255, width=int(pc.v(2.4) * d.SS))
            link = link.rotate(ang, center=(x * k, y * k), resample=3)
            links.paste(255, mask=link)
    pc.add(d.fill(d.blur(d.shift(links, 0, pc.v(1.2)), pc.v(0.8)), (20, 20, 30, 130)))
    pc.add(d.fill(d.dilate(links, pc.v(0.8)), (70, 76, 90)))
    pc.add(d.shaped(d.vgradient(pc.img.size, (240, 244, 250), (150, 160, 178)), links))
    lock = pc.rrect((25, 33, 45, 52), 4)
    shackle = d.subtract(pc.rrect((28, 22, 42, 40), 7), pc.rrect((31.5, 25.5, 38.5, 40), 4))
    pc.add(d.glossy(shackle, SILVER, outline=pc.v(1.4), shadow=False, gloss=120))
    pc.add(d.glossy(lock, GOLD, outline=pc.v(1.6), outline_colour=GOLD_DARK, gloss=160))
    hole = d.union(pc.circle(35, 40.5, 2.4), pc.rrect((34, 41, 36, 47), 0.8))
    pc.add(d.fill(hole, (110, 60, 10)))


def box_around(cx, cy, w, h):
    return [cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2]


def lock_overlay(kind, size=CELL):
    """Overlays of powers 101 (cage), 102 (chains) and 103 (both)."""
    pc = Piece(size)
    if kind in (101, 103):
        cage(pc)
    if kind in (102, 103):
        chains(pc)
    return pc.done()


# ---------------------------------------------------------------- the sheet's frames

def candy_frames():
    """Every frame of the piece sheet, by name, in a fixed order."""
    frames = {}
    for c in range(1, 7):
        frames["candy%d.png" % c] = candy(c)
        frames["candy%d_s.png" % c] = striped(c, vertical=True)
        frames["candy%d_h.png" % c] = striped(c, vertical=False)
        frames["candy%d_bz.png" % c] = wrapped(c)
        frames["candy%d_dl.png" % c] = time_bomb(c)
    frames["candy8.png"] = colour_bomb()
    frames["xr.png"] = hazelnut()
    frames["cm.png"] = strawberry()
    frames["k_wx.png"] = cream_puff()
    frames["k_nl.png"] = layered_block(1)
    for n in range(1, 5):
        frames["k_nl_%d.png" % n] = layered_block(n + 1)
    frames["box.png"] = mystery_box()
    frames["K_qkl.png"] = chocolate()
    frames["qiaokeliji.png"] = chocolate_machine()
    frames["dog.png"] = dog(False)
    frames["dog_sleep.png"] = dog(True)
    frames["machine.png"] = blocker_machine()
    frames["zhenzi.png"] = award_marker()
    frames["j5.png"] = bonus_badge()
    frames["k_bz.png"] = lock_overlay(101)
    frames["k_bzz.png"] = lock_overlay(102)
    frames["k_bz_bzz.png"] = lock_overlay(103)
    return frames
