"""The settings screen and the grown-ups gate, drawn for the app artwork library.

The screen is a 1024 x 600 panel at y -600..0 of its own coordinates; open, the toolbar rests at
y 598, so a part drawn at screen point (x, y) sits at (x, y - 598). Screen points the whole-run
tests use:
- right column: the switches, SWITCH_W x 44 round their middle at x 860, at y 120 (language),
  190 (narration), 260 (word marking) and 330 ("read to me"), each with its label to its left;
  a half is tapped at the middle -/+ SWITCH_W / 4. The reset button, 200 x 56, round (860, 400).
- left column: the title, the about texts and credits; the other-apps row at (60, 430).
- the gate over the whole panel: its window 480 x 300 round (512, 300), the answer field round
  (600, 300), accept round (612, 400), cancel round (412, 400).
"""
from kit import INK, WHITE, CREAM, ORANGE, YELLOW, GRASS, RED, SKY, rect, path, circle

OPEN_Y = 598
PANEL = (0, -600, 1024, 600)
# Wide enough for the longest label of a half in either language ("I ffwrdd" at 18 px bold).
SWITCH_W, SWITCH_H = 180, 44
MIDDLE = 860
ROWS = {"language": 120, "voiceover": 190, "highlight": 260, "autoread": 330}
RESET = (860, 400, 200, 56)
TEXT = "#3a2a1e"
PANEL_FILL = "#eaf4f8"


def _y(screen_y):
    return screen_y - OPEN_Y


def _field(layer, name, x, screen_y, w, h, size, **extra):
    leaf = {"text": "", "face": "Andika", "size": size, "color": TEXT, "width": w, "height": h}
    leaf.update(extra)
    layer.key(1, leaf=leaf, name=name, x=x, y=_y(screen_y))


def _switch(b, name, tint):
    """A two-frame switch round its middle: frame 1 lights the left half, frame 2 the right."""
    w, h = SWITCH_W, SWITCH_H
    box = (-w / 2 - 4, -h / 2 - 4, w + 8, h + 10)
    track = [rect(-w / 2 + 2, -h / 2 + 4, w, h, "#00000022", None, r=h / 2),
             rect(-w / 2, -h / 2, w, h, WHITE, INK, 3, r=h / 2)]
    b.part(name + "Left", box, track + [rect(-w / 2 + 4, -h / 2 + 4, w / 2 - 4, h - 8, tint, INK, 2, r=(h - 8) / 2)])
    b.part(name + "Right", box, track + [rect(4, -h / 2 + 4, w / 2 - 8, h - 8, tint, INK, 2, r=(h - 8) / 2)])
    s = b.symbol(name, frames=2, stops=[1, 2])
    s.layer("face").place(1, name + "Left").place(2, name + "Right")
    for side, x in (("btn_txt_left", -w / 2), ("btn_txt_right", 0)):
        s.layer(side).key(1, leaf={"text": "", "face": "Andika", "size": 18, "color": TEXT, "align": "center",
                                   "width": w / 2, "height": 32, "bold": True}, name=side, x=x, y=-16)


def _reset_button(b):
    x0, y0, w, h = -RESET[2] / 2, -RESET[3] / 2, RESET[2], RESET[3]
    box = (x0 - 4, y0 - 4, w + 10, h + 12)
    b.part("ResetUp", box, [rect(x0 + 4, y0 + 6, w - 4, h - 4, "#00000026", None, r=h / 2),
                            rect(x0, y0, w - 4, h - 4, ORANGE, INK, 4, r=h / 2)])
    b.part("ResetNothing", box, [rect(x0, y0, w - 4, h - 4, "#e4e0d8", "#9a948a", 4, r=h / 2)])
    s = b.symbol("ResetBtn", frames=2, stops=[1, 2])
    s.layer("face").place(1, "ResetUp").place(2, "ResetNothing")
    s.layer("label").key(1, leaf={"text": "", "face": "Andika", "size": 22, "color": TEXT, "align": "center",
                                  "width": w - 20, "height": 38, "bold": True}, name="btn_txt", x=x0 + 8, y=-21)


def _gate(b):
    b.shape_part("GateCover", [{"rect": list(PANEL), "fill": "#fbf1dce8"}])
    b.part("GateWindowFace", (-250, -160, 500, 322), [
        rect(-236, -140, 480, 300, "#00000026", None, r=28),
        rect(-240, -150, 480, 300, WHITE, INK, 4, r=28),
        rect(38, -31, 100, 62, CREAM, INK, 3, r=12)])
    b.part("GateAccept", (-40, -40, 80, 84), [circle(2, 4, 34, "#00000026", None), circle(0, 0, 34, GRASS, INK, 4),
                                             path("M -15 1 L -4 13 L 17 -12", None, WHITE, 8)])
    b.part("GateCancel", (-40, -40, 80, 84), [circle(2, 4, 34, "#00000026", None), circle(0, 0, 34, RED, INK, 4),
                                             path("M -12 -12 L 12 12 M 12 -12 L -12 12", None, WHITE, 8)])
    a = b.symbol("GateAcceptBtn")
    a.layer().place(1, "GateAccept")
    c = b.symbol("GateCancelBtn")
    c.layer().place(1, "GateCancel")

    w = b.symbol("GateWindow")
    w.layer("face").place(1, "GateWindowFace")
    centre = {"face": "Andika", "color": TEXT, "align": "center"}
    w.layer("title").key(1, leaf=dict(centre, text="", size=28, bold=True, width=440, height=48),
                         name="gate_title", x=-220, y=-138)
    w.layer("msg").key(1, leaf=dict(centre, text="", size=20, width=440, height=36), name="gate_msg", x=-220, y=-90)
    w.layer("equation").key(1, leaf={"text": "", "face": "Andika", "size": 36, "color": TEXT, "align": "right",
                                     "bold": True, "width": 260, "height": 62}, name="gate_equation", x=-230, y=-31)
    # Its middle at screen (600, 300): the window's own (88, 0).
    w.layer("answer").key(1, leaf={"text": "", "face": "Andika", "size": 34, "color": "#000000", "align": "center",
                                   "bold": True, "width": 90, "height": 58, "input": True, "digits": True,
                                   "max_chars": 3}, name="gate_answer", x=43, y=-29)
    w.layer("accept").place(1, "GateAcceptBtn", name="accept_btn", x=100, y=100)
    w.layer("cancel").place(1, "GateCancelBtn", name="cancel_btn", x=-100, y=100)

    g = b.symbol("ParentalGate")
    g.layer("cover").place(1, "GateCover")
    g.layer("window").place(1, "GateWindow", name="gate_window", x=512, y=_y(300))


