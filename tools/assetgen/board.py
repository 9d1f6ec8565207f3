"""Board furniture: the border pieces, the cell mask, portal marks and the tutorial hand.

A border piece is centred on a corner point of the grid and covers a quarter of each of the
four cells around it. Its number says which of those cells exist: bit 0 the cell above left,
bit 1 above right, bit 2 below left, bit 3 below right. Every piece draws the same frame
around the existing cells, so neighbouring pieces join without seams.
"""
from PIL import ImageDraw

import draw as d
from palette import WHITE

CELL = 70
HALF = CELL // 2

FRAME_DARK = (104, 52, 40)
FRAME_LIGHT = (255, 236, 200)
FRAME_MID = (222, 150, 84)
BOARD_FILL = (58, 32, 84, 170)


def border_tile(number):
    """Border piece `number` (1..15)."""
    # Work on a 4 x 4 grid of quarter cells: the tile's own 2 x 2 quarters in the middle and
    # one ring of quarters around them that continue the same cells.
    size = 2 * CELL
    quarter = [[False] * 4 for _ in range(4)]
    own = {(0, 0): 1, (1, 0): 2, (0, 1): 4, (1, 1): 8}   # (column, row from the top) -> bit
    for (qx, qy), bit in own.items():
        if number & bit:
            for gx in ((0, 1) if qx == 0 else (2, 3)):
                for gy in ((0, 1) if qy == 0 else (2, 3)):
                    quarter[gy][gx] = True
    region = d.mask(size, size)
    dr = ImageDraw.Draw(region)
    for gy in range(4):
        for gx in range(4):
            if quarter[gy][gx]:
                dr.rectangle([gx * HALF * d.SS, gy * HALF * d.SS, ((gx + 1) * HALF) * d.SS - 1,
                              ((gy + 1) * HALF) * d.SS - 1], fill=255)
    img = d.canvas(size, size)
    # The frame stays within 6.5 px (about 3 units) of the cells, so a board nine cells wide
    # (315 units) keeps its frame on the 320-unit screen.
    outer = d.dilate(region, 6.5)
    img = d.over(img, d.fill(d.blur(d.shift(outer, 0, 1.5), 1.2), (30, 10, 20, 110)))
    img = d.over(img, d.fill(outer, FRAME_DARK))
    img = d.over(img, d.fill(d.dilate(region, 5), FRAME_MID))
    img = d.over(img, d.fill(d.dilate(region, 3.4), FRAME_LIGHT))
    img = d.over(img, d.fill(d.dilate(region, 1.8), (255, 250, 240)))
    img = d.over(img, d.fill(region, BOARD_FILL))
    img = d.finish(img)
    return img.crop((HALF, HALF, HALF + CELL, HALF + CELL))


def cell_mask():
    """The stencil of one cell: an opaque square exactly one cell wide."""
    img = d.canvas(CELL, CELL)
    img = d.over(img, d.solid(img.size, WHITE))
    return d.finish(img)


def portal(entrance):
    """Portal marks: the entrance sits low in its cell, the exit high in its own."""
    w, h = 64, 34
    img = d.canvas(w, h)
    colour = (180, 90, 255) if entrance else (60, 200, 255)
    ring = d.ellipse_mask(w, h, (3, 5, w - 3, h - 5))
    img = d.over(img, d.fill(d.blur(ring, 3), d.with_alpha(colour, 170)))
    img = d.over(img, d.fill(ring, d.shade(colour, 0.6)))
    hole = d.ellipse_mask(w, h, (9, 10, w - 9, h - 10))
    img = d.over(img, d.shaped(d.vgradient(img.size, d.shade(colour, 0.9), d.lighter(colour, 0.4)) if entrance
                               else d.vgradient(img.size, d.lighter(colour, 0.5), d.shade(colour, 0.7)), hole))
    rim = d.subtract(ring, d.erode(ring, 2))
    img = d.over(img, d.fill(rim, (255, 255, 255, 180)))
    chevron = d.poly_mask(w, h, [(24, 13), (32, 21), (40, 13), (40, 17), (32, 25), (24, 17)])
    img = d.over(img, d.fill(chevron, (255, 255, 255, 230)))
    return d.finish(img)


def hand():
    """The tutorial's pointing hand; the fingertip is the picture's top-left corner."""
    w, h = 96, 124
    img = d.canvas(w, h)
    skin, line = (255, 222, 188), (150, 90, 60)
    parts = [
        d.rrect_mask(w, h, (34, 6, 52, 70), 9),                     # index finger
        d.rrect_mask(w, h, (28, 54, 82, 104), 18),                  # palm
        d.circle_mask(w, h, 58, 62, 9), d.circle_mask(w, h, 68, 65, 8.5), d.circle_mask(w, h, 77, 70, 7.5),
    ]
    thumb = d.rrect_mask(w, h, (10, 66, 44, 82), 8).rotate(-35, center=(30 * d.SS, 76 * d.SS), resample=3)
    m = d.union(*parts, thumb)
    img = d.over(img, d.glossy(m, skin, outline=2.4, outline_colour=line, light=0.25, dark=0.2, gloss=90))
    nail = d.rrect_mask(w, h, (37, 9, 49, 21), 5)
    img = d.over(img, d.fill(nail, (255, 240, 230, 220)))
    crease = d.mask(w, h)
    ImageDraw.Draw(crease).line([(54 * d.SS, 70 * d.SS), (80 * d.SS, 76 * d.SS)], fill=255, width=int(1.6 * d.SS))
    img = d.over(img, d.fill(crease, (200, 140, 110, 160)))
    cuff = d.rrect_mask(w, h, (26, 100, 84, 120), 6)
    img = d.over(img, d.glossy(cuff, (80, 160, 240), outline=2.2, gloss=140))
    img = img.rotate(28, resample=3, expand=True, center=None)
    img = d.finish(img)
    box = img.getbbox()
    img = img.crop(box)
    return img


def pictures():
    out = {}
    for n in range(1, 16):
        out["share/border/Tile_%d@2x.png" % n] = border_tile(n)
    out["share/mask.png"] = cell_mask()
    out["share/in.png"] = portal(True)
    out["share/out.png"] = portal(False)
    out["share/hand.png"] = hand()
    return out


