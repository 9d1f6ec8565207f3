"""Draws the editor pictures of the level tile sets: each tile shows what it means."""

import math

from PIL import Image, ImageDraw, ImageFont

import tileset as ts

FONT_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
S = ts.TILE_PX

# Same hues as the game's particle tints, one shape per colour.
COLOUR_RGB = {1: (240, 210, 0), 2: (220, 0, 220), 3: (225, 30, 30),
              4: (255, 127, 0), 5: (0, 190, 0), 6: (30, 60, 235)}
OUTLINE = (40, 30, 30, 255)


def _font(size):
    return ImageFont.truetype(FONT_PATH, size)


def _label(draw, text, y, fill=(20, 20, 20, 255), size=11):
    if not text:
        return
    font = _font(size)
    width = draw.textlength(text, font=font)
    x = (S - width) / 2
    draw.rectangle((x - 2, y - 1, x + width + 2, y + size + 2), fill=(255, 255, 255, 200))
    draw.text((x, y), text, font=font, fill=fill)


def _gid_mark(draw, gid):
    draw.text((2, 1), str(gid), font=_font(9), fill=(0, 0, 0, 255))


def _polygon(cx, cy, radius, sides, rotation=-math.pi / 2):
    return [(cx + radius * math.cos(rotation + 2 * math.pi * i / sides),
             cy + radius * math.sin(rotation + 2 * math.pi * i / sides)) for i in range(sides)]


def _star(cx, cy, outer, inner):
    points = []
    for i in range(10):
        radius = outer if i % 2 == 0 else inner
        angle = -math.pi / 2 + math.pi * i / 5
        points.append((cx + radius * math.cos(angle), cy + radius * math.sin(angle)))
    return points


def draw_piece(draw, colour, cx=S / 2, cy=S / 2 - 5, r=20):
    fill = COLOUR_RGB[colour] + (255,)
    if colour == 1:
        draw.ellipse((cx - r, cy - r, cx + r, cy + r), fill=fill, outline=OUTLINE, width=2)
    elif colour == 2:
        draw.rounded_rectangle((cx - r + 2, cy - r + 2, cx + r - 2, cy + r - 2), 5, fill=fill,
                               outline=OUTLINE, width=2)
    elif colour == 3:
        draw.polygon(_polygon(cx, cy + 3, r + 2, 3), fill=fill, outline=OUTLINE)
    elif colour == 4:
        draw.polygon(_polygon(cx, cy, r, 4), fill=fill, outline=OUTLINE)
    elif colour == 5:
        draw.polygon(_polygon(cx, cy, r, 6, 0), fill=fill, outline=OUTLINE)
    else:
        draw.polygon(_star(cx, cy, r + 2, r / 2), fill=fill, outline=OUTLINE)
    draw.ellipse((cx - r / 2, cy - r / 2, cx - r / 5, cy - r / 5), fill=(255, 255, 255, 170))


def _cell(draw, shaded):
    base = (150, 170, 205, 255) if shaded else (185, 205, 235, 255)
    draw.rectangle((0, 0, S - 1, S - 1), fill=base, outline=(110, 130, 170, 255), width=2)


def _ice(draw, layers):
    alpha = 110 if layers == 1 else 170
    draw.rectangle((3, 3, S - 4, S - 4), fill=(220, 245, 255, alpha), outline=(120, 200, 240, 255), width=3)
    draw.line((12, 14, 30, 30, 24, 50), fill=(255, 255, 255, 255), width=2)
    if layers == 2:
        draw.line((45, 10, 38, 28, 58, 44), fill=(255, 255, 255, 255), width=2)


def _blocker(draw, layers):
    shade = max(60, 190 - 28 * layers)
    draw.rounded_rectangle((5, 5, S - 6, S - 6), 8, fill=(shade, shade - 30, shade - 60, 255),
                           outline=OUTLINE, width=2)
    for i in range(layers):
        draw.line((10, 12 + i * 9, S - 11, 12 + i * 9), fill=(240, 220, 180, 255), width=2)
    draw.text((S / 2 - 6, 28), str(layers), font=_font(18), fill=(255, 255, 255, 255))


def _chocolate(draw):
    draw.rectangle((5, 5, S - 6, S - 6), fill=(110, 60, 30, 255), outline=OUTLINE, width=2)
    for k in (25, 45):
        draw.line((k, 5, k, S - 6), fill=(70, 35, 15, 255), width=2)
        draw.line((5, k, S - 6, k), fill=(70, 35, 15, 255), width=2)


def _movable_blocker(draw):
    draw.rounded_rectangle((10, 8, S - 11, S - 18), 10, fill=(170, 170, 180, 255), outline=OUTLINE, width=2)
    draw.line((20, 16, S - 21, S - 26), fill=(90, 90, 100, 255), width=4)
    draw.line((S - 21, 16, 20, S - 26), fill=(90, 90, 100, 255), width=4)


