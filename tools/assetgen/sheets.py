"""Sprite sheets: packs named frames into one picture and writes the texture-packer plist.

The plist is format 2: a `frames` dict of name -> {frame, offset, rotated, sourceColorRect,
sourceSize} and a `metadata` dict. Frames are stored untrimmed and unrotated, so every
frame's offset is {0,0} and its source rectangle is the whole frame.
"""
import os
import plistlib

from PIL import Image

import draw as d

PADDING = 2


def pack(frames, max_width=1024):
    """Shelf packing, tallest first (ties by name); returns ({name: (x, y, w, h)}, (W, H))."""
    order = sorted(frames, key=lambda n: (-frames[n].size[1], -frames[n].size[0], n))
    widest = max(frames[n].size[0] for n in order) + 2 * PADDING
    width = max(widest, min(max_width, _guess_width(frames)))
    places = {}
    x = y = PADDING
    shelf = 0
    for name in order:
        w, h = frames[name].size
        if x + w + PADDING > width:
            x = PADDING
            y += shelf + PADDING
            shelf = 0
        places[name] = (x, y, w, h)
        x += w + PADDING
        shelf = max(shelf, h)
    height = y + shelf + PADDING
    return places, (_round4(width), _round4(height))


def _guess_width(frames):
    area = sum((im.size[0] + PADDING) * (im.size[1] + PADDING) for im in frames.values())
    return int(area ** 0.5 * 1.15) + 1


def _round4(v):
    return (v + 3) // 4 * 4


def plist_for(places, size, texture_name):
    frames = {}
    for name in sorted(places):
        x, y, w, h = places[name]
        frames[name] = {
            "frame": "{{%d,%d},{%d,%d}}" % (x, y, w, h),
            "offset": "{0,0}",
            "rotated": False,
            "sourceColorRect": "{{0,0},{%d,%d}}" % (w, h),
            "sourceSize": "{%d,%d}" % (w, h),
        }
    return {
        "frames": frames,
        "metadata": {
            "format": 2,
            "textureFileName": texture_name,
            "realTextureFileName": texture_name,
            "size": "{%d,%d}" % size,
        },
    }


def write_sheet(frames, plist_path, max_width=1024):
    """Packs the frames and writes plist_path and the PNG of the same base name beside it."""
    places, size = pack(frames, max_width)
    sheet = Image.new("RGBA", size, (0, 0, 0, 0))
    for name, (x, y, _, _) in places.items():
        sheet.paste(frames[name], (x, y))
    png_path = os.path.splitext(plist_path)[0] + ".png"
    d.save_png(sheet, png_path)
    data = plist_for(places, size, os.path.basename(png_path))
    os.makedirs(os.path.dirname(plist_path), exist_ok=True)
    with open(plist_path, "wb") as f:
        plistlib.dump(data, f, fmt=plistlib.FMT_XML, sort_keys=True)
    return places, size
