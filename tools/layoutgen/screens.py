"""The full-screen layouts: main menu, level map, challenge map and the game screen."""

from nodes import (CREAM, INK, INK_SOFT, NUMBER_FONT, TITLE_FONT, WHITE, bmlabel, box, button, document,
                   label, layer, menu_item, node, panel, sprite)

UI = "images/ui/"


def background(name):
    # 640 x 1136 art is 320 x 568 units; a little larger so the tallest phones stay covered.
    return sprite(UI + name, at=("center", 0, 0), anchor=(0.5, 0.5), scale=1.25, z=-10)


def icon(name, at, scale=None, z=None, tag=None, visible=None):
    return sprite(UI + name, at=at, anchor=(0.5, 0.5), scale=scale, z=z, tag=tag, visible=visible)


def round_button(tag, colour, icon_name, at, size=44, title="", visible=None, icon_scale=0.75):
    children = [icon(icon_name, ("center", 0, 1), scale=icon_scale)] if icon_name else []
    return button(tag, title, UI + "btn_round_%s.png" % colour, (size, size), at, font_size=18,
                  visible=visible, children=children)


def pill(tag, colour, title, size, at, font_size=15, visible=None, children=()):
    return button(tag, title, UI + "btn_%s.png" % colour, size, at, font_size=font_size, visible=visible,
                  pressed=UI + "btn_%s_down.png" % colour,
                  children=children)


# --- main menu -------------------------------------------------------------------------------

def main_scene():
    items = [
        menu_item(0, UI + "btn_green.png", ("percent", 50, 36), scale=1.9),
        menu_item(1, UI + "btn_blue.png", ("percent", 27, 22), scale=1.7),
        menu_item(3, UI + "btn_purple.png", ("percent", 73, 22), scale=1.7),
        menu_item(2, UI + "btn_round_orange.png", ("bottomRight", 32, 34),
                  children=[icon("icon_settings.png", ("center", 0, 1), scale=0.75)]),
    ]
    root = node("Layer", {}, [
        background("bg_menu.png"),
        sprite("logo.png", at=("percent", 50, 72), anchor=(0.5, 0.5), member="logo"),
        # Nothing here sits above z-order 0: the settings popup opens over the menu at the
        # default z-order, and the captions stay above their buttons by coming later.
        node("Menu", {}, items, member="menu"),
        label("START", 24, ("percent", 50, 36.5), colour=WHITE, member="lbStart"),
        label("feedback", 14, ("percent", 27, 22.3), colour=WHITE, member="lbFeedback"),
        label("more", 14, ("percent", 73, 22.3), colour=WHITE, member="lbMore"),
    ], custom="MainScene")
    return document(root)


# --- top bar shared by the two maps ------------------------------------------------------------

def lives_box(tag=None, with_plus=True):
    """Hearts (member "layerHearts"), the time to the next life and, when asked, the add-lives
    button (tag 10) in a bar at the top left."""
    hearts = [sprite("images/heart_full.png", at=("bottomLeft", 13 + i * 18, 17), anchor=(0.5, 0.5),
                     tag=i, scale=0.7) for i in range(5)]
    children = [
        panel(UI + "panel_dark.png", (160, 34), ("bottomLeft", 0, 0), (16, 16, 16, 16), anchor=(0, 0)),
        layer(size=(96, 34), at=("bottomLeft", 0, 0), anchor=(0, 0), children=hearts, member="layerHearts"),
        label("", 11, ("bottomLeft", 118, 17), colour=CREAM, member="lbLeftTime"),
    ]
    if with_plus:
        children.append(lives_plus(("bottomLeft", 160, 17)))
    return box((160, 34), ("topLeft", 6, 6), anchor=(0, 1), tag=tag, children=children)


def lives_plus(at):
    return round_button(10, "green", "icon_plus.png", at, size=26, icon_scale=0.5)


def coin_shop(at, anchor=(0, 0)):
    return button(0, "", UI + "panel_dark.png", (100, 34), at, anchor=anchor)


def coin_plus(at):
    return round_button(3, "orange", "icon_plus.png", at, size=26, icon_scale=0.5)


def stars_badge(count):
    return box((90, 24), ("topLeft", 160, 56), anchor=(0.5, 0.5), children=[
        panel(UI + "panel_dark.png", (90, 24), ("bottomLeft", 0, 0), (11, 11, 11, 11), anchor=(0, 0)),
        icon("icon_star.png", ("bottomLeft", 20, 12), scale=0.5),
        count,
    ])


def version_label():
    return label("", 9, ("bottomLeft", 160, 3), anchor=(0.5, 0), colour=CREAM, member="lbVersion")


