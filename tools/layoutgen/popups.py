"""The popup layouts: a dimmed screen, a framed panel in the middle, a title ribbon and the
buttons in a container the popup collects them from."""

from nodes import (INK, INK_SOFT, WHITE, box, button, bmlabel, document, label, layer, node, panel, sprite)

UI = "images/ui/"
PANEL_W = 288


def dim():
    return node("LayerColor", {"color": [20, 8, 30], "opacity": 150})


def frame(width, height, children, at=("center", 0, 0), member=None):
    return panel(UI + "popup_bg.png", (width, height), at, (25, 25, 25, 25), children=children, member=member)


def ribbon(width, height, title_text, member="lbTitle"):
    """The title ribbon across the top edge of a panel, holding a bitmap-font title."""
    return sprite(UI + "popup_title.png", at=("topLeft", width / 2, 4), anchor=(0.5, 0.5), z=2,
                  children=[bmlabel(title_text, ("center", 0, 8), member=member, scale=0.92)])


def close_button(width, tag=0):
    return button(tag, "", UI + "btn_round_red.png", (36, 36), ("topRight", 16, 16), z=3,
                  children=[sprite(UI + "icon_close.png", at=("center", 0, 1), anchor=(0.5, 0.5), scale=0.6)])


def pill(tag, colour, title, size, at, font_size=16, visible=None, children=(), selector="onButtonClicked",
         member=None):
    return button(tag, title, UI + "btn_%s.png" % colour, size, at, font_size=font_size, visible=visible,
                  pressed=UI + "btn_%s_down.png" % colour,
                  children=children, selector=selector, member=member)


def inner(size, at, children=()):
    return panel(UI + "popup_inner.png", size, at, (14, 14, 14, 14), children=children)


def popup(custom, height, body, width=PANEL_W):
    root = node("Layer", {}, [dim(), frame(width, height, body)], custom=custom)
    return document(root)


def stars_row(member="starLayer", y=0):
    """Three big stars, the middle one raised, tagged 0, 1, 2 from the left."""
    spots = [(-66, 0, 0.8), (0, 10, 1.0), (66, 0, 0.8)]
    stars = [sprite("images/dxx1.png", at=("center", x, dy), anchor=(0.5, 0.5), scale=s, tag=i)
             for i, (x, dy, s) in enumerate(spots)]
    return layer(size=(220, 80), at=("topLeft", PANEL_W / 2, y), member=member, children=stars)


def icon(name, at, scale=None, tag=None, visible=None):
    return sprite(UI + name, at=at, anchor=(0.5, 0.5), scale=scale, tag=tag, visible=visible)


# --- level detail (normal and challenge) ----------------------------------------------------------

def level_detail(custom, with_level_line):
    h = 360 if with_level_line else 330
    body = [
        ribbon(PANEL_W, h, "level_number"),
        stars_row(y=92),
        inner((244, 96), ("bottomLeft", PANEL_W / 2, 140), children=[
            label("target_score_complete", 14, ("center", 0, 14), member="lbTargetType", dims=(224, 56)),
            label("target_socre", 15, ("center", 0, -30), colour=INK_SOFT, member="lbScoreTarget"),
        ]),
    ]
    if with_level_line:
        body.append(bmlabel("up_win_level", ("topLeft", PANEL_W / 2, 144), member="lbLevel", scale=0.8))
    body.append(layer(member="layerButtons", children=[
        close_button(PANEL_W),
        pill(1, "green", "btn_start", (170, 50), ("bottomLeft", PANEL_W / 2, 50), font_size=20),
    ]))
    return popup(custom, h, body)


# --- won (normal and challenge) ----------------------------------------------------------------

def game_win(custom, with_level_line):
    h = 370 if with_level_line else 340
    body = [
        ribbon(PANEL_W, h, "game_win_level"),
        stars_row(y=92),
        inner((244, 84), ("bottomLeft", PANEL_W / 2, 150), children=[
            label("game_score", 16, ("center", 0, 16), member="lbScore"),
            icon("icon_coin.png", ("center", -70, -18), scale=0.45),
            label("game_get_coins", 15, ("center", 6, -18), colour=INK_SOFT, member="lbCoins"),
        ]),
    ]
    if with_level_line:
        body.append(bmlabel("up_win_level", ("topLeft", PANEL_W / 2, 144), member="lbLevel", scale=0.8))
    if with_level_line:
        # A won challenge offers no replay: button 2 stays, hidden, for the popup to title.
        buttons = [
            pill(0, "blue", "btn_map", (110, 46), ("bottomLeft", 80, 54)),
            pill(2, "orange", "game_win_play_again", (84, 46), ("bottomLeft", 144, 54), font_size=15,
                 visible=False),
            pill(1, "green", "btn_next", (110, 46), ("bottomLeft", 208, 54)),
        ]
    else:
        buttons = [
            pill(0, "blue", "btn_map", (80, 46), ("bottomLeft", 52, 54)),
            pill(2, "orange", "game_win_play_again", (84, 46), ("bottomLeft", 144, 54), font_size=15),
            pill(1, "green", "btn_next", (80, 46), ("bottomLeft", 236, 54)),
        ]
    body.append(layer(member="layerButtons", children=buttons))
    return popup(custom, h, body)


