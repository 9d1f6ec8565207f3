"""Drawing helpers: supersampled masks, gradients, glossy fills, text and PNG output.

Every picture is drawn on a canvas SS times larger than its final size and scaled down
once at the end, which gives smooth edges without any anti-aliasing code of our own.
Coordinates given to the helpers are in final pixels; they multiply by SS themselves.
"""
import math
import os

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

SS = 4  # supersampling factor


# ---------------------------------------------------------------- colours

def mix(a, b, t):
    """Blend two colours (3 or 4 channels) by t in [0, 1]."""
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def lighter(c, t):
    return mix(c[:3], (255, 255, 255), t)


def darker(c, t):
    return mix(c[:3], (0, 0, 0), t)


def shade(c, t):
    """A warm shadow tone of a colour: hues deepen instead of going grey."""
    deep = (c[0] * 0.62, c[1] * 0.40, c[2] * 0.52)
    return mix(c[:3], deep, t)


def with_alpha(c, a):
    return (c[0], c[1], c[2], a)


# ---------------------------------------------------------------- canvases and masks

def canvas(w, h):
    """A transparent RGBA canvas for a w x h final picture."""
    return Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))


def mask(w, h):
    return Image.new("L", (w * SS, h * SS), 0)


def sc(v):
    return v * SS


def pts_ss(points):
    return [(x * SS, y * SS) for x, y in points]


def poly_mask(w, h, points):
    m = mask(w, h)
    ImageDraw.Draw(m).polygon(pts_ss(points), fill=255)
    return m


def ellipse_mask(w, h, box):
    m = mask(w, h)
    x0, y0, x1, y1 = box
    ImageDraw.Draw(m).ellipse([x0 * SS, y0 * SS, x1 * SS, y1 * SS], fill=255)
    return m


def circle_mask(w, h, cx, cy, r):
    return ellipse_mask(w, h, (cx - r, cy - r, cx + r, cy + r))


def rrect_mask(w, h, box, r):
    m = mask(w, h)
    x0, y0, x1, y1 = box
    ImageDraw.Draw(m).rounded_rectangle([x0 * SS, y0 * SS, x1 * SS, y1 * SS], radius=r * SS, fill=255)
    return m


def rounded_polygon(points, r, steps=10):
    """The outline of a polygon whose corners are rounded with radius r (final px)."""
    out = []
    n = len(points)
    for i in range(n):
        p0, p1, p2 = points[i - 1], points[i], points[(i + 1) % n]
        v1 = (p0[0] - p1[0], p0[1] - p1[1])
        v2 = (p2[0] - p1[0], p2[1] - p1[1])
        l1, l2 = math.hypot(*v1), math.hypot(*v2)
        u1 = (v1[0] / l1, v1[1] / l1)
        u2 = (v2[0] / l2, v2[1] / l2)
        cos_a = max(-1.0, min(1.0, u1[0] * u2[0] + u1[1] * u2[1]))
        angle = math.acos(cos_a)
        if angle < 1e-3 or angle > math.pi - 1e-3:
            out.append(p1)
            continue
        d = min(r / math.tan(angle / 2), l1 / 2, l2 / 2)
        rr = d * math.tan(angle / 2)
        t1 = (p1[0] + u1[0] * d, p1[1] + u1[1] * d)
        t2 = (p1[0] + u2[0] * d, p1[1] + u2[1] * d)
        bis = (u1[0] + u2[0], u1[1] + u2[1])
        bl = math.hypot(*bis)
        cdist = rr / math.sin(angle / 2)
        c = (p1[0] + bis[0] / bl * cdist, p1[1] + bis[1] / bl * cdist)
        a1 = math.atan2(t1[1] - c[1], t1[0] - c[0])
        a2 = math.atan2(t2[1] - c[1], t2[0] - c[0])
        da = a2 - a1
        while da > math.pi:
            da -= 2 * math.pi
        while da < -math.pi:
            da += 2 * math.pi
        for k in range(steps + 1):
            a = a1 + da * k / steps
            out.append((c[0] + rr * math.cos(a), c[1] + rr * math.sin(a)))
    return out


def regular_polygon(cx, cy, r, n, rotation=-math.pi / 2):
    return [(cx + r * math.cos(rotation + 2 * math.pi * k / n),
             cy + r * math.sin(rotation + 2 * math.pi * k / n)) for k in range(n)]


def star_points(cx, cy, r_out, r_in, n=5, rotation=-math.pi / 2):
    pts = []
    for k in range(2 * n):
        r = r_out if k % 2 == 0 else r_in
        a = rotation + math.pi * k / n
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def heart_points(cx, cy, size, steps=120):
    """A heart of the given width, centred at (cx, cy)."""
    raw = []
    for k in range(steps):
        t = 2 * math.pi * k / steps
        x = 16 * math.sin(t) ** 3
        y = -(13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t))
        raw.append((x, y))
    xs = [p[0] for p in raw]
    ys = [p[1] for p in raw]
    s = size / (max(xs) - min(xs))
    my = (max(ys) + min(ys)) / 2
    return [(cx + x * s, cy + (y - my) * s) for x, y in raw]