# --- level map ---------------------------------------------------------------------------------

def level_layer():
    # The map hands touches to these buttons itself, found by tag: layerButtons child 2, child 1's
    # children 0 and 3, child 0's child 10, and children 11 and 21.
    coins = box((100, 34), ("topRight", 22, 6), anchor=(1, 1), tag=1, children=[
        coin_shop(("bottomLeft", 0, 0)),
        label("0", 14, ("bottomLeft", 58, 17), colour=CREAM, member="lbCoins"),
        coin_plus(("bottomLeft", 100, 17)),
    ])
    buttons = [
        lives_box(tag=0),
        coins,
        round_button(2, "blue", "icon_settings.png", ("bottomRight", 30, 32)),
        round_button(11, "purple", "icon_community.png", ("bottomLeft", 30, 32)),
        pill(21, "purple", "", (140, 42), ("bottomLeft", 160, 40)),
        icon("icon_trophy.png", ("bottomLeft", 108, 42), scale=0.55, tag=31, z=2),
        icon("icon_new.png", ("bottomLeft", 222, 56), scale=0.5, tag=32, z=2),
    ]
    root = node("Layer", {}, [
        background("bg_map.png"),
        layer(member="levels"),
        # Nothing above z-order 0: the level detail popup opens over the map at the default z-order.
        layer(member="layerButtons", children=buttons),
        stars_badge(label("0", 13, ("bottomLeft", 56, 12), colour=CREAM, member="lbStars")),
        label("level_btn_up", 16, ("bottomLeft", 170, 41), colour=WHITE, member="lbUp"),
        sprite(UI + "icon_new.png", at=("bottomLeft", 232, 58), anchor=(0.5, 0.5), scale=0.5,
               member="iconNew", visible=False),
        version_label(),
    ], custom="LevelLayer")
    return document(root)


# --- challenge map -------------------------------------------------------------------------------

def up_level_layer():
    # The top-bar buttons are direct children of layerButtons.
    buttons = [
        lives_plus(("topLeft", 166, 23)),
        coin_shop(("topRight", 22, 6), anchor=(1, 1)),
        coin_plus(("topRight", 22, 23)),
        round_button(2, "blue", "icon_settings.png", ("bottomRight", 30, 32)),
        round_button(11, "purple", "icon_community.png", ("bottomLeft", 30, 32)),
        round_button(4, "orange", "icon_gift.png", ("bottomLeft", 82, 32)),
    ]
    title = box((280, 60), ("percent", 50, 66), tag=1, children=[
        sprite(UI + "popup_title.png", at=("center", 0, 0), anchor=(0.5, 0.5), scale=1.2),
        bmlabel("up_level_title", ("center", 0, 8), tag=1, scale=1.1),
    ])
    levels = layer(member="levels", children=[
        title,
        icon("icon_trophy.png", ("percent", 50, 48), scale=2.2),
        pill(21, "green", "up_level_start", (170, 50), ("percent", 50, 31), font_size=20),
        pill(22, "orange", "up_level_share", (130, 40), ("percent", 50, 19), font_size=15),
    ])
    root = node("Layer", {}, [
        background("bg_map.png"),
        lives_box(with_plus=False),
        levels,
        layer(member="layerButtons", children=buttons),
        bmlabel("0", ("topRight", 60, 23), fnt=NUMBER_FONT, member="lbCoins", scale=0.8),
        stars_badge(bmlabel("0", ("bottomLeft", 56, 12), fnt=NUMBER_FONT, member="lbStars", scale=0.75)),
        sprite(UI + "icon_new.png", at=("bottomLeft", 100, 52), anchor=(0.5, 0.5), scale=0.5,
               member="iconNew", visible=False),
        version_label(),
    ], custom="UpLevelLayer")
    return document(root)


# --- game screen ---------------------------------------------------------------------------------

HUD_H = 52