def _padlock(draw, x, y):
    draw.arc((x - 9, y - 18, x + 9, y), 180, 360, fill=(60, 60, 60, 255), width=4)
    draw.rectangle((x - 12, y - 8, x + 12, y + 10), fill=(230, 180, 40, 255), outline=OUTLINE, width=2)


def _cage(draw):
    for x in range(12, S - 8, 12):
        draw.line((x, 6, x, S - 18), fill=(90, 90, 110, 255), width=3)
    draw.rectangle((6, 6, S - 7, S - 18), outline=(90, 90, 110, 255), width=3)


def _box(draw):
    draw.rectangle((8, 8, S - 9, S - 18), fill=(200, 150, 80, 255), outline=OUTLINE, width=2)
    draw.text((S / 2 - 7, 14), "?", font=_font(24), fill=(255, 255, 255, 255))


def _gear(draw, cx, cy, r, colour):
    draw.polygon(_star(cx, cy, r, r * 0.75) + [], fill=colour, outline=OUTLINE)
    draw.ellipse((cx - r / 3, cy - r / 3, cx + r / 3, cy + r / 3), fill=(40, 40, 40, 255))


def _dog(draw):
    cx, cy = S / 2, S / 2 - 4
    draw.ellipse((cx - 26, cy - 22, cx - 12, cy), fill=(120, 70, 30, 255))
    draw.ellipse((cx + 12, cy - 22, cx + 26, cy), fill=(120, 70, 30, 255))
    draw.ellipse((cx - 18, cy - 16, cx + 18, cy + 18), fill=(200, 150, 90, 255), outline=OUTLINE, width=2)
    draw.ellipse((cx - 9, cy - 6, cx - 4, cy - 1), fill=(0, 0, 0, 255))
    draw.ellipse((cx + 4, cy - 6, cx + 9, cy - 1), fill=(0, 0, 0, 255))
    draw.ellipse((cx - 4, cy + 3, cx + 4, cy + 9), fill=(0, 0, 0, 255))


def _stripes(draw):
    for y in (18, 30, 42):
        draw.line((12, y - 5, S - 13, y - 5), fill=(255, 255, 255, 255), width=3)


def _bomb(draw):
    draw_piece(draw, 1)
    draw.rectangle((14, 20, S - 15, 34), outline=(255, 255, 255, 255), width=3)


def _colour_bomb(draw):
    cx, cy = S / 2, S / 2 - 5
    draw.ellipse((cx - 20, cy - 20, cx + 20, cy + 20), fill=(60, 40, 30, 255), outline=OUTLINE, width=2)
    for i, colour in enumerate(range(1, 7)):
        angle = 2 * math.pi * i / 6
        x, y = cx + 11 * math.cos(angle), cy + 11 * math.sin(angle)
        draw.ellipse((x - 4, y - 4, x + 4, y + 4), fill=COLOUR_RGB[colour] + (255,))


def _fruit_a(draw):
    draw.line((28, 30, 36, 10, 44, 30), fill=(40, 120, 20, 255), width=3)
    draw.ellipse((16, 26, 36, 46), fill=(210, 20, 40, 255), outline=OUTLINE, width=2)
    draw.ellipse((36, 26, 56, 46), fill=(210, 20, 40, 255), outline=OUTLINE, width=2)


def _fruit_b(draw):
    draw.ellipse((18, 22, 52, 50), fill=(170, 110, 40, 255), outline=OUTLINE, width=2)
    draw.chord((16, 12, 54, 36), 180, 360, fill=(100, 60, 20, 255), outline=OUTLINE)
    draw.line((35, 6, 35, 14), fill=(80, 50, 20, 255), width=3)


def _arrow_down(draw, top, bottom, colour):
    cx = S / 2
    draw.line((cx, top, cx, bottom - 8), fill=colour, width=5)
    draw.polygon([(cx - 10, bottom - 10), (cx + 10, bottom - 10), (cx, bottom)], fill=colour)


def _role(draw, gid):
    if gid == ts.ROLE_START:
        draw.rectangle((2, 2, S - 3, 10), fill=(30, 170, 60, 230))
        _arrow_down(draw, 10, 40, (30, 170, 60, 230))
    elif gid == ts.ROLE_END:
        draw.rectangle((2, S - 24, S - 3, S - 16), fill=(200, 40, 40, 230))
    elif gid == ts.ROLE_FRUIT_END:
        _arrow_down(draw, 8, 42, (200, 120, 0, 230))
        draw.rectangle((12, S - 26, S - 13, S - 17), fill=(200, 120, 0, 230))
    else:
        draw.rectangle((2, 2, S - 3, 10), fill=(40, 90, 220, 230))


