"""docs/layouts.md, written from the documents themselves so the tables never drift."""

INTRO = """# Layouts and texts

Every screen and popup reads a layout document (`*.ccbi`, our JSON format of
`docs/layout-format.md`) from the root of `assets/`. They are written, with the localized texts,
the share texts and the file-name lookup table, by

```
python3 tools/layoutgen/generate.py [ASSETS_DIR]     # default: assets/ of this repository
```

(plain Python 3, no packages; same inputs, same bytes). Edit `tools/layoutgen/` and re-run;
never edit the generated files by hand. This page is rewritten by the same run.

## How the layouts are built

- Design width 320 units at any height: bars are placed from the screen's corners
  (`topLeft`, `bottomRight`, ...), popups are centred (`center`), menus use `percent`.
- Popups: a dimmed screen (`LayerColor`), the frame `images/ui/popup_bg.png` (9-slice) in the
  middle, the ribbon `images/ui/popup_title.png` with the bitmap-font title ("lbTitle",
  `font/font_banner_small.fnt`), the buttons in "layerButtons" (a layer the size of the frame).
  The close button is the round red button with `images/ui/icon_close.png`.
- Buttons are `ControlButton`s with the selector "onButtonClicked" (the no-coins prompt:
  "onConfirmClicked" / "onCancelClicked"); every title is a localized-text key, empty for icon
  buttons. The main menu's items are `MenuItemImage`s with "onMenuClicked".
- Pictures come from the art set (`docs/art.md`): `images/ui/...` buttons, panels, icons and
  backgrounds; `images/...` stars, hearts, ticks, switches; `share/target/candy%d.png`,
  `share/yd1/16.png` (ice), the fruit frames "xr.png"/"cm.png" of `share/candy.plist`.
  Numbers use the bitmap font `share/prim30.fnt`, other texts the system font "Arial".
- Texts a layout writes into a label before the screen sets it are the key the screen will look
  up (captions of the game screen: "game_label_step", "game_label_target").

## Localized text files

`assets/share/local/Localized_en` and `Localized_zh` (UTF-8), one entry a line:

```
/* a comment line: any line holding slash-star or four slashes */
"key" = "text";
```

The key is the text before the first "=", the text everything after it; blanks and tabs around
both are trimmed, quotes around the key, leading quotes, trailing ";" and trailing quotes of the
text are removed; backslash-n in a text is a line break; the first entry of a key wins. A text
must not hold slash-star or four slashes (the line would be skipped as a comment). Formats keep
their "%d" / "%s" placeholders, the same ones in both languages (the generator checks it).
The file ends with a line feed.

Keys written unformatted on purpose: "up_win_level" (shown as it stands by the challenge won
popup, used as a format by the challenge detail popup: it holds no placeholder).

`assets/share/share.txt`: the share texts for Chinese devices, one a line (UTF-8, final line
feed); the game adds the studio's name and the download link. `assets/fileLookup.plist`: the
file-name lookup table (`filenames` dict, `metadata` version 1), empty.

## Layouts
"""


def walk(node, path, out):
    props = node.get("properties", {})
    member = node.get("memberName")
    tag = props.get("tag")
    here = path + ([str(tag)] if tag is not None else [])
    if member:
        out.append((member, node["class"], tag))
    for child in node.get("children", []):
        walk(child, here, out)


def tagged_children(node):
    """Tags of the direct children of a node, with the tags below a tagged container."""
    tags = []
    for child in node.get("children", []):
        tag = child.get("properties", {}).get("tag")
        if tag is None:
            tags.extend(tagged_children(child)) if child.get("class") == "Node" and not child.get("memberName") \
                else None
            continue
        below = tagged_children(child)
        cls = child["class"]
        tags.append("%d %s%s" % (tag, cls, " (%s)" % ", ".join(below) if below and cls == "Node" else ""))
    return tags


def members(node, out):
    if node.get("memberName"):
        out.append(node)
    for child in node.get("children", []):
        members(child, out)


def render(docs_by_name):
    lines = [INTRO]
    for name, doc in docs_by_name.items():
        root = doc["root"]
        lines.append("### %s (root class \"%s\")\n" % (name, root.get("customClass", "")))
        lines.append("| member | class | tag | tagged children |")
        lines.append("|---|---|---|---|")
        found = []
        members(root, found)
        for m in found:
            tag = m.get("properties", {}).get("tag")
            children = tagged_children(m)
            lines.append("| \"%s\" | %s | %s | %s |" % (m["memberName"], m["class"], "" if tag is None else tag,
                                                      "; ".join(children)))
        lines.append("")
    lines.append(WANTED)
    return "\n".join(lines)


WANTED = """## Wanted pictures

None: every picture the layouts name is in the art set of `docs/art.md`.
"""