def goal_panels():
    """The four goal panels share the right part of the top bar; the game shows one of them."""
    at = ("bottomLeft", 262, 19)  # above the bar's rim
    size = (104, 30)
    score = layer(size=size, at=at, member="layerTargetScore", children=[
        bmlabel("0", ("center", 0, 0), fnt=NUMBER_FONT, scale=0.85, tag=0)])
    ice = layer(size=size, at=at, member="layerTargetIce", visible=False, children=[
        sprite("share/yd1/16.png", at=("center", -28, 0), anchor=(0.5, 0.5), scale=0.36),
        label("0/0", 14, ("center", 10, 0), tag=0)])
    fruit = layer(size=size, at=at, member="layerTargetFruit", visible=False, children=[
        sprite(frame="xr.png", sheet="share/candy.plist", at=("center", -42, 0), anchor=(0.5, 0.5),
               scale=0.4, tag=0),
        label("0/0", 12, ("center", -18, 0), tag=1),
        sprite(frame="cm.png", sheet="share/candy.plist", at=("center", 10, 0), anchor=(0.5, 0.5),
               scale=0.4, tag=2),
        label("0/0", 12, ("center", 34, 0), tag=3)])
    # Three icons with their counts beside them, all on the bar's cream face: clear of the score box
    # on the left, of the rounded corner on the right and of the rim below.
    slots = []
    # The game sets the icons' scale again as it fills them (GameScene::kCollectIconScale).
    for k in range(3):
        x = -34 + 33 * k
        slots.append(sprite("share/target/candy%d.png" % (k + 1), at=("center", x - 7, 1), anchor=(0.5, 0.5),
                            scale=0.42, tag=2 * k))
        slots.append(label("0", 11, ("center", x + 8, 1), tag=2 * k + 1))
    ration = layer(size=size, at=at, member="layerTargetRation", visible=False, children=slots)
    return [score, ice, fruit, ration]


def hud():
    stars = layer(size=(60, 16), at=("bottomLeft", 158, 11), member="layerStars", children=[
        sprite("images/xxx1.png", at=("bottomLeft", 10 + 20 * i, 8), anchor=(0.5, 0.5), scale=0.6, tag=i)
        for i in range(3)])
    return panel(UI + "hud_bar.png", (316, HUD_H), ("topLeft", 2, 2), (40, 20, 40, 20), anchor=(0, 1), z=10,
                 member="layerTop", children=[
                     label("game_label_step", 10, ("bottomLeft", 44, 39), colour=INK_SOFT, member="lbLabelStep"),
                     bmlabel("0", ("bottomLeft", 44, 19), fnt=NUMBER_FONT, member="lbLeftStep", scale=1.3),
                     panel(UI + "popup_inner.png", (100, 42), ("bottomLeft", 158, 26), (14, 14, 14, 14)),
                     bmlabel("0", ("bottomLeft", 158, 34), fnt=NUMBER_FONT, member="lbScore", scale=0.95),
                     stars,
                     label("game_label_target", 10, ("bottomLeft", 262, 39), colour=INK_SOFT,
                           member="lbLabelScoreTarget"),
                     *goal_panels(),
                 ])


def booster_bar():
    """Pause (0), the three boosters (1 hammer, 2 fruit, 3 shuffle) with their prices (11, 12, 13)
    on a shelf (14), and the coins button (4) over the coin count."""
    def booster(tag, icon_name, x, price_tag, price):
        return [
            round_button(tag, "green", icon_name, ("bottomLeft", x, 58), size=48, icon_scale=0.8),
            price_label(str(price), x, price_tag),
        ]

    def price_label(text, x, tag):
        # The coin sign rides on the price label so both hide together on the first levels.
        price = label(text, 13, ("bottomLeft", x + 6, 23), colour=WHITE, tag=tag, z=1)
        price["children"] = [icon("icon_coin.png", ("bottomLeft", -9, 8), scale=0.32)]
        return price

    return layer(size=(320, 100), at=("bottomLeft", 0, 0), anchor=(0, 0), member="layerBottom", z=10, children=[
        panel(UI + "panel_dark.png", (188, 84), ("bottomLeft", 160, 48), (16, 16, 16, 16), tag=14),
        round_button(0, "blue", "icon_settings.png", ("bottomLeft", 32, 54), size=46),
        *booster(1, "icon_hammer.png", 100, 11, 10),
        *booster(2, "icon_fruit.png", 160, 12, 15),
        *booster(3, "icon_shuffle.png", 220, 13, 5),
        round_button(4, "orange", "icon_coin.png", ("bottomLeft", 288, 60), size=42, icon_scale=0.7),
        label("0", 10, ("bottomLeft", 288, 28), colour=WHITE, member="lbCoins"),
    ])


def game_scene():
    root = node("Layer", {}, [
        background("bg_game.png"),
        box((315, 315), ("center", 0, 25), member="gameLayer", z=-2),
        box((315, 315), ("center", 0, 25), member="bottomLayer", z=-1),
        hud(),
        booster_bar(),
    ], custom="GameScene")
    return document(root)


SCREENS = {
    "MainScene.ccbi": main_scene,
    "LevelLayer.ccbi": level_layer,
    "UpLevelLayer.ccbi": up_level_layer,
    "GameScene.ccbi": game_scene,
}
