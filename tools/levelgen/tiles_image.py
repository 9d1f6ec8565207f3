"""Draws the pictures of the level tile sets.

The "title" and "ice" tiles are drawn by the game under the pieces for the whole level, so they are
clean board art. Every other tile is replaced by a piece (or hidden) when a level starts and is only
seen in the map editor: it shows the piece it makes, in the colours and shapes of the game's pieces,
with a short caption where a picture alone would be ambiguous (falling roles, portal numbers).

Tiles are drawn four times larger and scaled down, which smooths their edges; nothing random is
used, so the pictures come out the same on every run.
"""

import math

from PIL import Image, ImageDraw, ImageFont

import tileset as ts

FONT_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
S = ts.TILE_PX          # tile size in pixels
K = 4                   # supersampling factor

# The six piece colours, each with its own shape: 1 heart, 2 rounded square, 3 star, 4 triangle,
# 5 diamond, 6 round drop (the same pairing as the game's piece art).
CANDY = {1: (236, 48, 78), 2: (255, 138, 22), 3: (255, 208, 30),
         4: (70, 196, 70), 5: (44, 140, 240), 6: (166, 78, 222)}
OUTLINE = (60, 30, 36)
WHITE = (255, 255, 255)
CHOCOLATE = (110, 58, 36)
COCOA = (72, 38, 28)
CARAMEL = (214, 138, 66)
CREAM = (255, 246, 226)
GOLD = (255, 206, 60)
GOLD_DARK = (176, 110, 10)
STEEL = (120, 134, 156)
SILVER = (214, 222, 236)


def _rgba(colour, alpha=255):
    return tuple(colour[:3]) + (alpha,)


def _mix(colour, other, share):
    return tuple(int(round(a + (b - a) * share)) for a, b in zip(colour[:3], other[:3]))


def _lighter(colour, share):
    return _mix(colour, WHITE, share)


def _darker(colour, share):
    return _mix(colour, (0, 0, 0), share)


def _font(size):
    return ImageFont.truetype(FONT_PATH, int(size * K))


class Canvas:
    """A tile being drawn: coordinates in tile pixels (0..70), drawn at K times the size."""

    def __init__(self):
        self.image = Image.new("RGBA", (S * K, S * K), (0, 0, 0, 0))
        self.draw = ImageDraw.Draw(self.image)

    @staticmethod
    def _p(points):
        return [(x * K, y * K) for x, y in points]

    @staticmethod
    def _box(box):
        return [v * K for v in box]

    def polygon(self, points, fill, outline=None, width=2.0):
        self.draw.polygon(self._p(points), fill=fill)
        if outline is not None:
            self.draw.line(self._p(points + points[:1]), fill=outline, width=int(width * K), joint="curve")

    def ellipse(self, box, fill, outline=None, width=2.0):
        self.draw.ellipse(self._box(box), fill=fill, outline=outline, width=int(width * K) if outline else 0)

    def circle(self, cx, cy, r, fill, outline=None, width=2.0):
        self.ellipse((cx - r, cy - r, cx + r, cy + r), fill, outline, width)

    def rect(self, box, fill, outline=None, width=2.0, radius=0):
        if radius:
            self.draw.rounded_rectangle(self._box(box), radius * K, fill=fill, outline=outline,
                                        width=int(width * K) if outline else 0)
        else:
            self.draw.rectangle(self._box(box), fill=fill, outline=outline, width=int(width * K) if outline else 0)

    def line(self, points, fill, width):
        self.draw.line(self._p(points), fill=fill, width=int(width * K), joint="curve")

    def arc(self, box, start, end, fill, width):
        self.draw.arc(self._box(box), start, end, fill=fill, width=int(width * K))

    def text(self, cx, cy, text, size, fill=WHITE, stroke=OUTLINE):
        font = _font(size)
        self.draw.text((cx * K, cy * K), text, font=font, fill=_rgba(fill), anchor="mm",
                       stroke_width=int(K * max(1.0, size / 9)), stroke_fill=_rgba(stroke))

    def caption(self, text):
        """A short white-on-dark caption along the bottom edge (editor-only tiles)."""
        font = _font(9)
        width = self.draw.textlength(text, font=font) / K
        self.rect(((S - width) / 2 - 3, S - 14, (S + width) / 2 + 3, S - 2), (30, 20, 30, 190), radius=3)
        self.draw.text((S / 2 * K, (S - 8) * K), text, font=font, fill=_rgba(WHITE), anchor="mm")

    def result(self):
        return self.image.resize((S, S), Image.LANCZOS)


