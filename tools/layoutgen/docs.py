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

## Checks

- `tests/assets/LayoutsTest.cpp` loads every layout with our reader (a plain stand-in class
  registered under each root class) and checks, from a table of what the screens and popups
  bind: the root class, every member and its kind, every child tag, the selectors; that
  nothing is logged while loading (every picture and font is there); that every button title
  is a key of both text files and fits its button in both languages; that every button and
  member lies on the screen at heights 427, 480, 568 and 693. It draws each layout into the
  temporary folder (`lumora-layouts/<file>.png`, texts in English) for people to look at.
- `tests/assets/AssetCheckTest.cpp` reads `Classes/` as it stands: every string literal ending
  in an asset's extension must name a file under `assets/` (or in both language folders, or a
  frame of a sheet there); one with a placeholder needs an entry in the test's table of what
  it is filled with (add one when the code gains a pattern); every key passed to
  `LocalizedText(...)` / `localizedText(...)` / `localized(...)` must have a text in both files
  (a key built as `"help_" + n` in the call is checked over the numbers the test's table gives
  that prefix);
  every member name the code binds (a `..._BIND_MEMBER` macro, a `bind...()` call, or a
  `{"name", &field}` table in a class with `onAssignMember`) must be in some layout. It also
  checks the screens' keys and their placeholders, the lookup table and the share texts.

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

## Notes on particular layouts

- "GameScene.ccbi": "bottomLayer" and "gameLayer" are 315 x 315 nodes at the middle (the
  board set-up moves and scales "bottomLayer" itself); the top bar is `images/ui/hud_bar.png`
  with moves (left), score and stars (middle) and the four goal panels (right, one shown);
  the booster bar "layerBottom" holds pause 0, hammer 1, fruit booster 2, shuffle 3, coins 4,
  the price labels 11-13 (each carries its coin sign) and the shelf 14.
- "LevelLayer.ccbi": the map hands touches to its buttons by tag, so they sit where the map
  looks for them: "layerButtons" child 0 (the lives bar) holds button 10, child 1 (the coins
  bar) holds buttons 0 and 3, and 2, 11, 21 are direct children; 31 (trophy beside the
  challenge button) and 32 (a "new" badge) are pictures. "lbUp" is drawn over button 21.
- "UpLevelLayer.ccbi": the top-bar buttons 0, 2, 3, 4, 10 and 11 are direct children of
  "layerButtons"; the title node is "levels" child 1 with its label as child 1.
- "GameSetting.ccbi": the invite-code button 6 lies where the back button 1 is and starts
  hidden (the popup shows one of the two). The on-markers sit under the switch names.
- "GameWinUpLayer.ccbi": button 2 (replay) is there for the popup to title but starts hidden:
  a won challenge has nothing to replay, and a button that does nothing should not show.
- "EditBoxDialog.ccbi": "rootSprite" is the panel; node 2 marks the text field's place and size.
- "GetCoinsLayout.ccbi", "CheckinLayer.ccbi": "nodes" is a node the size of the panel whose
  children are the buttons (0 closes); task buttons 4 and 5 start hidden.

## Keys the layouts add

Button titles and captions the Parts leave to the layouts: "btn_start", "btn_map",
"btn_next", "btn_retry", "btn_give_up", "btn_back", "btn_help", "btn_code",
"btn_heart_full", "btn_heart_one", "btn_get_coins", "btn_cancel", "btn_confirm", "btn_ok",
"btn_go_challenge", "task_checkin", "task_share", "task_rate", "task_invite", "task_more",
"game_label_step", "game_label_target"; and "game_coins" ("Coins: %d"), ready for the game
screen's coin label.

## Layouts
"""


def tagged_children(node):
    """Tags of the direct children of a node (looking through untagged plain containers), with
    the tags below a tagged plain container in brackets."""
    tags = []
    for child in node.get("children", []):
        tag = child.get("properties", {}).get("tag")
        plain = child.get("class") == "Node" and not child.get("memberName")
        if tag is None:
            if plain:
                tags.extend(tagged_children(child))
            continue
        below = tagged_children(child) if plain else []
        tags.append("%d %s%s" % (tag, child["class"], " (%s)" % ", ".join(below) if below else ""))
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
        lines.append("| member | class | tagged children |")
        lines.append("|---|---|---|")
        found = []
        members(root, found)
        for m in found:
            lines.append("| \"%s\" | %s | %s |" % (m["memberName"], m["class"], "; ".join(tagged_children(m))))
        lines.append("")
    lines.append(WANTED)
    return "\n".join(lines)


WANTED = """## Wanted pictures

None: every picture the layouts name is in the art set of `docs/art.md`.
"""
