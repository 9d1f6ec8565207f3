#!/usr/bin/python3
"""Bitmap fonts: AngelCode BMFont text .fnt files and their page pictures, written into assets/.

    fonts.py [--assets DIR]

Each font is rendered from Debian's free fonts (DejaVu Sans Bold for Latin, WenQuanYi Micro
Hei for Chinese and whatever DejaVu lacks) and dressed for the game: a vertical fill gradient
shared by the whole line, a dark outline and a soft drop shadow. A font holds the printable
ASCII characters plus every character of the texts it shows, read from the localized text
files when they are there, so running this again after the texts change brings the fonts up
to date. The characters only one language shows lie on pages of their own, so a screen in
English never loads the Chinese glyphs. Same inputs, same bytes: glyphs are packed in a fixed
order and nothing random is drawn.
"""
import argparse
import os
import shutil
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fx_texts  # noqa: E402

LATIN_FACE = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
CJK_FACE = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
LICENCES = {
    "LICENSE-DejaVu": "/usr/share/doc/fonts-dejavu-core/copyright",
    "LICENSE-WenQuanYi-MicroHei": "/usr/share/doc/fonts-wqy-microhei/copyright",
}

ASCII = {chr(c) for c in range(0x20, 0x7F)}
ALL_TEXTS = None  # a font that any screen may fill with any localized text

# name: the .fnt path under assets/. size: pixels per em (art at 2x: 40 px is 20 design units).
# texts: which localized keys feed the font (ALL_TEXTS: every text), on top of printable ASCII.
# The layouts put titles in font_banner_small and numbers (and level captions) in prim30, so those
# two hold every text; the finish banner's big font holds only its two lines, which keeps it to one
# page and quick to load as a level ends.
FONTS = [
    {   # time bomb countdown on a piece: warm white on deep red, readable on any colour
        "name": "font/font_bomb.fnt", "size": 34, "texts": set(),
        "top": (255, 255, 255), "bottom": (255, 214, 90), "outline": (122, 16, 24), "stroke": 3,
        "shadow": (0, 3), "shadowAlpha": 140,
    },
    {   # banner captions (no moves, bonus time) and popup titles
        "name": "font/font_banner_small.fnt", "size": 30, "texts": ALL_TEXTS,
        "top": (255, 255, 246), "bottom": (255, 226, 140), "outline": (112, 44, 16), "stroke": 3,
        "shadow": (0, 3), "shadowAlpha": 130,
    },
    {   # the big "level complete / failed" line, shown scaled down on the finish banner
        "name": "font_banner_finish.fnt", "size": 64, "texts": {"ts_level_complete", "ts_level_fail"},
        "top": (255, 246, 150), "bottom": (255, 140, 30), "outline": (128, 44, 0), "stroke": 5,
        "shadow": (0, 5), "shadowAlpha": 140,
    },
    {   # level numbers on the map's stops, and titles
        "name": "share/prim30.fnt", "size": 30, "texts": ALL_TEXTS,
        "top": (255, 255, 255), "bottom": (200, 236, 255), "outline": (48, 40, 110), "stroke": 3,
        "shadow": (0, 2), "shadowAlpha": 120,
    },
]

PAGE_MAX = 1024   # the largest page; more glyphs go on further pages
GAP = 2           # empty pixels around each glyph in its page, so filtering never bleeds
CJK_SCALE = 0.96  # Chinese glyphs fill their em; a touch smaller sits well beside Latin capitals


class Faces:
    """The two faces at one size, and which of them draws a character."""

    def __init__(self, size):
        self.latin = ImageFont.truetype(LATIN_FACE, size)
        self.cjk = ImageFont.truetype(CJK_FACE, int(round(size * CJK_SCALE)), index=0)
        self._latin_missing = self._bitmap(self.latin, "\uffff")
        self._cjk_missing = self._bitmap(self.cjk, "\uffff")

    @staticmethod
    def _bitmap(face, ch):
        m = face.getmask(ch)
        return m.size, bytes(m)

    def for_char(self, ch):
        """DejaVu where it has the glyph, WenQuanYi otherwise (a missing glyph draws the .notdef box)."""
        if ch == " " or self._bitmap(self.latin, ch) != self._latin_missing:
            return self.latin, False
        if not ch.isspace() and self._bitmap(self.cjk, ch) == self._cjk_missing:
            print("fonts: warning: neither face draws U+%04X; it shows as a box" % ord(ch), file=sys.stderr)
        return self.cjk, True


