#!/usr/bin/env python3
"""Contact sheets of the generated art, for review: preview.py [OUT_DIR] [ASSETS_DIR].

Writes one sheet per sprite sheet, one of the single pictures, and a mock board that holds
every piece kind on its border, into OUT_DIR (default /tmp/lumora-art); nothing goes into the
repository.
"""
import os
import plistlib
import re
import sys

if __name__ == "__main__":
    try:
        import PIL  # noqa: F401
    except ImportError:
        if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != "/usr/bin/python3":
            os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)

from PIL import Image, ImageDraw, ImageFont  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import draw as d  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SHEETS = ("share/candy.plist", "share/lj.plist", "share/tileTip.plist", "level.plist", "images.plist")


def contact_sheet(items, columns=8, cell=None, background=(70, 60, 90), label=True):
    """items: (name, image) pairs laid out in a grid on a checker-free dark background."""
    cell = cell or max(max(im.size) for _, im in items) + 8
    rows = (len(items) + columns - 1) // columns
    lab = 14 if label else 0
    sheet = Image.new("RGBA", (columns * cell, rows * (cell + lab)), background + (255,))
    fnt = ImageFont.truetype(d.SANS, 10)
    dr = ImageDraw.Draw(sheet)
    for i, (name, im) in enumerate(items):
        if max(im.size) > cell:
            im = im.copy()
            im.thumbnail((cell, cell))
        x, y = (i % columns) * cell, (i // columns) * (cell + lab)
        sheet.alpha_composite(im, (x + (cell - im.size[0]) // 2, y + (cell - im.size[1]) // 2))
        if label:
            dr.text((x + 2, y + cell), name[:22], font=fnt, fill=(255, 255, 255, 255))
    return sheet


def sheet_frames(root, plist):
    """{frame name: picture} cut from a generated sheet."""
    with open(os.path.join(root, plist), "rb") as f:
        data = plistlib.load(f)
    image = Image.open(os.path.join(root, os.path.dirname(plist), data["metadata"]["textureFileName"]))
    image = image.convert("RGBA")
    frames = {}
    for name, entry in sorted(data["frames"].items()):
        x, y, w, h = (int(v) for v in re.findall(r"-?\d+", entry["frame"]))
        frames[name] = image.crop((x, y, x + w, y + h))
    return frames


def mock_board(root):
    """A 9 x 9 board with holes, its border pieces, and every piece kind with its overlays."""
    pieces = sheet_frames(root, "share/candy.plist")
    holes = {(0, 0), (8, 0), (0, 8), (8, 8), (4, 4)}
    cells = {(x, y) for x in range(9) for y in range(9)} - holes
    cell = 70
    pad = 40
    size = (9 * cell + 2 * pad, 9 * cell + 2 * pad)
    bg = Image.open(os.path.join(root, "images/ui/bg_game.png")).convert("RGBA")
    board = bg.resize((size[0], bg.size[1] * size[0] // bg.size[0])).crop((0, 200, size[0], 200 + size[1]))
    for i in range(10):
        for j in range(10):
            n = ((i - 1, j) in cells) | ((i, j) in cells) << 1 | ((i - 1, j - 1) in cells) << 2 | \
                ((i, j - 1) in cells) << 3
            if n:
                tile = Image.open(os.path.join(root, "share/border/Tile_%d@2x.png" % n)).convert("RGBA")
                board.alpha_composite(tile, (pad + i * cell - cell // 2, pad + (9 - j) * cell - cell // 2))
    kinds = []
    for c in range(1, 7):
        kinds += ["candy%d.png" % c, "candy%d_s.png" % c, "candy%d_h.png" % c, "candy%d_bz.png" % c,
                  "candy%d_dl.png" % c]
    kinds += ["candy8.png", "xr.png", "cm.png", "k_wx.png", "k_nl.png", "k_nl_1.png", "k_nl_2.png", "k_nl_3.png",
              "k_nl_4.png", "box.png", "K_qkl.png", "qiaokeliji.png", "dog.png", "dog_sleep.png", "machine.png",
              "zhenzi.png", ("candy1.png", "j5.png"), ("candy2.png", "k_bz.png"), ("candy3.png", "k_bzz.png"),
              ("candy4.png", "k_bz_bzz.png")]
    order = sorted(cells, key=lambda p: (-p[1], p[0]))
    for k, (x, y) in enumerate(order):
        kind = kinds[k % len(kinds)]
        x0, y0 = pad + x * cell, pad + (8 - y) * cell
        for name in (kind if isinstance(kind, tuple) else (kind,)):
            board.alpha_composite(pieces[name], (x0, y0))
    return board


def mock_level_page(root):
    """One page of the level map as the map lays it out: 4 x 4 buttons 80 x 70 units apart."""
    frames = sheet_frames(root, "level.plist")
    page = Image.open(os.path.join(root, "images/ui/bg_map.png")).convert("RGBA").crop((0, 88, 640, 1048))
    light = Image.open(os.path.join(root, "level_current_light.png")).convert("RGBA")
    font = ImageFont.truetype(d.SANS_BOLD, 34)
    dr = ImageDraw.Draw(page)
    goals = [1, 2, 3, 5, 4, 2, 1, 5, 3, 2, 5, 1]
    for i in range(16):
        cx, cy = ((i % 4) * 80 + 40) * 2, ((i // 4) * 70 + 75) * 2
        open_level = i < 12
        if i == 11:
            page.alpha_composite(light, (cx - 110, cy - 110))
        button = frames["level/level_%d.png" % goals[i]] if open_level else frames["level/level_disable.png"]
        page.alpha_composite(button, (cx - 60, cy - 60))
        dr.text((cx, cy), str(i + 1), font=font, fill=(255, 255, 255), anchor="mm", stroke_width=3,
                stroke_fill=(90, 40, 60))
        if open_level:
            stars = frames["level/x%d.png" % (3 - i % 4 if i < 11 else 0)]
            page.alpha_composite(stars, (cx - 52, cy + 60 - 18))
    for j in range(26):
        dot = frames["level/ball_sel.png" if j == 0 else "level/ball_unsel.png"].resize((19, 19), Image.LANCZOS)
        page.alpha_composite(dot, (8 + j * 24, 900))
    return page


def main(argv):
    out = os.path.abspath(argv[1] if len(argv) > 1 else "/tmp/lumora-art")
    root = os.path.abspath(argv[2] if len(argv) > 2 else os.path.join(REPO, "assets"))
    os.makedirs(out, exist_ok=True)
    in_sheets = set()
    for plist in SHEETS:
        frames = sheet_frames(root, plist)
        in_sheets.add(os.path.splitext(plist)[0] + ".png")
        name = os.path.splitext(os.path.basename(plist))[0]
        contact_sheet(sorted(frames.items()), columns=10).save(os.path.join(out, "sheet-%s.png" % name))
    singles = []
    for folder, _, files in sorted(os.walk(root)):
        for f in sorted(files):
            path = os.path.relpath(os.path.join(folder, f), root)
            if f.endswith(".png") and path not in in_sheets and not path.startswith("share/map/") and \
                    not path.startswith("font/") and not path.startswith("share/particle/"):
                singles.append((path, Image.open(os.path.join(root, path)).convert("RGBA")))
    contact_sheet(singles, columns=10, cell=160).save(os.path.join(out, "pictures.png"))
    mock_board(root).save(os.path.join(out, "board.png"))
    mock_level_page(root).save(os.path.join(out, "level-page.png"))
    print("preview: sheets, pictures.png, board.png and level-page.png in %s" % out)


if __name__ == "__main__":
    main(sys.argv)