# --- failed (normal and challenge) ---------------------------------------------------------------

def game_fail(custom, with_level_line):
    h = 280
    body = [
        ribbon(PANEL_W, h, "game_fail_level"),
        sprite("images/heart_empty.png", at=("center", 0, 26), anchor=(0.5, 0.5), scale=1.8),
    ]
    if with_level_line:
        body.append(bmlabel("up_fail_level", ("center", 0, -26), member="lbLevel", scale=0.8))
        buttons = [
            close_button(PANEL_W),
            pill(1, "purple", "btn_go_challenge", (150, 48), ("bottomLeft", PANEL_W / 2, 50)),
        ]
    else:
        buttons = [
            pill(0, "blue", "btn_map", (110, 48), ("bottomLeft", 80, 50)),
            pill(1, "green", "btn_retry", (110, 48), ("bottomLeft", 208, 50)),
        ]
    body.append(layer(member="layerButtons", children=buttons))
    return popup(custom, h, body)


# --- quit / continue ---------------------------------------------------------------------------

def check(tag, at):
    return sprite("images/icon_uncheck.png", at=at, anchor=(0.5, 0.5), scale=0.6, tag=tag)


def game_back():
    h = 360
    ice = layer(size=(220, 40), at=("center", 0, 0), member="layerTargetIce", visible=False, children=[
        sprite("share/yd1/16.png", at=("bottomLeft", 50, 20), anchor=(0.5, 0.5), scale=0.3),
        label("0/0", 16, ("bottomLeft", 110, 20), tag=0),
        check(10, ("bottomLeft", 170, 20)),
    ])
    fruit = layer(size=(220, 40), at=("center", 0, 0), member="layerTargetFruit", visible=False, children=[
        sprite(frame="xr.png", sheet="share/candy.plist", at=("bottomLeft", 14, 20), anchor=(0.5, 0.5), scale=0.45),
        label("0/0", 14, ("bottomLeft", 52, 20), tag=0),
        check(10, ("bottomLeft", 86, 20)),
        sprite(frame="cm.png", sheet="share/candy.plist", at=("bottomLeft", 124, 20), anchor=(0.5, 0.5),
               scale=0.45),
        label("0/0", 14, ("bottomLeft", 162, 20), tag=1),
        check(11, ("bottomLeft", 198, 20)),
    ])
    rows = []
    for i in range(3):
        x = 38 + 72 * i
        rows.append(sprite("share/target/candy%d.png" % (i + 1), at=("bottomLeft", x - 8, 22), anchor=(0.5, 0.5),
                           scale=0.5, tag=2 * i))
        rows.append(label("0", 13, ("bottomLeft", x + 20, 28), tag=2 * i + 1))
        rows.append(check(i + 10, ("bottomLeft", x + 20, 10)))
    ration = layer(size=(220, 44), at=("center", 0, 0), member="layerTargetRation", visible=False, children=rows)
    body = [
        ribbon(PANEL_W, h, "game_sure_quit"),
        inner((244, 110), ("bottomLeft", PANEL_W / 2, 226), children=[
            label("game_target_score", 16, ("center", 0, 30), member="lbTargetScore"),
            box((220, 50), ("center", 0, -14), children=[ice, fruit, ration]),
        ]),
        sprite(UI + "btn_round_orange.png", at=("bottomLeft", 238, 132), anchor=(0.5, 0.5), scale=0.62,
               member="iconAddFive", z=2,
               children=[sprite(UI + "icon_moves.png", at=("center", 0, 2), anchor=(0.5, 0.5), scale=1.05)]),
        layer(member="layerButtons", children=[
            close_button(PANEL_W),
            pill(1, "green", "game_continue", (190, 50), ("bottomLeft", PANEL_W / 2, 110), font_size=17),
            pill(2, "red", "btn_give_up", (130, 42), ("bottomLeft", PANEL_W / 2, 50)),
        ]),
    ]
    return popup("GameBack", h, body)