def line_metrics(faces, stroke):
    ascent, descent = faces.latin.getmetrics()
    base = ascent + stroke
    return base, base + descent + stroke


def gradient_strip(style, height, cap_top, cap_bottom):
    """One column of fill colour for every row of a line: top colour above the capitals, bottom below."""
    rows = []
    for y in range(height):
        t = 0.0 if y <= cap_top else 1.0 if y >= cap_bottom else (y - cap_top) / (cap_bottom - cap_top)
        t = t * t * (3 - 2 * t)  # ease, so the middle of the letters carries the blend
        rows.append(tuple(int(round(a + (b - a) * t)) for a, b in zip(style["top"], style["bottom"])) + (255,))
    strip = Image.new("RGBA", (1, height))
    strip.putdata(rows)
    return strip


def render_glyph(ch, style, faces, base, line_height, fill_strip):
    """The dressed glyph cropped to its ink, and its offsets from the pen and the line's top."""
    face, is_cjk = faces.for_char(ch)
    stroke = style["stroke"]
    sx, sy = style["shadow"]
    margin = stroke + max(abs(sx), abs(sy)) + 4
    width = int(face.getlength(ch)) + 2 * margin + 2 * stroke + 8
    height = line_height + 2 * margin
    pen = (margin, margin + base)

    # WenQuanYi has no bold: at large sizes a one-pixel stroke of the fill itself gives it the weight
    # of DejaVu Bold; small Chinese glyphs are dense enough already and would clog.
    bold = 1 if is_cjk and style["size"] >= 40 else 0
    fill = Image.new("L", (width, height), 0)
    ImageDraw.Draw(fill).text(pen, ch, font=face, fill=255, anchor="ls", stroke_width=bold, stroke_fill=255)
    outline = Image.new("L", (width, height), 0)
    ImageDraw.Draw(outline).text(pen, ch, font=face, fill=255, anchor="ls", stroke_width=stroke + bold,
                                 stroke_fill=255)
    shadow = ImageChops.offset(outline, sx, sy).filter(ImageFilter.GaussianBlur(1.2))
    shadow = shadow.point(lambda v: v * style["shadowAlpha"] // 255)

    glyph = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    dark = Image.new("RGBA", (width, height), (20, 8, 24, 255))
    glyph.paste(dark, (0, 0), shadow)
    glyph.paste(Image.new("RGBA", (width, height), style["outline"] + (255,)), (0, 0), outline)
    paint = fill_strip.resize((width, line_height), Image.NEAREST)
    paint_full = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    paint_full.paste(paint, (0, margin))
    glyph = Image.composite(paint_full, glyph, fill)

    advance = int(round(face.getlength(ch))) + stroke + bold
    box = glyph.getchannel("A").getbbox()
    if box is None:  # a blank: nothing to draw, only the advance
        return None, 0, 0, advance
    return glyph.crop(box), box[0] - margin, box[1] - margin, advance


def pack(sizes):
    """Shelf packing of (w, h) boxes into pages; returns per-box (page, x, y) and each page's size."""
    order = sorted(range(len(sizes)), key=lambda i: (-sizes[i][1], i))
    places = [None] * len(sizes)
    pages = []
    page, x, y, shelf = 0, GAP, GAP, 0
    used_w, used_h = 0, 0
    for i in order:
        w, h = sizes[i]
        if x + w + GAP > PAGE_MAX:
            x, y, shelf = GAP, y + shelf + GAP, 0
        if y + h + GAP > PAGE_MAX:
            pages.append((used_w, used_h))
            page, x, y, shelf, used_w, used_h = page + 1, GAP, GAP, 0, 0, 0
        places[i] = (page, x, y)
        x += w + GAP
        shelf = max(shelf, h)
        used_w, used_h = max(used_w, x), max(used_h, y + h + GAP)
    pages.append((used_w, used_h))
    return places, pages


def language_groups(tables, keys):
    """The characters of a font in groups that get pages of their own: printable ASCII with the first
    text file's characters, then each further file's characters not in an earlier group. A screen in
    English then loads only the first group's pages, one in Chinese those and its own."""
    groups, seen = [], set()
    for rel in fx_texts.TEXT_FILES:
        chars = fx_texts.characters_of({rel: tables[rel]}, keys) if rel in tables else set()
        if not groups:
            chars |= ASCII
        chars -= seen
        if chars:
            groups.append(chars)
            seen |= chars
    return groups or [set(ASCII)]


def pack_groups(inked, groups):
    """Each group's glyphs packed onto pages of its own, numbered on from the group before."""
    places, pages = [None] * len(inked), []
    for group in groups:
        members = [i for i, g in enumerate(inked) if g[0] in group]
        if not members:
            continue
        group_places, group_pages = pack([inked[i][1].size for i in members])
        for i, (page, x, y) in zip(members, group_places):
            places[i] = (page + len(pages), x, y)
        pages += group_pages
    return places, pages


def build_font(style, groups, assets):
    faces = Faces(style["size"])
    base, line_height = line_metrics(faces, style["stroke"])
    cap_top = base - int(style["size"] * 0.76)
    fill_strip = gradient_strip(style, line_height, cap_top, base)

    glyphs = []
    for ch in sorted(set().union(*groups)):
        image, xoff, yoff, advance = render_glyph(ch, style, faces, base, line_height, fill_strip)
        glyphs.append((ch, image, xoff, yoff, advance))

    inked = [g for g in glyphs if g[1] is not None]
    places, pages = pack_groups(inked, groups)
    stem = os.path.splitext(os.path.basename(style["name"]))[0]
    folder = os.path.join(assets, os.path.dirname(style["name"]))
    os.makedirs(folder, exist_ok=True)
    for old in os.listdir(folder):
        if old.startswith(stem + "_") and old.endswith(".png") and old[len(stem) + 1:-4].isdigit():
            os.remove(os.path.join(folder, old))

    # Each page is as large as what it holds (its glyphs and the gap around them), not rounded up to
    # a power of two: the renderers take any size, and a page takes memory and decoding time by its area.
    canvases = [Image.new("RGBA", (w, h), (0, 0, 0, 0)) for w, h in pages]
    where = {}
    for (ch, image, xoff, yoff, advance), (page, x, y) in zip(inked, places):
        canvases[page].paste(image, (x, y))
        where[ch] = (page, x, y, image.size[0], image.size[1])
    page_files = []
    for i, img in enumerate(canvases):
        name = "%s_%d.png" % (stem, i)
        img.save(os.path.join(folder, name), "PNG", optimize=True)
        page_files.append(name)

    w0, h0 = canvases[0].size
    lines = [
        'info face="%s" size=%d bold=1 italic=0 charset="" unicode=1 stretchH=100 smooth=1 aa=1 '
        'padding=0,0,0,0 spacing=%d,%d outline=%d' % (stem, style["size"], GAP, GAP, style["stroke"]),
        "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=%d packed=0 alphaChnl=0 redChnl=0 "
        "greenChnl=0 blueChnl=0" % (line_height, base, w0, h0, len(page_files)),
    ]
    lines += ['page id=%d file="%s"' % (i, name) for i, name in enumerate(page_files)]
    lines.append("chars count=%d" % len(glyphs))
    for ch, image, xoff, yoff, advance in glyphs:
        page, x, y, w, h = where.get(ch, (0, 0, 0, 0, 0))
        lines.append("char id=%-5d x=%-5d y=%-5d width=%-5d height=%-5d xoffset=%-5d yoffset=%-5d "
                     "xadvance=%-5d page=%-2d chnl=15" % (ord(ch), x, y, w, h, xoff, yoff, advance, page))
    with open(os.path.join(assets, style["name"]), "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    return len(glyphs), len(page_files)


def copy_licences(assets):
    folder = os.path.join(assets, "font")
    os.makedirs(folder, exist_ok=True)
    for name, source in LICENCES.items():
        shutil.copyfile(source, os.path.join(folder, name))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--assets", default=os.path.normpath(os.path.join(here, "..", "..", "assets")))
    args = parser.parse_args()

    tables = fx_texts.read_texts(args.assets)
    if not tables:
        print("fonts: no localized text files under %s; fonts hold ASCII only" % args.assets)
    for style in FONTS:
        count, pages = build_font(style, language_groups(tables, style["texts"]), args.assets)
        print("fonts: %s: %d characters on %d page(s)" % (style["name"], count, pages))
    copy_licences(args.assets)


if __name__ == "__main__":
    main()
