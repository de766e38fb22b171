"""The toolbar and its menus, drawn for the app artwork library.

Screen points the whole-run tests use (toolbar coordinates; the toolbar rests at y -85 closed,
0 open and 218 with a menu):
- `Toolbar`: a 1024 x 85 bar at y 0..85; the handle `btn_toolbar` is a 120 x 40 tab at
  x 452..572, y 85..125 with the looks `btn_open_sprite` and `btn_close_sprite`.
- each category button: a 150 x 70 face at x 0..150, y 8..78 with `btn_normal`, `btn_selected`,
  `btn_down` and the label `btn_txt`.
- each thumbnail menu: a 1024 x 220 panel at y -220..0.
- `MenuList` at the menu's origin: `scrollbar_content` at (60, -40) masked to x 60..964, the
  track `slider_boundary` at x 60..964, y -14..-4, a 120 px slider, 40 px arrows at x 8 and 976.
- `MenuObject`: a 160 x 156 card from (0, 0): the picture over its top 120 px, cut to the hidden
  `picture_shape`, `object_txt` below.
"""
from kit import (INK, WHITE, CREAM, GRASS, PINK, ORANGE, SKY, PURPLE, YELLOW, RED, LEAF, WATER,
                 rect, path, circle, group)

BAR_H = 85
TAB = (452, 85, 120, 40)
FACE = (0, 8, 150, 70)
PANEL_TOP = -220
BAR_FILL = "#f6e3b4"
BAR_EDGE = "#e2c98e"

# Each category button's colour: face, pressed face, and the ring of the selected look.
BUTTONS = {
    "btnGame": ("#a6dc86", "#86c466", "#5e9e45"),
    "btnCreate": ("#f6b8c8", "#e998ad", "#c7667f"),
    "btnPages": ("#f9c06e", "#ec9f3e", "#c47a22"),
    "btnAbout": ("#a9d8f0", "#84c2e2", "#4f97bd"),
    "btnWatch": ("#c8b4e8", "#ad95d8", "#7f62b3"),
    "btnAccount": ("#d8d2c4", "#bfb7a6", "#8c8472"),
}

# Each menu's panel tint and the colours of the bunting along its top.
MENUS = {
    "GameMenu": ("#e6f5da", [GRASS, YELLOW, LEAF, ORANGE]),
    "CreateMenu": ("#fbe6ec", [PINK, PURPLE, YELLOW, RED]),
    "PageMenu": ("#fdf1d2", [ORANGE, YELLOW, RED, SKY]),
    "WatchMenu": ("#e2f1f8", [SKY, WATER, PURPLE, YELLOW]),
}


def _bar():
    # Soft planks under a rounded lower edge, all inside 1024 x 85.
    body = [rect(0, 0, 1024, BAR_H, BAR_FILL, None),
            path("M 0 78 L 1024 78 L 1024 85 L 0 85 Z", BAR_EDGE, None)]
    for x in range(0, 1024, 128):
        body.append(path("M %d 6 L %d 72" % (x + 64, x + 64), None, "#ecd39c", 3))
    body.append(path("M 0 83 L 1024 83", None, INK, 4))
    return body


def _tab():
    x, y, w, h = TAB
    d = ("M %g %g L %g %g L %g %g Q %g %g %g %g L %g %g Q %g %g %g %g Z"
         % (x, y, x + w, y, x + w, y + h - 16, x + w, y + h - 2, x + w - 16, y + h - 2,
            x + 16, y + h - 2, x, y + h - 2, x, y + h - 16))
    return [path(d, BAR_FILL, None), path(d.replace(" Z", ""), None, INK, 4), path("M %g %g L %g %g" % (x + 2, y, x + w - 2, y), None, BAR_FILL, 6)]


def _chevron(cx, cy, up):
    s = -1 if up else 1
    return [circle(cx, cy, 15, WHITE, INK, 3),
            path("M %g %g L %g %g L %g %g" % (cx - 7, cy - 3 * s, cx, cy + 4 * s, cx + 7, cy - 3 * s), None, INK, 4)]


def _face(fill, ring=None, shift=0, shadow=True):
    x, y, w, h = FACE
    body = []
    if shadow:
        body.append(rect(x + 4, y + 6, w - 6, h - 8, "#00000026", None, r=26))
    body.append(rect(x + 2, y + 2 + shift, w - 6, h - 8, fill, INK, 4, r=24))
    if ring:
        body.append(rect(x + 8, y + 8 + shift, w - 18, h - 20, None, ring, 4, r=18))
        body.append(circle(x + 20, y + 18, 4, WHITE, None))
    return body


def _button(b, name, colours):
    fill, pressed, ring = colours
    b.part(name + "Normal", FACE, _face(fill))
    b.part(name + "Selected", FACE, _face("#fff6d6", ring=ring))
    b.part(name + "Down", FACE, _face(pressed, shift=2, shadow=False))
    s = b.symbol(name)
    s.layer("normal").place(1, name + "Normal", name="btn_normal")
    s.layer("selected").place(1, name + "Selected", name="btn_selected", visible=False)
    s.layer("down").place(1, name + "Down", name="btn_down", visible=False)
    s.layer("label").key(1, leaf={"text": "", "face": "Andika", "size": 20, "color": "#3a2a1e", "align": "center",
                                  "width": 136, "height": 30, "bold": True}, name="btn_txt", x=5, y=27)