# --- settings ------------------------------------------------------------------------------------

def game_setting():
    h = 340
    rows, toggles = [], []
    names = [("lbMusic", "lbMusicOnOff", 3, "icon_music.png"),
             ("lbSound", "lbSoundOnOff", 4, "icon_sound.png"),
             ("lbNotify", "lbNotifyOnOff", 5, "icon_heart.png")]
    for i, (name, marker, tag, icon_name) in enumerate(names):
        y = 252 - 58 * i
        rows.append(icon(icon_name, ("bottomLeft", 42, y), scale=0.55))
        rows.append(label(name, 16, ("bottomLeft", 66, y + 5), anchor=(0, 0.5), member=name))
        rows.append(label("game_check_on", 10, ("bottomLeft", 66, y - 12), anchor=(0, 0.5), colour=[60, 150, 60],
                          member=marker))
        toggles.append(button(tag, "", "images/toggle_off.png", (62, 30), ("bottomLeft", 226, y)))
    body = [
        ribbon(PANEL_W, h, "game_setting"),
        inner((256, 174), ("bottomLeft", PANEL_W / 2, 194)),
        *rows,
        layer(member="layerButtons", children=[
            close_button(PANEL_W),
            *toggles,
            pill(2, "orange", "btn_help", (110, 46), ("bottomLeft", 80, 58)),
            pill(1, "blue", "btn_back", (110, 46), ("bottomLeft", 208, 58)),
            pill(6, "purple", "btn_code", (110, 46), ("bottomLeft", 208, 58), font_size=14, visible=False),
        ]),
    ]
    return popup("GameSetting", h, body)


# --- lives and help ------------------------------------------------------------------------------

def add_heart():
    h = 330
    # Children 0..4 of "layerHearts": the game fills as many as the player has lives.
    hearts = [sprite("images/heart_full.png", at=("bottomLeft", 64 + 40 * i, 222), anchor=(0.5, 0.5), scale=1.1,
                     tag=i) for i in range(5)]
    body = [
        ribbon(PANEL_W, h, "get_heart"),
        layer(size=(PANEL_W, h), at=("bottomLeft", 0, 0), anchor=(0, 0), children=hearts, member="layerHearts"),
        label("heart_info", 14, ("bottomLeft", PANEL_W / 2, 172), member="lbInfo", dims=(240, 44)),
        layer(member="layerButtons", children=[
            close_button(PANEL_W),
            pill(1, "green", "btn_heart_full", (200, 46), ("bottomLeft", PANEL_W / 2, 112)),
            pill(2, "orange", "btn_heart_one", (200, 46), ("bottomLeft", PANEL_W / 2, 56)),
        ]),
    ]
    return popup("AddHeartLayer", h, body)


def help_layer():
    # The popup puts the page picture (240 x 150) at the middle of the screen, over the well.
    h = 400
    body = [
        icon("icon_help.png", ("topLeft", 150, 52), scale=1.1),
        inner((270, 166), ("center", 0, 0)),
        label("help_1", 14, ("center", 0, -108), member="helpText", dims=(256, 52)),
        layer(member="layerButtons", children=[
            close_button(300),
            pill(1, "green", "next_page", (150, 46), ("bottomLeft", 150, 38)),
        ]),
    ]
    return popup("HelpLayer", h, body, width=300)


# --- coins ---------------------------------------------------------------------------------------

def get_coins():
    h = 380
    buttons = [close_button(PANEL_W)]
    for k in range(1, 6):
        y = 290 - 44 * (k - 1)
        buttons.append(pill(k, "orange", "buy_coins_%d_android" % k, (200, 38), ("bottomLeft", PANEL_W / 2, y),
                            font_size=15))
    body = [
        ribbon(PANEL_W, h, "get_coins"),
        label("buy_info", 12, ("bottomLeft", PANEL_W / 2, 76), member="lbInfo", dims=(240, 30)),
        label("buy_feedback", 11, ("bottomLeft", PANEL_W / 2, 40), colour=INK_SOFT, member="lbBottom",
              dims=(240, 34)),
        box((PANEL_W, h), ("bottomLeft", 0, 0), anchor=(0, 0), member="nodes", children=buttons),
    ]
    return popup("GetCoinsLayout", h, body)


