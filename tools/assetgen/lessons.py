"""Teaching pictures: the tutorial texts' pictures ("share/yd1/%d.png") and the help pages."""
import math

from PIL import Image, ImageDraw

import board
import draw as d
import goals
import icons
import pieces
import ui
from palette import CANDY, WHITE

YD = 120


def _card(w, h, radius=22, fill_top=(255, 255, 255), fill_bottom=(255, 240, 214)):
    """A soft rounded well that the pictures sit in, so they read inside the cream text box."""
    img = d.canvas(w, h)
    m = d.rrect_mask(w, h, (2, 2, w - 2, h - 3), radius)
    img = d.over(img, d.fill(d.blur(d.shift(m, 0, 1.5), 1.2), (120, 70, 30, 70)))
    img = d.over(img, d.fill(m, (232, 190, 140)))
    inner = d.rrect_mask(w, h, (4.5, 4.5, w - 4.5, h - 5.5), radius - 2.5)
    img = d.over(img, d.shaped(d.vgradient(img.size, fill_top, fill_bottom), inner))
    return d.finish(img)


def _centre(img, size=YD, scale=0.78):
    """Scales a picture to fit the well and centres it."""
    target = int(size * scale)
    k = target / max(img.size)
    im = img.resize((max(1, int(img.size[0] * k)), max(1, int(img.size[1] * k))), Image.LANCZOS)
    return im, (size - im.size[0]) / 2, (size - im.size[1]) / 2


def _on_card(*parts):
    return goals.compose(YD, parts, background=_card(YD, YD))


def _single(img, scale=0.78):
    return _on_card(_centre(img, scale=scale))


def _with_overlay(overlay, colour=3):
    base = pieces.candy(colour)
    base.alpha_composite(overlay)
    return _single(base)


def _time_bomb_with_count(count):
    img = pieces.time_bomb(4)
    label = d.canvas(70, 70)
    label = d.over(label, d.fill(d.text_mask(70, 70, str(count), d.SANS_BOLD, 24, 35, 35.5), (120, 28, 36)))
    img.alpha_composite(d.finish(label))
    return img


def _on_ice(colour):
    ice = goals.ice_block(70)
    ice.alpha_composite(pieces.candy(colour, scale=0.82))
    return ice