# ----- shapes -----

def _regular(cx, cy, radius, sides, rotation=-math.pi / 2):
    return [(cx + radius * math.cos(rotation + 2 * math.pi * i / sides),
             cy + radius * math.sin(rotation + 2 * math.pi * i / sides)) for i in range(sides)]


def _star(cx, cy, outer, inner, points=5):
    result = []
    for i in range(points * 2):
        radius = outer if i % 2 == 0 else inner
        angle = -math.pi / 2 + math.pi * i / points
        result.append((cx + radius * math.cos(angle), cy + radius * math.sin(angle)))
    return result


def _heart(cx, cy, size):
    result = []
    for i in range(72):
        t = 2 * math.pi * i / 72
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        result.append((cx + x * size / 34, cy - y * size / 34 - size * 0.04))
    return result


def _rounded(points, radius, steps=5):
    """A polygon with its corners cut into short arcs."""
    result = []
    n = len(points)
    for i in range(n):
        prev, here, nxt = points[i - 1], points[i], points[(i + 1) % n]
        def towards(a, b):
            dx, dy = b[0] - a[0], b[1] - a[1]
            length = math.hypot(dx, dy) or 1
            share = min(radius / length, 0.5)
            return (a[0] + dx * share, a[1] + dy * share)
        start, end = towards(here, prev), towards(here, nxt)
        for k in range(steps + 1):
            t = k / steps
            # Quadratic curve through the corner.
            x = (1 - t) ** 2 * start[0] + 2 * (1 - t) * t * here[0] + t ** 2 * end[0]
            y = (1 - t) ** 2 * start[1] + 2 * (1 - t) * t * here[1] + t ** 2 * end[1]
            result.append((x, y))
    return result


def shape_points(colour, cx=35, cy=34, scale=1.0):
    def place(points):
        return [(cx + (x - 35) * scale, cy + (y - 34) * scale) for x, y in points]
    if colour == 1:
        return place(_heart(35, 35, 58))
    if colour == 2:
        return place(_rounded([(11, 10), (59, 10), (59, 58), (11, 58)], 12))
    if colour == 3:
        return place(_rounded(_star(35, 36, 32, 15.5), 3.5))
    if colour == 4:
        return place(_rounded([(35, 6), (64, 58), (6, 58)], 9))
    if colour == 5:
        return place(_rounded([(35, 3), (62, 34), (35, 65), (8, 34)], 7))
    return place(_regular(35, 34, 28.5, 72))


def draw_piece(c, colour, scale=1.0, cx=35, cy=34):
    """A plain piece: its shape in its colour, a darker rim and a gloss."""
    base = CANDY[colour]
    c.polygon(shape_points(colour, cx, cy + 1.5, scale), _rgba((40, 20, 30), 70))
    c.polygon(shape_points(colour, cx, cy, scale), _rgba(base), _rgba(_darker(base, 0.45)), 2.2)
    c.polygon(shape_points(colour, cx, cy, scale * 0.72), _rgba(_lighter(base, 0.18)))
    c.ellipse((cx - 14 * scale, cy - 17 * scale, cx + 2 * scale, cy - 7 * scale), _rgba(WHITE, 130))
    c.circle(cx - 9 * scale, cy - 12 * scale, 2.4 * scale, _rgba(WHITE, 230))


# ----- board art (drawn in play) -----

