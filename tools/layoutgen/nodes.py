"""Small builders for layout-document nodes (docs/layout-format.md).

Every builder returns a plain dict in the document's shape. Positions are given with the corner
they are measured from (`at=("topLeft", x, y)`), so a layout fits any screen height at the fixed
width of 320 units. Layers are anchored explicitly (`ignoreAnchor` off), so a position always
places the anchor point, whatever the class.
"""

SCREEN_W = 320

# Colours of the house style.
INK = [92, 50, 22]          # text on cream panels
INK_SOFT = [140, 96, 60]    # secondary text on cream panels
WHITE = [255, 255, 255]
CREAM = [255, 246, 226]

TITLE_FONT = "font/font_banner_small.fnt"
NUMBER_FONT = "share/prim30.fnt"
TEXT_FONT = "Arial"


def _place(props, at, anchor):
    if at is not None:
        kind, x, y = at
        props["position"] = [x, y]
        if kind != "bottomLeft":
            props["positionType"] = kind
    if anchor is not None:
        props["anchor"] = list(anchor)


def _common(props, tag=None, z=None, scale=None, visible=None, opacity=None):
    if tag is not None:
        props["tag"] = tag
    if z is not None:
        props["z"] = z
    if scale is not None:
        props["scale"] = scale
    if visible is not None:
        props["visible"] = visible
    if opacity is not None:
        props["opacity"] = opacity


def node(cls, props, children=(), member=None, custom=None):
    out = {"class": cls}
    if custom:
        out["customClass"] = custom
    if member:
        out["memberName"] = member
    if props:
        out["properties"] = props
    if children:
        out["children"] = list(children)
    return out


def layer(size=None, at=None, anchor=(0.5, 0.5), children=(), member=None, tag=None, z=None,
          visible=None, cls="Layer"):
    """A layer (or plain node) of the given size; full parent size when size is None."""
    props = {}
    if size is not None:
        props["size"] = list(size)
        props["ignoreAnchor"] = False
        _place(props, at, anchor)
    elif at is not None:
        _place(props, at, None)
    _common(props, tag=tag, z=z, visible=visible)
    return node(cls, props, children, member)


def box(size, at, anchor=(0.5, 0.5), children=(), member=None, tag=None, z=None, visible=None):
    """A plain node used as a container or a marker of place and size."""
    props = {"size": list(size)}
    _place(props, at, anchor)
    _common(props, tag=tag, z=z, visible=visible)
    return node("Node", props, children, member)


def sprite(image=None, at=None, anchor=None, frame=None, sheet=None, member=None, tag=None, z=None,
           scale=None, visible=None, opacity=None, children=()):
    props = {}
    if frame:
        props["frame"] = frame
        if sheet:
            props["sheet"] = sheet
    else:
        props["image"] = image
    _place(props, at, anchor)
    _common(props, tag=tag, z=z, scale=scale, visible=visible, opacity=opacity)
    return node("Sprite", props, children, member)


def panel(image, size, at, insets, anchor=(0.5, 0.5), children=(), member=None, tag=None, z=None,
          visible=None, opacity=None):
    props = {"image": image, "capInsets": list(insets), "size": list(size)}
    _place(props, at, anchor)
    _common(props, tag=tag, z=z, visible=visible, opacity=opacity)
    return node("Scale9Sprite", props, children, member)


def label(text, size, at, anchor=(0.5, 0.5), colour=INK, member=None, tag=None, z=None, dims=None,
          align="center", valign="center", visible=None):
    props = {"text": text, "font": TEXT_FONT, "fontSize": size, "fontColor": list(colour)}
    if dims is not None:
        props["dimensions"] = list(dims)
        props["hAlign"] = align
        props["vAlign"] = valign
    elif align != "center":
        props["hAlign"] = align
    _place(props, at, anchor)
    _common(props, tag=tag, z=z, visible=visible)
    return node("Label", props, (), member)


def bmlabel(text, at, fnt=TITLE_FONT, anchor=(0.5, 0.5), member=None, tag=None, z=None, scale=None,
            visible=None):
    props = {"text": text, "fntFile": fnt, "hAlign": "center"}
    _place(props, at, anchor)
    _common(props, tag=tag, z=z, scale=scale, visible=visible)
    return node("LabelBMFont", props, (), member)


def button(tag, title, background, size, at, anchor=(0.5, 0.5), font_size=15, colour=WHITE, member=None,
           selector="onButtonClicked", visible=None, z=None, children=(), pressed=None):
    """A control button whose title is a localized-text key; the pressed state shows `pressed`
    (or the same picture), and the button grows a little under the finger."""
    props = {
        "title": {"normal": title},
        "titleFont": TEXT_FONT,
        "titleFontSize": font_size,
        "titleColor": list(colour),
        "background": {"normal": background, "highlighted": pressed or background},
        "preferredSize": list(size),
        "zoomOnTouchDown": True,
        "selector": selector,
    }
    _place(props, at, anchor)
    _common(props, tag=tag, z=z, visible=visible)
    return node("ControlButton", props, children, member)


def menu_item(tag, image, at, scale=None, visible=None, children=()):
    props = {"normal": image, "selected": image, "selector": "onMenuClicked"}
    _place(props, at, (0.5, 0.5))
    _common(props, tag=tag, scale=scale, visible=visible)
    return node("MenuItemImage", props, children)


def document(root):
    return {"format": "lumora-layout", "version": 1, "root": root}