def _time_bomb(draw, colour, count):
    draw_piece(draw, colour)
    draw.ellipse((S / 2 - 12, 12, S / 2 + 12, 36), fill=(20, 20, 20, 230))
    text = str(count)
    font = _font(13)
    draw.text((S / 2 - draw.textlength(text, font=font) / 2, 16), text, font=font, fill=(255, 255, 255, 255))


def _reserved(draw):
    for i in range(0, S, 10):
        draw.line((i, 0, 0, i), fill=(200, 200, 200, 160), width=1)


def _draw_main_tile(draw, tile):
    gid = tile.gid
    if gid in (ts.CELL, ts.CELL_SHADED):
        _cell(draw, gid == ts.CELL_SHADED)
    elif gid in (ts.ICE_DOUBLE, ts.ICE_SINGLE):
        _ice(draw, 2 if gid == ts.ICE_DOUBLE else 1)
    elif gid in ts.BLOCKERS_BY_LAYERS.values():
        layers = {v: k for k, v in ts.BLOCKERS_BY_LAYERS.items()}[gid]
        _blocker(draw, layers)
    elif gid == ts.CHOCOLATE:
        _chocolate(draw)
    elif gid == ts.MOVABLE_BLOCKER:
        _movable_blocker(draw)
    elif gid == ts.LOCK_FIRST:
        _padlock(draw, S / 2, S / 2 - 2)
    elif gid == ts.LOCK_SECOND:
        _cage(draw)
    elif gid == ts.DOUBLE_LOCK:
        _cage(draw)
        _padlock(draw, S / 2, S / 2 - 2)
    elif gid == ts.MYSTERY_BOX:
        _box(draw)
    elif gid == ts.CHOCOLATE_MACHINE:
        draw.rectangle((6, 6, S - 7, S - 18), fill=(110, 60, 30, 255), outline=OUTLINE, width=2)
        _gear(draw, S / 2, S / 2 - 6, 16, (230, 190, 140, 255))
    elif gid == ts.DOG:
        _dog(draw)
    elif gid == ts.MACHINE:
        draw.rectangle((6, 6, S - 7, S - 18), fill=(120, 130, 140, 255), outline=OUTLINE, width=2)
        _gear(draw, S / 2, S / 2 - 6, 16, (220, 220, 230, 255))
    elif ts.COLOUR_BASE <= gid < ts.COLOUR_BASE + 6:
        draw_piece(draw, gid - ts.COLOUR_BASE + 1)
    elif gid == ts.ROW_STRIPE:
        draw_piece(draw, 1)
        _stripes(draw)
    elif gid == ts.BOMB:
        _bomb(draw)
    elif gid == ts.COLOUR_BOMB:
        _colour_bomb(draw)
    elif gid == ts.FRUIT_A:
        _fruit_a(draw)
    elif gid == ts.FRUIT_B:
        _fruit_b(draw)
    elif gid in ts.ROLE_GIDS.values():
        _role(draw, gid)
    elif "dlcolor" in tile.properties:
        _time_bomb(draw, int(tile.properties["dlcolor"]), int(tile.properties["time"]))
    else:
        _reserved(draw)


def _tile_image(tile, painter):
    image = Image.new("RGBA", (S, S), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    painter(draw, tile)
    _label(draw, tile.name, S - 15)
    _gid_mark(draw, tile.gid)
    return image


def _sheet(tiles, columns, painter):
    rows = (len(tiles) + columns - 1) // columns
    sheet = Image.new("RGBA", (columns * S, rows * S), (0, 0, 0, 0))
    for index, tile in enumerate(tiles):
        sheet.paste(_tile_image(tile, painter), ((index % columns) * S, (index // columns) * S))
    return sheet


def _draw_portal_tile(draw, tile):
    number = ts.portal_local_number(tile.gid)
    if number < 3:
        draw.ellipse((15, 15, S - 16, S - 26), outline=(150, 150, 150, 255), width=2)
        return
    entrance = tile.properties["portal"] == "in"
    colour = (140, 40, 200, 230) if entrance else (240, 140, 20, 230)
    if entrance:
        draw.ellipse((8, S - 34, S - 9, S - 18), fill=colour, outline=OUTLINE)
        _arrow_down(draw, 6, S - 26, colour)
    else:
        draw.ellipse((8, 4, S - 9, 20), fill=colour, outline=OUTLINE)
        _arrow_down(draw, 14, 44, colour)


def build_main_image():
    tiles = [ts.MAIN_TILES[gid] for gid in sorted(ts.MAIN_TILES)]
    return _sheet(tiles, ts.MAIN_COLUMNS, _draw_main_tile)


def build_portal_image():
    tiles = [ts.PORTAL_TILES[gid] for gid in sorted(ts.PORTAL_TILES)]
    return _sheet(tiles, ts.PORTAL_COLUMNS, _draw_portal_tile)