def _sure_window(b):
    b.shape_part("SureBackdrop", [{"rect": list(PANEL), "fill": "#3a2a1e66"}])
    b.part("SureFace", (-250, -160, 500, 322), [rect(-240, -150, 480, 300, WHITE, INK, 4, r=28)])
    s = b.symbol("SureWindow")
    s.layer("bg").place(1, "SureBackdrop", name="warning_bg")
    s.layer("face").place(1, "SureFace", x=512, y=_y(300))
    centre = {"face": "Andika", "color": TEXT, "align": "center"}
    s.layer("title").key(1, leaf=dict(centre, text="", size=28, bold=True, width=440, height=48),
                         name="warning_title", x=292, y=_y(166))
    s.layer("text").key(1, leaf=dict(centre, text="", size=20, width=440, height=80, multiline=True),
                        name="warning_text", x=292, y=_y(222))
    s.layer("yes").place(1, "BasicButton", name="yes_btn", x=392, y=_y(390))
    s.layer("no").place(1, "BasicButton", name="no_btn", x=632, y=_y(390))


def _app_loader(b):
    # The row's window: its first child fixes the area's size and is not shown.
    b.shape_part("AppAreaSize", [{"rect": [0, 0, 700, 100], "fill": "#000000"}])
    area = b.symbol("AppScrollArea")
    area.layer().place(1, "AppAreaSize", visible=False)
    b.symbol("AppHolder").layer()
    a = b.symbol("AppLoader")
    a.layer("area").place(1, "AppScrollArea", name="scrollbar_mc")
    a.layer("row").place(1, "AppHolder", name="app_holder")


def build(b, exports):
    """Adds AboutScreen, its switches, the gate and the other-apps panel to the library."""
    _switch(b, "LanguageBtn", SKY)
    _switch(b, "onOffBtn", YELLOW)
    _reset_button(b)
    _gate(b)
    _sure_window(b)
    _app_loader(b)

    b.part("SettingsPanel", PANEL, [
        rect(0, -600, 1024, 600, PANEL_FILL, None),
        path("M 544 %d L 544 %d" % (_y(90), _y(420)), None, "#c9dde6", 3),
        rect(50, _y(426), 720, 108, WHITE, "#c9dde6", 3, r=18),
        path("M 0 -2 L 1024 -2", None, "#c9dde6", 4)])

    s = b.symbol("AboutScreen")
    s.layer("panel").place(1, "SettingsPanel")
    texts = s.layer("texts")
    texts.key(1, leaf={"text": "", "face": "Andika", "size": 34, "color": TEXT, "align": "center", "bold": True,
                       "width": 944, "height": 58}, name="settings_title", x=40, y=_y(12))
    # Every text of the screen but the title is a field of its own layer.
    fields = [
        ("about_title", 40, 72, 480, 38, 22, {"bold": True}),
        ("about_heading", 40, 106, 480, 34, 19, {"bold": True}),
        ("about_txt", 40, 138, 480, 136, 16, {"multiline": True}),
        ("created_by_txt", 40, 274, 480, 28, 15, {"bold": True}),
        ("support_txt", 40, 300, 480, 56, 15, {"multiline": True, "html": True}),
        ("other_apps_txt", 40, 386, 480, 36, 20, {"bold": True}),
        ("itunes_txt", 40, 538, 720, 28, 15, {}),
    ]
    labels = [("lang_lbl", "language"), ("voiceover_lbl", "voiceover"), ("highlight_lbl", "highlight"),
              ("autoread_lbl", "autoread")]
    for name, row in labels:
        fields.append((name, 560, ROWS[row] - 18, 200, 36, 20, {"bold": True, "align": "right"}))
    fields.append(("reset_lbl", 560, RESET[1] - 18, 180, 36, 20, {"bold": True, "align": "right"}))
    for name, x, y, w, h, size, extra in fields:
        _field(s.layer(name), name, x, y, w, h, size, **extra)
    s.layer("language_btn").place(1, "LanguageBtn", name="language_btn", x=MIDDLE, y=_y(ROWS["language"]))
    for row in ("voiceover", "highlight", "autoread"):
        s.layer(row + "_btn").place(1, "onOffBtn", name=row + "_btn", x=MIDDLE, y=_y(ROWS[row]))
    s.layer("reset_btn").place(1, "ResetBtn", name="reset_btn", x=RESET[0], y=_y(RESET[1]))
    s.layer("app_holder_mc").place(1, "AppLoader", name="app_holder_mc", x=60, y=_y(430))
    s.layer("sure_window").place(1, "SureWindow", name="sure_window", visible=False)
    s.layer("settings_gate").place(1, "ParentalGate", name="settings_gate")
    exports.extend(["AboutScreen", "LanguageBtn", "onOffBtn", "ParentalGate", "AppLoader"])
