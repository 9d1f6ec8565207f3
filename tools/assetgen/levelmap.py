"""Level map frames (the "level.plist" sheet) and the board's cell marks ("share/tileTip.plist")."""
import draw as d
from palette import GOLD, GOLD_DARK, WHITE

BUTTON = 120

# Goal type -> (face colour, emblem); 1 score, 2 ice, 3 fruit, 4 time, 5 collect.
GOAL_LOOKS = {
    1: ((255, 160, 40), "star"),
    2: ((80, 186, 250), "flake"),
    3: ((90, 196, 80), "leaf"),
    4: ((166, 96, 230), "clock"),
    5: ((240, 80, 140), "drop"),
}


def _emblem(kind, cx, cy, r):
    """A small white emblem mask for the upper edge of a level button."""
    w = h = BUTTON
    if kind == "star":
        return d.poly_mask(w, h, d.rounded_polygon(d.star_points(cx, cy, r, r * 0.45), r * 0.12, steps=4))
    if kind == "flake":
        m = d.mask(w, h)
        for i in range(3):
            bar = d.rrect_mask(w, h, (cx - r * 0.16, cy - r, cx + r * 0.16, cy + r), r * 0.16)
            m = d.union(m, bar.rotate(60 * i, center=(cx * d.SS, cy * d.SS), resample=3))
        return m
    if kind == "leaf":
        return d.ellipse_mask(w, h, (cx - r * 0.55, cy - r, cx + r * 0.55, cy + r)).rotate(
            35, center=(cx * d.SS, cy * d.SS), resample=3)
    if kind == "clock":
        ring = d.subtract(d.circle_mask(w, h, cx, cy, r), d.circle_mask(w, h, cx, cy, r * 0.66))
        hands = d.union(d.rrect_mask(w, h, (cx - r * 0.12, cy - r * 0.55, cx + r * 0.12, cy + r * 0.1), r * 0.1),
                        d.rrect_mask(w, h, (cx - r * 0.1, cy - r * 0.12, cx + r * 0.45, cy + r * 0.12), r * 0.1))
        return d.union(ring, hands)
    return d.poly_mask(w, h, d.heart_points(cx, cy, r * 2))


def level_button(goal_type=None):
    """A round candy button; the level number is written over its middle by the map.
    None gives the locked button."""
    w = h = BUTTON
    img = d.canvas(w, h)
    c = w / 2
    if goal_type is None:
        face = (176, 168, 186)
    else:
        face, emblem = GOAL_LOOKS[goal_type]
    base = d.circle_mask(w, h, c, c + 3, 46)
    img = d.over(img, d.fill(d.blur(d.shift(base, 0, 2), 2), (30, 10, 30, 120)))
    img = d.over(img, d.fill(base, d.darker(d.shade(face, 0.8), 0.3)))
    body = d.circle_mask(w, h, c, c - 1, 45)
    img = d.over(img, d.fill(body, WHITE if goal_type is not None else (220, 214, 226)))
    inner = d.circle_mask(w, h, c, c - 1, 40)
    img = d.over(img, d.shaped(d.radial(img.size, ((c - 10) * d.SS, (c - 16) * d.SS), 56 * d.SS,
                                        d.lighter(face, 0.35), d.shade(face, 0.45)), inner))
    gloss = d.intersect(d.ellipse_mask(w, h, (c - 28, c - 38, c + 28, c - 6)), inner)
    img = d.over(img, d.shaped(d.vgradient(img.size, (255, 255, 255, 150), (255, 255, 255, 10), (c - 38) * d.SS,
                                           (c - 6) * d.SS), gloss))
    if goal_type is not None:
        disc = d.circle_mask(w, h, c + 32, c - 32, 15)
        img = d.over(img, d.fill(d.dilate(disc, 2), d.darker(d.shade(face, 0.8), 0.3)))
        img = d.over(img, d.fill(disc, WHITE))
        img = d.over(img, d.fill(_emblem(emblem, c + 32, c - 32, 10), face))
    else:
        lock = d.union(d.rrect_mask(w, h, (c + 21, c - 33, c + 43, c - 17), 4))
        shackle = d.subtract(d.rrect_mask(w, h, (c + 24, c - 44, c + 40, c - 26), 8),
                             d.rrect_mask(w, h, (c + 28, c - 40, c + 36, c - 26), 4))
        img = d.over(img, d.glossy(shackle, (220, 226, 236), outline=1.6, outline_colour=(90, 90, 110),
                                   shadow=False))
        img = d.over(img, d.glossy(lock, GOLD, outline=1.8, outline_colour=GOLD_DARK, shadow=False))
    return d.finish(img)