def _bunting(colours):
    out = [path("M 0 %d Q 512 %d 1024 %d" % (PANEL_TOP + 8, PANEL_TOP + 22, PANEL_TOP + 8), None, "#b99a6a", 3)]
    for i in range(16):
        x = 20 + i * 64
        sag = 14 * (1 - ((x - 512) / 512.0) ** 2)
        top = PANEL_TOP + 8 + sag
        out.append(path("M %g %g L %g %g L %g %g Z" % (x - 14, top, x + 14, top, x, top + 24),
                        colours[i % len(colours)], INK, 2))
    return out


def _panel(tint, colours):
    body = [rect(0, PANEL_TOP, 1024, -PANEL_TOP, tint, None),
            path("M 0 -2 L 1024 -2", None, BAR_EDGE, 4)]
    return body + _bunting(colours)


def _menu_list(b):
    b.symbol("MenuContent").layer()
    b.shape_part("MenuMask", [{"rect": [60, -200, 904, 196], "fill": "#000000"}])
    b.part("SliderTrack", (0, 0, 904, 10), [rect(0, 0, 904, 10, "#e8d6ae", "#b99a6a", 2, r=5)])
    b.part("SliderKnob", (0, -4, 120, 18), [rect(1, -3, 118, 16, ORANGE, INK, 3, r=8)])
    b.part("ArrowStart", (0, 0, 40, 40), [circle(20, 20, 18, WHITE, INK, 3),
                                          path("M 24 10 L 13 20 L 24 30", None, INK, 4)])
    b.part("ArrowEnd", (0, 0, 40, 40), [circle(20, 20, 18, WHITE, INK, 3),
                                        path("M 16 10 L 27 20 L 16 30", None, INK, 4)])
    m = b.symbol("MenuList")
    m.layer("content_mask", mask=True).place(1, "MenuMask")
    m.layer("content", masked_by="content_mask").place(1, "MenuContent", name="scrollbar_content", x=60, y=-40)
    m.layer("track").place(1, "SliderTrack", name="slider_boundary", x=60, y=-14)
    m.layer("slider").place(1, "SliderKnob", name="scrollbar_slider", x=60, y=-14)
    m.layer("up").place(1, "ArrowStart", name="scrollbtn_up", x=8, y=-130)
    m.layer("down").place(1, "ArrowEnd", name="scrollbtn_down", x=976, y=-130)


def _menu_object(b):
    b.part("ThumbCard", (0, 0, 160, 156), [rect(3, 5, 155, 149, "#00000022", None, r=12),
                                           rect(2, 2, 154, 150, WHITE, None, r=12)])
    b.part("ThumbEdge", (0, 0, 160, 156), [rect(2, 2, 154, 150, None, INK, 3, r=12),
                                           path("M 2 120 L 156 120", None, INK, 2)])
    # The inside of the card's border, round at the corners: the picture is cut to it.
    b.part("ThumbPictureShape", (0, 0, 160, 156), [rect(2, 2, 154, 150, INK, None, r=12)])
    mo = b.symbol("MenuObject")
    mo.layer("card").place(1, "ThumbCard")
    mo.layer("picture_shape").place(1, "ThumbPictureShape", name="picture_shape", visible=False)
    # Inside the border and clear of the round corners; high enough that descenders stay above
    # the bottom edge (Andika's line is 1.6 times its size).
    mo.layer("caption").key(1, leaf={"text": "", "face": "Andika", "size": 20, "color": "#3a2a1e", "align": "center",
                                     "width": 144, "height": 36, "bold": True}, name="object_txt", x=8, y=114)
    # Drawn over the picture that the menu puts above the caption.
    mo.layer("edge").place(1, "ThumbEdge")


def build(b, exports):
    """Adds the toolbar, its buttons, its menus, the row and the thumbnail to the library."""
    b.part("ToolbarBar", (0, 0, 1024, BAR_H), _bar())
    b.part("ToolbarTab", TAB, _tab())
    b.part("TabOpen", (497, 90, 30, 30), _chevron(512, 105, True))
    b.part("TabClosed", (497, 90, 30, 30), _chevron(512, 105, False))
    h = b.symbol("ToolbarHandle")
    h.layer("tab").place(1, "ToolbarTab")
    h.layer("open").place(1, "TabOpen", name="btn_open_sprite")
    h.layer("closed").place(1, "TabClosed", name="btn_close_sprite")
    t = b.symbol("Toolbar")
    t.layer("bar").place(1, "ToolbarBar")
    t.layer("handle").place(1, "ToolbarHandle", name="btn_toolbar")
    exports.append("Toolbar")

    for name, colours in BUTTONS.items():
        _button(b, name, colours)
        exports.append(name)

    for name, (tint, colours) in MENUS.items():
        b.part(name + "Panel", (0, PANEL_TOP, 1024, -PANEL_TOP), _panel(tint, colours))
        s = b.symbol(name)
        s.layer("panel").place(1, name + "Panel")
        exports.append(name)
    b.part("AccountPanel", (0, PANEL_TOP, 1024, -PANEL_TOP), _panel("#efeae0", [CREAM, YELLOW]))
    b.symbol("AccountScreen").layer("panel").place(1, "AccountPanel")
    exports.append("AccountScreen")

    _menu_list(b)
    exports.append("MenuList")
    _menu_object(b)
    exports.append("MenuObject")