def union(*masks):
    out = masks[0]
    for m in masks[1:]:
        out = ImageChops.lighter(out, m)
    return out


def intersect(a, b):
    return ImageChops.multiply(a, b)


def subtract(a, b):
    return ImageChops.subtract(a, b)


def invert(m):
    return ImageChops.invert(m)


def scale_alpha(m, factor):
    return m.point(lambda v: int(v * factor))


def _threshold(m, t):
    return m.point(lambda v: 255 if v > t else 0)


def dilate(m, px):
    """Grow a mask by about px final pixels (round corners)."""
    if px <= 0:
        return m
    blurred = m.filter(ImageFilter.GaussianBlur(px * SS / 2.0))
    return _threshold(blurred, 6).filter(ImageFilter.GaussianBlur(SS / 2.0))


def erode(m, px):
    """Shrink a mask by about px final pixels."""
    if px <= 0:
        return m
    blurred = m.filter(ImageFilter.GaussianBlur(px * SS / 2.0))
    return _threshold(blurred, 249).filter(ImageFilter.GaussianBlur(SS / 2.0))


def blur(m, px):
    return m.filter(ImageFilter.GaussianBlur(px * SS))


def shift(img, dx, dy):
    """Move an image by (dx, dy) final pixels, filling with transparency."""
    out = Image.new(img.mode, img.size, 0)
    out.paste(img, (int(dx * SS), int(dy * SS)))
    return out


def bbox_of(m):
    b = m.getbbox() or (0, 0, m.size[0], m.size[1])
    return tuple(v / SS for v in b)


# ---------------------------------------------------------------- fills

def solid(size, colour):
    c = colour if len(colour) == 4 else (colour[0], colour[1], colour[2], 255)
    return Image.new("RGBA", size, c)


def fill(m, colour):
    """A layer of one colour, shaped by the mask."""
    layer = solid(m.size, colour)
    alpha = m if len(colour) == 3 or colour[3] == 255 else scale_alpha(m, colour[3] / 255.0)
    layer.putalpha(alpha)
    return layer


def shaped(layer, m):
    """The layer with its alpha multiplied by the mask."""
    out = layer.copy()
    out.putalpha(ImageChops.multiply(layer.getchannel("A"), m))
    return out


def vgradient(size, top, bottom, y0=0, y1=None):
    """Vertical gradient from top (at y0) to bottom (at y1), in canvas pixels."""
    w, h = size
    y1 = h if y1 is None else y1
    ramp = Image.linear_gradient("L").resize((1, max(1, int(y1 - y0))), Image.BILINEAR)
    g = Image.new("L", (1, h), 0)
    g.paste(ramp, (0, int(y0)))
    if y1 < h:
        g.paste(255, (0, int(y1), 1, h))
    g = g.resize((w, h))
    a = solid(size, top)
    b = solid(size, bottom)
    return Image.composite(b, a, g)


def hgradient(size, left, right):
    w, h = size
    g = Image.linear_gradient("L").rotate(90, expand=True).transpose(Image.FLIP_LEFT_RIGHT).resize((w, h))
    return Image.composite(solid(size, right), solid(size, left), g)


def radial(size, centre, radius, inner, outer):
    """Radial gradient (canvas pixels): inner colour at centre, outer colour from radius on."""
    w, h = size
    g = Image.new("L", size, 255)
    r = max(1, int(radius))
    disc = Image.radial_gradient("L").resize((2 * r, 2 * r), Image.BILINEAR)
    g.paste(disc, (int(centre[0] - r), int(centre[1] - r)))
    return Image.composite(solid(size, outer), solid(size, inner), g)


def over(base, layer):
    return Image.alpha_composite(base, layer)


def paste_over(base, img, x, y):
    """Alpha-composite img onto base with its top-left at canvas pixel (x, y)."""
    layer = Image.new("RGBA", base.size, (0, 0, 0, 0))
    layer.paste(img, (int(x), int(y)))
    return Image.alpha_composite(base, layer)


def paste_centred(base, img, cx, cy):
    """Composite img centred on canvas pixel (cx, cy)."""
    return paste_over(base, img, cx - img.size[0] / 2, cy - img.size[1] / 2)


# ---------------------------------------------------------------- glossy shapes