def _portals():
    w = h = 70
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    inn, out = board.portal(True), board.portal(False)
    img.alpha_composite(out, ((w - out.size[0]) // 2, 0))
    img.alpha_composite(inn, ((w - inn.size[0]) // 2, h - inn.size[1]))
    return img


def _fruit_exit():
    img = Image.new("RGBA", (70, 100), (0, 0, 0, 0))
    img.alpha_composite(pieces.hazelnut(), (0, 0))
    arrow = board_fruit_exit()
    img.alpha_composite(arrow, ((70 - arrow.size[0]) // 2, 100 - arrow.size[1]))
    return img


def board_fruit_exit():
    return ui.fruit_exit()


def _six_colours():
    img = Image.new("RGBA", (120, 120), (0, 0, 0, 0))
    for i in range(6):
        a = -math.pi / 2 + i * math.pi / 3
        p = pieces.candy(i + 1, size=42)
        img.alpha_composite(p, (int(60 + 36 * math.cos(a) - 21), int(60 + 36 * math.sin(a) - 21)))
    return img


def _collect():
    """A collect goal: the pieces to gather, with a tick."""
    img = goals.target_icon(5, 100)
    badge = d.canvas(100, 100)
    badge = d.over(badge, d.glossy(d.circle_mask(100, 100, 76, 76, 20), (70, 190, 110), outline=2, gloss=140))
    tick = d.mask(100, 100)
    ImageDraw.Draw(tick).line([(66 * d.SS, 76 * d.SS), (74 * d.SS, 84 * d.SS), (87 * d.SS, 67 * d.SS)], fill=255,
                              width=int(6 * d.SS), joint="curve")
    badge = d.over(badge, d.fill(tick, WHITE))
    img.alpha_composite(d.finish(badge))
    return img


def tutorial_pictures():
    """Text id -> picture, for the tutorial texts that introduce a piece, an obstacle or a goal."""
    make = {
        5: lambda: _single(pieces.striped(1, vertical=False)),
        6: lambda: _single(pieces.striped(5, vertical=True)),
        9: lambda: _single(pieces.wrapped(2)),
        12: lambda: _single(goals.target_icon(79), 0.9),
        13: lambda: _single(pieces.colour_bomb()),
        14: lambda: _single(goals.pair(lambda s: pieces.colour_bomb(size=s), lambda s: pieces.candy(3, size=s)), 0.9),
        16: lambda: _single(_on_ice(5)),
        18: lambda: _single(goals.ice_block(70, thick=True)),
        19: lambda: _single(_fruit_exit(), 0.86),
        21: lambda: _single(_fruit_exit(), 0.86),
        22: lambda: _single(pieces.layered_block(1)),
        23: lambda: _with_overlay(pieces.lock_overlay(101), 4),
        24: lambda: _with_overlay(pieces.bonus_badge(), 2),
        25: lambda: _single(pieces.chocolate()),
        26: lambda: _single(pieces.cream_puff()),
        27: lambda: _single(pieces.mystery_box()),
        28: lambda: _single(_portals(), 0.86),
        29: lambda: _single(pieces.chocolate_machine()),
        30: lambda: _single(_time_bomb_with_count(5)),
        33: lambda: _with_overlay(pieces.lock_overlay(102), 1),
        34: lambda: _single(pieces.blocker_machine()),
        35: lambda: _single(pieces.dog(False)),
        36: lambda: _with_overlay(pieces.lock_overlay(103), 6),
        37: lambda: _single(_six_colours(), 0.9),
        40: lambda: _single(goals.target_icon(77), 0.9),
        41: lambda: _single(goals.target_icon(78), 0.9),
        42: lambda: _single(goals.target_icon(88), 0.9),
        38: lambda: _single(_collect(), 0.84),
        43: lambda: _single(goals.target_icon(78), 0.9),
        200: lambda: _single(pieces.layered_block(5)),
        1001: lambda: _single(icons.shuffle(), 0.7),
        1002: lambda: _single(icons.fruit(), 0.7),
        1003: lambda: _single(icons.hammer(), 0.7),
    }
    return {"share/yd1/%d.png" % tid: f() for tid, f in sorted(make.items())}


# ---------------------------------------------------------------- help pages

HELP_W, HELP_H = 480, 300


def _arrow(w, h, x0, y0, x1, y1, colour=(255, 150, 40), width=10):
    """A fat arrow from (x0, y0) to (x1, y1)."""
    img = d.canvas(w, h)
    ang = math.atan2(y1 - y0, x1 - x0)
    head = 16
    bx, by = x1 - head * math.cos(ang), y1 - head * math.sin(ang)
    nx, ny = -math.sin(ang), math.cos(ang)
    shaft = [(x0 + nx * width / 2, y0 + ny * width / 2), (bx + nx * width / 2, by + ny * width / 2),
             (bx + nx * head * 0.9, by + ny * head * 0.9), (x1, y1), (bx - nx * head * 0.9, by - ny * head * 0.9),
             (bx - nx * width / 2, by - ny * width / 2), (x0 - nx * width / 2, y0 - ny * width / 2)]
    m = d.poly_mask(w, h, d.rounded_polygon(shaft, 2))
    img = d.over(img, d.glossy(m, colour, outline=2, gloss=120))
    return d.finish(img)


def _grid_cell(size):
    img = d.canvas(size, size)
    m = d.rrect_mask(size, size, (1.5, 1.5, size - 1.5, size - 1.5), size * 0.16)
    img = d.over(img, d.fill(m, (120, 80, 150, 70)))
    return d.finish(img)


def help_page(page):
    """Help pictures: 1 swap two neighbours to line up three; 2 which lines make which special
    piece; 3 what swapping two special pieces does."""
    w, h = HELP_W, HELP_H
    img = _card(w, h, radius=28, fill_top=(255, 252, 244), fill_bottom=(250, 232, 206))
    cs = 56
    if page == 1:
        layout = ["253", "131", "425"]
        gx, gy = 72, 66
        cell = _grid_cell(cs)
        for r, row in enumerate(layout):
            for c, ch in enumerate(row):
                x, y = gx + c * cs, gy + r * cs
                img.alpha_composite(cell, (x, y))
                if (r, c) in ((1, 1), (0, 1)):
                    continue
                img.alpha_composite(pieces.candy(int(ch), size=cs), (x, y))
        # the swap: the heart above comes down between the two hearts, the star goes up
        img.alpha_composite(pieces.candy(1, size=cs), (gx + cs, gy))
        img.alpha_composite(pieces.candy(3, size=cs), (gx + cs, gy + cs))
        img.alpha_composite(_arrow(w, h, gx + cs * 1.5 + 20, gy + cs * 0.45, gx + cs * 1.5 + 20, gy + cs * 1.55,
                                   (255, 150, 40), 8), (0, 0))
        # result: three hearts in a row, sparkling
        img.alpha_composite(_arrow(w, h, 270, 150, 318, 150, (90, 196, 80), 12), (0, 0))
        for i in range(3):
            img.alpha_composite(pieces.candy(1, size=50), (320 + i * 48, 125))
        for x, y, r in ((338, 108, 9), (410, 112, 7), (372, 188, 8)):
            star = d.canvas(w, h)
            star = d.over(star, d.fill(d.poly_mask(w, h, d.star_points(x, y, r, r * 0.35, n=4)), (255, 210, 60)))
            img.alpha_composite(d.finish(star))
        return img
    if page == 2:
        rows = [(4, [1, 1, 1, 1], pieces.striped(1, vertical=False, size=cs)),
                (5, None, pieces.wrapped(2, size=cs)),
                (5, [5, 5, 5, 5, 5], pieces.colour_bomb(size=cs))]
        small = 34
        for i, (_, line, result) in enumerate(rows):
            y = 22 + i * 88
            if line:
                for k, colour in enumerate(line):
                    img.alpha_composite(pieces.candy(colour, size=small), (36 + k * (small + 2), y + 12))
            else:
                for (cx, cy) in ((0, 0), (0, 1), (0, 2), (1, 2), (2, 2)):
                    img.alpha_composite(pieces.candy(2, size=26), (40 + cx * 27, y - 4 + cy * 27))
            img.alpha_composite(_arrow(w, h, 236, y + 30, 300, y + 30, (255, 150, 40), 10), (0, 0))
            img.alpha_composite(result, (330, y + 2))
        return img
    pairs = [(pieces.striped(1, vertical=False, size=cs), pieces.striped(5, vertical=True, size=cs), "cross"),
             (pieces.wrapped(2, size=cs), pieces.striped(4, vertical=True, size=cs), "big"),
             (pieces.colour_bomb(size=cs), pieces.candy(3, size=cs), "colour")]
    for i, (a, b, effect) in enumerate(pairs):
        y = 24 + i * 88
        img.alpha_composite(a, (30, y))
        img.alpha_composite(goals.plus_badge(30), (92, y + 13))
        img.alpha_composite(b, (128, y))
        img.alpha_composite(_arrow(w, h, 206, y + 28, 268, y + 28, (90, 196, 80), 10), (0, 0))
        img.alpha_composite(_effect_picture(effect), (290, y - 6))
    return img


def _effect_picture(kind):
    """A small board showing which cells an effect clears: a cross, a three-wide cross, or
    every piece of one colour."""
    w, h = 160, 76
    img = d.canvas(w, h)
    cols, rows, cs = 9, 5, 15
    ox, oy = (w - cols * cs) / 2, (h - rows * cs) / 2
    for r in range(rows):
        for c in range(cols):
            x, y = ox + c * cs, oy + r * cs
            if kind == "cross":
                hit = r == 2 or c == 4
            elif kind == "big":
                hit = abs(r - 2) <= 1 or abs(c - 4) <= 1
            else:
                hit = (r * 4 + c * 3) % 5 == 0
            cell = d.rrect_mask(w, h, (x + 1, y + 1, x + cs - 1, y + cs - 1), 4)
            if hit:
                colour = CANDY[3] if kind == "colour" else (255, 236, 150)
                img = d.over(img, d.fill(d.dilate(cell, 0.8), (230, 140, 30, 220)))
                img = d.over(img, d.fill(cell, colour))
            else:
                img = d.over(img, d.fill(cell, (150, 110, 170, 90)))
    return d.finish(img)


def help_pictures():
    return {"share/help%d.png" % page: help_page(page) for page in (1, 2, 3)}


def pictures():
    out = tutorial_pictures()
    out.update(help_pictures())
    return out