def no_coins():
    h = 250
    body = [
        icon("icon_coin.png", ("topLeft", PANEL_W / 2, 58), scale=1.3),
        label("no_coins", 16, ("center", 0, 10), member="lbContent", dims=(240, 50)),
        pill(0, "blue", "btn_cancel", (110, 46), ("bottomLeft", 80, 52), selector="onCancelClicked",
             member="btnCancel"),
        pill(1, "green", "btn_get_coins", (110, 46), ("bottomLeft", 208, 52), selector="onConfirmClicked",
             member="btnConfirm"),
    ]
    return popup("NoCoinsLayout", h, body)


def checkin():
    h = 380
    tasks = [(1, "green", "task_checkin", None), (2, "orange", "task_share", None), (3, "blue", "task_rate", None),
             (4, "purple", "task_invite", False), (5, "purple", "task_more", False)]
    buttons = [close_button(PANEL_W)]
    for i, (tag, colour, key, visible) in enumerate(tasks):
        y = 262 - 54 * min(i, 3)
        buttons.append(pill(tag, colour, key, (210, 44), ("bottomLeft", PANEL_W / 2, y), visible=visible))
    body = [
        ribbon(PANEL_W, h, "task_everyday"),
        sprite(UI + "icon_gift.png", at=("topLeft", PANEL_W / 2, 64), anchor=(0.5, 0.5), scale=0.9),
        box((PANEL_W, h), ("bottomLeft", 0, 0), anchor=(0, 0), member="nodes", children=buttons),
        label("task_info", 12, ("bottomLeft", PANEL_W / 2, 60), colour=INK_SOFT, member="lbInfo", dims=(240, 40)),
    ]
    return popup("CheckinLayer", h, body)


def edit_box_dialog():
    h = 260
    content = [
        frame(PANEL_W, h, [], at=("bottomLeft", PANEL_W / 2, h / 2)),
        icon("icon_gift.png", ("topLeft", PANEL_W / 2, 46), scale=1.1),
        box((200, 34), ("bottomLeft", PANEL_W / 2, 150), tag=2),
        label("", 13, ("bottomLeft", PANEL_W / 2, 112), colour=INK_SOFT, tag=3, dims=(240, 24)),
        close_button(PANEL_W),
        pill(1, "green", "btn_confirm", (150, 48), ("bottomLeft", PANEL_W / 2, 54)),
    ]
    root = node("Layer", {}, [
        dim(),
        layer(size=(PANEL_W, h), at=("center", 0, 0), member="rootSprite", children=content),
    ], custom="EditBoxDialog")
    return document(root)


# --- challenge messages --------------------------------------------------------------------------

def message(custom, buttons):
    h = 250
    body = [
        icon("icon_lock.png" if custom == "UpModeLockLayer" else "icon_trophy.png", ("topLeft", PANEL_W / 2, 56),
             scale=1.2),
        label("level_up_limit", 15, ("center", 0, 6), member="lbContent", dims=(240, 70)),
        layer(member="layerButtons", children=buttons),
    ]
    return popup(custom, h, body)


POPUPS = {
    "LevelDetailLayer.ccbi": lambda: level_detail("LevelDetailLayer", False),
    "LevelDetailUpLayer.ccbi": lambda: level_detail("LevelDetailUpLayer", True),
    "GameWinLayer.ccbi": lambda: game_win("GameWinLayer", False),
    "GameWinUpLayer.ccbi": lambda: game_win("GameWinUpLayer", True),
    "GameFailLayer.ccbi": lambda: game_fail("GameFailLayer", False),
    "GameFailUpLayer.ccbi": lambda: game_fail("GameFailUpLayer", True),
    "GameBack.ccbi": game_back,
    "GameSetting.ccbi": game_setting,
    "AddHeartLayer.ccbi": add_heart,
    "HelpLayer.ccbi": help_layer,
    "GetCoinsLayout.ccbi": get_coins,
    "NoCoinsLayout.ccbi": no_coins,
    "CheckinLayer.ccbi": checkin,
    "EditBoxDialog.ccbi": edit_box_dialog,
    "UpModeLockLayer.ccbi": lambda: message("UpModeLockLayer", [
        pill(0, "green", "btn_ok", (140, 46), ("bottomLeft", PANEL_W / 2, 48))]),
    "NoMoreLevelLayer.ccbi": lambda: message("NoMoreLevelLayer", [
        close_button(PANEL_W),
        pill(1, "purple", "btn_go_challenge", (150, 46), ("bottomLeft", PANEL_W / 2, 48))]),
}