def _cell(c, shaded):
    alpha = 46 if shaded else 78
    c.rect((1.5, 1.5, S - 1.5, S - 1.5), _rgba((236, 226, 255), alpha), radius=7)
    c.rect((4, 4, S - 4, S - 4), None, _rgba(WHITE, alpha // 2), 1.5, radius=6)


def _ice(c, layers):
    body = (170, 226, 255)
    alpha = 120 if layers == 1 else 190
    c.rect((2, 2, S - 2, S - 2), _rgba(body, alpha), _rgba(_lighter(body, 0.5), 230), 2.5, radius=6)
    c.line([(9, 20), (20, 9)], _rgba(WHITE, 200), 3)
    c.line([(9, 31), (31, 9)], _rgba(WHITE, 120), 2)
    c.line([(44, 61), (61, 44)], _rgba(WHITE, 150), 2.5)
    if layers == 2:
        c.rect((7, 7, S - 7, S - 7), None, _rgba(WHITE, 150), 2, radius=4)
        c.line([(35, 14), (41, 27), (56, 31)], _rgba((110, 170, 220), 200), 1.6)
        c.line([(41, 27), (36, 42), (42, 55)], _rgba((110, 170, 220), 200), 1.6)
        c.line([(36, 42), (18, 47)], _rgba((110, 170, 220), 200), 1.6)


# ----- obstacles and locks (editor only) -----

def _layered_block(c, layers):
    top, bottom = 10, 60
    c.rect((6, top + 2, S - 6, bottom + 2), _rgba((40, 20, 30), 80), radius=8)
    band = (bottom - top) / layers
    for i in range(layers):
        y0 = top + i * band
        colour = _mix(CARAMEL, CREAM, 0.55) if i % 2 == 0 else _mix(CARAMEL, CHOCOLATE, 0.25)
        c.rect((6, y0, S - 6, y0 + band), _rgba(colour), radius=4 if layers > 1 else 8)
    c.rect((6, top, S - 6, bottom), None, _rgba(COCOA), 2.2, radius=8)
    c.text(S / 2, (top + bottom) / 2, str(layers), 20)


def _chocolate(c):
    c.rect((5, 5, S - 5, S - 5), _rgba(CHOCOLATE), _rgba(COCOA), 2.2, radius=5)
    for i in range(3):
        for j in range(3):
            x0, y0 = 9 + i * 18, 9 + j * 18
            c.rect((x0, y0, x0 + 15, y0 + 15), _rgba(_lighter(CHOCOLATE, 0.12)), _rgba(_darker(CHOCOLATE, 0.3)),
                   1.2, radius=2)
            c.line([(x0 + 3, y0 + 3), (x0 + 12, y0 + 3)], _rgba(WHITE, 70), 1.4)


def _cream_puff(c):
    c.ellipse((8, 30, 62, 62), _rgba((222, 170, 100)), _rgba(_darker(CARAMEL, 0.4)), 2)
    for cx, cy, r in ((22, 30, 13), (48, 30, 13), (35, 22, 15)):
        c.circle(cx, cy, r, _rgba(CREAM), _rgba((200, 180, 160)), 1.6)
    c.circle(35, 12, 5, _rgba(CANDY[1]), _rgba(_darker(CANDY[1], 0.4)), 1.4)
    c.circle(33, 11, 1.5, _rgba(WHITE, 220))


def _padlock(c, cx=35, cy=37):
    c.arc((cx - 11, cy - 24, cx + 11, cy - 2), 180, 360, _rgba((90, 96, 110)), 5)
    c.line([(cx - 11, cy - 13), (cx - 11, cy - 4)], _rgba((90, 96, 110)), 5)
    c.line([(cx + 11, cy - 13), (cx + 11, cy - 4)], _rgba((90, 96, 110)), 5)
    c.rect((cx - 16, cy - 7, cx + 16, cy + 17), _rgba(GOLD), _rgba(GOLD_DARK), 2.2, radius=4)
    c.circle(cx, cy + 3, 3.5, _rgba(COCOA))
    c.line([(cx, cy + 4), (cx, cy + 11)], _rgba(COCOA), 3)


def _cage(c):
    bars = _rgba((150, 90, 200))
    for x in (10, 23.3, 36.6, 50, 60):
        c.line([(x, 6), (x, S - 6)], bars, 3.2)
    for y in (8, S - 8):
        c.line([(6, y), (S - 6, y)], bars, 4)
    c.rect((4, 4, S - 4, S - 4), None, _rgba((100, 50, 150)), 2, radius=5)


def _box(c):
    c.rect((9, 20, S - 9, S - 7), _rgba((120, 190, 240)), _rgba((30, 90, 150)), 2.2, radius=4)
    c.rect((6, 14, S - 6, 26), _rgba((150, 210, 250)), _rgba((30, 90, 150)), 2.2, radius=3)
    c.rect((31, 14, 39, S - 7), _rgba(CANDY[1]))
    c.ellipse((19, 4, 35, 16), None, _rgba(CANDY[1]), 3)
    c.ellipse((35, 4, 51, 16), None, _rgba(CANDY[1]), 3)
    c.text(50, 44, "?", 18)


def _gear(c, cx, cy, r, colour):
    c.polygon(_star(cx, cy, r, r * 0.78, points=9), _rgba(colour), _rgba(_darker(colour, 0.5)), 1.6)
    c.circle(cx, cy, r * 0.38, _rgba(_darker(colour, 0.6)))


def _chocolate_machine(c):
    c.rect((8, 10, S - 8, S - 8), _rgba(_mix(CHOCOLATE, CARAMEL, 0.3)), _rgba(COCOA), 2.2, radius=6)
    c.rect((14, 16, S - 14, 34), _rgba(CHOCOLATE), _rgba(COCOA), 1.6, radius=3)
    for x in (20, 35, 50):
        c.circle(x, 25, 4, _rgba(_lighter(CHOCOLATE, 0.25)))
    c.polygon([(28, S - 8), (42, S - 8), (38, 44), (32, 44)], _rgba(COCOA))
    c.polygon([(35, 40), (41, 50), (29, 50)], _rgba(CHOCOLATE))
    c.circle(35, S - 4, 3, _rgba(CHOCOLATE))


def _machine(c):
    c.rect((8, 10, S - 8, S - 8), _rgba(STEEL), _rgba(_darker(STEEL, 0.5)), 2.2, radius=6)
    _gear(c, 28, 34, 14, SILVER)
    _gear(c, 48, 44, 9, GOLD)
    c.circle(15, 16, 3, _rgba((90, 220, 120)))
    c.circle(24, 16, 3, _rgba(CANDY[1]))


def _dog(c):
    fur, ear = (214, 160, 100), (130, 78, 40)
    c.ellipse((6, 14, 24, 44), _rgba(ear), _rgba(OUTLINE), 1.8)
    c.ellipse((46, 14, 64, 44), _rgba(ear), _rgba(OUTLINE), 1.8)
    c.ellipse((13, 12, 57, 58), _rgba(fur), _rgba(OUTLINE), 2)
    c.ellipse((22, 34, 48, 56), _rgba(_lighter(fur, 0.5)))
    c.circle(26, 31, 3.6, _rgba((30, 20, 20)))
    c.circle(44, 31, 3.6, _rgba((30, 20, 20)))
    c.circle(27, 30, 1.2, _rgba(WHITE))
    c.circle(45, 30, 1.2, _rgba(WHITE))
    c.ellipse((30, 38, 40, 45), _rgba((40, 24, 24)))
    c.arc((29, 41, 35, 49), 20, 160, _rgba((40, 24, 24)), 1.6)
    c.arc((35, 41, 41, 49), 20, 160, _rgba((40, 24, 24)), 1.6)


# ----- fixed pieces (editor only) -----

def _row_stripe(c):
    draw_piece(c, 1, 0.9)
    for y in (24, 34, 44):
        c.line([(12, y), (58, y)], _rgba(WHITE, 215), 5)
    for sign in (-1, 1):
        tip = 35 + sign * 33
        c.polygon([(tip, 34), (tip - sign * 6, 28), (tip - sign * 6, 40)], _rgba(_darker(CANDY[1], 0.4)))


def _bomb(c):
    base = CANDY[1]
    c.circle(35, 34, 27, _rgba(_lighter(base, 0.6), 110))
    for sign in (-1, 1):
        ends = [(35 + sign * 14, 34), (35 + sign * 33, 17), (35 + sign * 29, 34), (35 + sign * 33, 51)]
        c.polygon(_rounded(ends, 3), _rgba(_lighter(base, 0.15)), _rgba(_darker(base, 0.45)), 1.8)
    draw_piece(c, 1, 0.66)
    c.polygon(shape_points(1, scale=0.8), None, _rgba(WHITE, 200), 1.6)


def _colour_bomb(c):
    c.circle(35, 34, 29, _rgba(CREAM, 110))
    c.circle(35, 34, 27.5, _rgba((92, 50, 34)), _rgba((50, 24, 16)), 2)
    sprinkles = [(35 + r * math.cos(a), 34 + r * math.sin(a), a * 1.7)
                 for r, count in ((8, 5), (17, 10)) for a in (2 * math.pi * (i + 0.5 * (r > 10)) / count
                                                              for i in range(count))]
    for i, (x, y, turn) in enumerate(sprinkles):
        dx, dy = 3.6 * math.cos(turn), 3.6 * math.sin(turn)
        c.line([(x - dx, y - dy), (x + dx, y + dy)], _rgba(_lighter(CANDY[1 + i % 6], 0.1)), 3)
    c.ellipse((17, 11, 41, 27), _rgba(WHITE, 80))
    c.circle(25, 20, 2.2, _rgba(WHITE, 230))


def _hazelnut(c):
    shell = (176, 110, 56)
    c.ellipse((12, 18, 58, 64), _rgba(shell), _rgba(_darker(shell, 0.5)), 2.2)
    c.ellipse((20, 28, 34, 52), _rgba(_lighter(shell, 0.3), 160))
    c.polygon(_rounded([(10, 24), (35, 6), (60, 24), (35, 30)], 5), _rgba((120, 70, 36)),
              _rgba(_darker(shell, 0.6)), 2)
    c.line([(35, 6), (37, 1)], _rgba((90, 50, 26)), 3)


def _strawberry(c):
    red = (226, 40, 60)
    c.polygon(_rounded([(10, 22), (60, 22), (35, 66)], 12), _rgba(red), _rgba(_darker(red, 0.45)), 2.2)
    for x, y in ((22, 30), (35, 30), (48, 30), (28, 41), (42, 41), (35, 52)):
        c.ellipse((x - 1.6, y - 2.4, x + 1.6, y + 2.4), _rgba((255, 230, 140)))
    c.polygon(_star(35, 18, 14, 6, points=5), _rgba((70, 170, 60)), _rgba((30, 100, 30)), 1.4)
    c.line([(35, 12), (37, 3)], _rgba((50, 120, 40)), 3)


def _time_bomb(c, colour, count):
    draw_piece(c, colour)
    c.line([(46, 14), (51, 7), (58, 6)], _rgba((90, 60, 40)), 3)
    c.polygon(_star(59, 6, 6, 2.4, points=6), _rgba((255, 230, 120)))
    c.circle(35, 37, 17, _rgba((120, 28, 36)))
    c.circle(35, 37, 14.5, _rgba((255, 250, 240)))
    c.text(35, 37.5, str(count), 15, fill=(120, 28, 36), stroke=(255, 250, 240))


# ----- editor marks -----

def _arrow_down(c, top, bottom, colour, x=S / 2):
    c.line([(x, top), (x, bottom - 9)], colour, 6)
    c.polygon([(x - 11, bottom - 12), (x + 11, bottom - 12), (x, bottom)], colour)


def _role(c, gid):
    if gid == ts.ROLE_START:
        colour = _rgba((30, 170, 60), 235)
        c.rect((3, 3, S - 3, 11), colour, radius=3)
        _arrow_down(c, 11, 46, colour)
        c.caption("start")
    elif gid == ts.ROLE_END:
        colour = _rgba((210, 50, 50), 235)
        _arrow_down(c, 10, 40, _rgba((210, 50, 50), 120))
        c.rect((3, 44, S - 3, 52), colour, radius=3)
        c.caption("end")
    elif gid == ts.ROLE_FRUIT_END:
        colour = _rgba((230, 140, 0), 235)
        _arrow_down(c, 6, 38, colour)
        c.polygon([(14, 40), (56, 40), (50, 54), (20, 54)], colour)
        c.caption("fruit exit")
    else:
        colour = _rgba((40, 90, 220), 235)
        c.rect((3, 3, S - 3, 11), colour, radius=3)
        c.line([(22, 20), (48, 44)], colour, 5)
        c.line([(48, 20), (22, 44)], colour, 5)
        c.caption("begin")


def _reserved(c):
    for i in range(-S, S, 10):
        c.line([(i, S), (i + S, 0)], _rgba((200, 200, 200), 90), 1)


def _draw_main_tile(c, tile):
    gid = tile.gid
    if gid in (ts.CELL, ts.CELL_SHADED):
        _cell(c, gid == ts.CELL_SHADED)
    elif gid in (ts.ICE_DOUBLE, ts.ICE_SINGLE):
        _ice(c, 2 if gid == ts.ICE_DOUBLE else 1)
    elif gid in ts.BLOCKERS_BY_LAYERS.values():
        _layered_block(c, {v: k for k, v in ts.BLOCKERS_BY_LAYERS.items()}[gid])
    elif gid == ts.CHOCOLATE:
        _chocolate(c)
    elif gid == ts.MOVABLE_BLOCKER:
        _cream_puff(c)
    elif gid == ts.LOCK_FIRST:
        _padlock(c)
    elif gid == ts.LOCK_SECOND:
        _cage(c)
    elif gid == ts.DOUBLE_LOCK:
        _cage(c)
        _padlock(c)
    elif gid == ts.MYSTERY_BOX:
        _box(c)
    elif gid == ts.CHOCOLATE_MACHINE:
        _chocolate_machine(c)
    elif gid == ts.DOG:
        _dog(c)
    elif gid == ts.MACHINE:
        _machine(c)
    elif ts.COLOUR_BASE <= gid < ts.COLOUR_BASE + 6:
        draw_piece(c, gid - ts.COLOUR_BASE + 1)
    elif gid == ts.ROW_STRIPE:
        _row_stripe(c)
    elif gid == ts.BOMB:
        _bomb(c)
    elif gid == ts.COLOUR_BOMB:
        _colour_bomb(c)
    elif gid == ts.FRUIT_A:
        _hazelnut(c)
    elif gid == ts.FRUIT_B:
        _strawberry(c)
    elif gid in ts.ROLE_GIDS.values():
        _role(c, gid)
    elif "dlcolor" in tile.properties:
        _time_bomb(c, int(tile.properties["dlcolor"]), int(tile.properties["time"]))
    else:
        _reserved(c)


def _draw_portal_tile(c, tile):
    number = ts.portal_local_number(tile.gid)
    if number < 3:
        c.ellipse((14, 20, S - 14, S - 24), None, _rgba((150, 150, 150), 200), 2)
        c.caption(f"#{number} none")
        return
    pair = int(tile.properties["pair"])
    if tile.properties["portal"] == "in":
        colour = (140, 40, 200)
        c.ellipse((8, 36, S - 8, 54), _rgba(_darker(colour, 0.3)), _rgba(_lighter(colour, 0.4)), 3)
        _arrow_down(c, 4, 44, _rgba(colour, 235))
        c.caption(f"in {pair}")
    else:
        colour = (240, 140, 20)
        c.ellipse((8, 4, S - 8, 22), _rgba(_darker(colour, 0.3)), _rgba(_lighter(colour, 0.4)), 3)
        _arrow_down(c, 12, 52, _rgba(colour, 235))
        c.caption(f"out {pair}")


def _sheet(tiles, columns, painter):
    rows = (len(tiles) + columns - 1) // columns
    sheet = Image.new("RGBA", (columns * S, rows * S), (0, 0, 0, 0))
    for index, tile in enumerate(tiles):
        canvas = Canvas()
        painter(canvas, tile)
        sheet.paste(canvas.result(), ((index % columns) * S, (index // columns) * S))
    return sheet


def build_main_image():
    tiles = [ts.MAIN_TILES[gid] for gid in sorted(ts.MAIN_TILES)]
    return _sheet(tiles, ts.MAIN_COLUMNS, _draw_main_tile)


def build_portal_image():
    tiles = [ts.PORTAL_TILES[gid] for gid in sorted(ts.PORTAL_TILES)]
    return _sheet(tiles, ts.PORTAL_COLUMNS, _draw_portal_tile)


def build_preview(path):
    """The main sheet on a dark board colour, four times larger, to look at the tiles."""
    sheet = build_main_image()
    backdrop = Image.new("RGBA", sheet.size, (58, 32, 84, 255))
    backdrop.alpha_composite(sheet)
    backdrop.resize((sheet.width * 2, sheet.height * 2), Image.NEAREST).save(path)