def star_bar(lit):
    """`level/x%d.png`: three small stars on an arc under a level button, `lit` of them gold."""
    w, h = 104, 36
    img = d.canvas(w, h)
    for i, (x, y, r) in enumerate(((20, 21, 14), (52, 16, 16), (84, 21, 14))):
        star = d.poly_mask(w, h, d.rounded_polygon(d.star_points(x, y, r, r * 0.45), r * 0.12, steps=4))
        if i < lit:
            img = d.over(img, d.glossy(star, GOLD, outline=2, outline_colour=GOLD_DARK, light=0.5, shadow=True))
        else:
            img = d.over(img, d.fill(d.dilate(star, 2), (90, 70, 80, 220)))
            img = d.over(img, d.fill(star, (200, 186, 190, 235)))
    return d.finish(img)


def page_dot(selected):
    size = 48
    img = d.canvas(size, size)
    m = d.circle_mask(size, size, 24, 24, 20)
    if selected:
        img = d.over(img, d.glossy(m, (255, 250, 240), outline=3, outline_colour=(200, 110, 60), light=0.1, dark=0.1))
    else:
        img = d.over(img, d.fill(d.dilate(m, 3), (90, 60, 80, 150)))
        img = d.over(img, d.fill(m, (255, 255, 255, 110)))
    return d.finish(img)


def press_glow():
    """`level/sel.png`, shown at 3x over a pressed level button: a soft white halo."""
    size = 44
    img = d.canvas(size, size)
    halo = d.blur(d.circle_mask(size, size, 22, 22, 13), 4)
    return d.finish(d.over(img, d.fill(halo, (255, 250, 220, 200))))


def level_frames():
    frames = {"level/level_%d.png" % t: level_button(t) for t in range(1, 6)}
    frames["level/level_disable.png"] = level_button(None)
    for n in range(4):
        frames["level/x%d.png" % n] = star_bar(n)
    frames["level/ball_sel.png"] = page_dot(True)
    frames["level/ball_unsel.png"] = page_dot(False)
    frames["level/sel.png"] = press_glow()
    return frames


# ---------------------------------------------------------------- cell marks

def _cell_ring(colour, width, alpha, glow):
    img = d.canvas(70, 70)
    outer = d.rrect_mask(70, 70, (3, 3, 67, 67), 14)
    ring = d.subtract(outer, d.erode(outer, width))
    if glow:
        img = d.over(img, d.fill(d.blur(ring, 2.5), d.with_alpha(colour, alpha)))
    img = d.over(img, d.fill(ring, d.with_alpha(colour, 255)))
    return img


def tile_tip_frames():
    hint = _cell_ring((255, 255, 255), 3, 200, True)
    hint = d.over(hint, d.fill(d.rrect_mask(70, 70, (6, 6, 64, 64), 12), (255, 255, 255, 50)))
    select = _cell_ring(GOLD, 4, 160, True)
    target = _cell_ring((240, 60, 70), 3, 160, True)
    cross = d.mask(70, 70)
    for a in range(4):
        arm = d.rrect_mask(70, 70, (33, 8, 37, 22), 2)
        cross = d.union(cross, arm.rotate(90 * a, center=(35 * d.SS, 35 * d.SS), resample=3))
    target = d.over(target, d.fill(cross, (240, 60, 70, 230)))
    target = d.over(target, d.fill(d.subtract(d.circle_mask(70, 70, 35, 35, 9), d.circle_mask(70, 70, 35, 35, 6.5)),
                                   (240, 60, 70, 230)))
    return {"tileTip_hint.png": d.finish(hint), "tileTip_select.png": d.finish(select),
            "tileTip_target.png": d.finish(target)}