def glossy(m, base, outline=2.2, shadow=True, highlight=True, outline_colour=None, light=0.32,
           dark=0.45, gloss=190):
    """A candy-like rendering of a shape: drop shadow, outline, shaded body and highlight."""
    size = m.size
    out = Image.new("RGBA", size, (0, 0, 0, 0))
    x0, y0, x1, y1 = bbox_of(m)
    w, h = x1 - x0, y1 - y0
    if shadow:
        sh = blur(shift(dilate(m, outline), 0, 2.2), 1.5)
        out = over(out, fill(sh, (40, 20, 30, 90)))
    edge = dilate(m, outline) if outline > 0 else m
    oc = outline_colour or darker(shade(base, 0.9), 0.25)
    out = over(out, fill(edge, oc))
    body = radial(size, ((x0 + w * 0.38) * SS, (y0 + h * 0.32) * SS), max(w, h) * 0.85 * SS,
                  lighter(base, light), shade(base, dark))
    out = over(out, shaped(body, m))
    rim = blur(subtract(m, erode(m, max(2.0, w * 0.06))), 1.2)
    out = over(out, fill(intersect(rim, m), with_alpha(shade(base, 0.8), 110)))
    bounce = intersect(ellipse_mask(size[0] // SS, size[1] // SS,
                                    (x0 + w * 0.25, y0 + h * 0.70, x1 - w * 0.25, y1 - h * 0.06)),
                       erode(m, w * 0.05))
    out = over(out, fill(blur(bounce, 1.5), with_alpha(lighter(base, 0.5), 70)))
    if highlight:
        hl = intersect(ellipse_mask(size[0] // SS, size[1] // SS,
                                    (x0 + w * 0.16, y0 + h * 0.07, x1 - w * 0.26, y0 + h * 0.50)),
                       erode(m, w * 0.07))
        grad = vgradient(size, (255, 255, 255, gloss), (255, 255, 255, 0),
                         (y0 + h * 0.07) * SS, (y0 + h * 0.52) * SS)
        out = over(out, shaped(grad, blur(hl, 0.6)))
        dot = circle_mask(size[0] // SS, size[1] // SS, x0 + w * 0.30, y0 + h * 0.26, max(1.5, w * 0.055))
        out = over(out, fill(intersect(blur(dot, 0.4), m), (255, 255, 255, 235)))
    return out


def soft_glow(m, colour, radius):
    """A blurred halo around a mask."""
    return fill(blur(dilate(m, radius * 0.4), radius), colour)


# ---------------------------------------------------------------- text

FONT_DIR = "/usr/share/fonts/truetype"
SANS_BOLD = os.path.join(FONT_DIR, "dejavu/DejaVuSans-Bold.ttf")
SANS = os.path.join(FONT_DIR, "dejavu/DejaVuSans.ttf")
SANS_COND_BOLD = os.path.join(FONT_DIR, "dejavu/DejaVuSansCondensed-Bold.ttf")
CJK = os.path.join(FONT_DIR, "wqy/wqy-microhei.ttc")


def font(path, px):
    return ImageFont.truetype(path, int(px))


def text_mask(w, h, text, path, px, cx, cy, stroke=0, anchor="mm"):
    """A mask of text drawn centred at (cx, cy) final pixels, with an optional stroke."""
    m = mask(w, h)
    ImageDraw.Draw(m).text((cx * SS, cy * SS), text, font=font(path, px * SS), fill=255,
                           anchor=anchor, stroke_width=int(stroke * SS), stroke_fill=255)
    return m


def fancy_text(w, h, text, path, px, cx, cy, top, bottom, outline, stroke=3.0, shadow=True):
    """Glossy title text: gradient fill, thick outline, soft shadow."""
    out = canvas(w, h)
    body = text_mask(w, h, text, path, px, cx, cy)
    rim = text_mask(w, h, text, path, px, cx, cy, stroke=stroke)
    if shadow:
        out = over(out, fill(blur(shift(rim, 0, px * 0.06), 1.2), (40, 20, 30, 110)))
    out = over(out, fill(rim, outline))
    x0, y0, x1, y1 = bbox_of(body)
    grad = vgradient(out.size, top, bottom, y0 * SS, y1 * SS)
    out = over(out, shaped(grad, body))
    shine = intersect(body, rrect_mask(w, h, (0, y0, w, y0 + (y1 - y0) * 0.45), 0))
    out = over(out, fill(shine, (255, 255, 255, 70)))
    return out


# ---------------------------------------------------------------- output

def finish(img):
    """Scale a supersampled canvas down to its final size (premultiplied, so edges stay clean)."""
    w, h = img.size
    small = img.convert("RGBa").resize((w // SS, h // SS), Image.LANCZOS)
    return small.convert("RGBA")


def save_png(img, path):
    """Writes a PNG with fixed settings and no metadata, so equal pictures give equal bytes."""
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    clean = Image.frombytes(img.mode, img.size, img.tobytes())
    clean.save(path, format="PNG", optimize=False, compress_level=9)
