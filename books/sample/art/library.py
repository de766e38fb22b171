"""The app artwork library (library.llb): the drawn parts the runtime creates by name."""
import os

import bones
import crafts
import dorrik
import games
import props as P
import settings
import tester
import toolbar
from kit import *  # noqa: F401,F403

BUBBLE_X, BUBBLE_Y, BUBBLE_W, BUBBLE_H = 20, -16, 856, 116


def build(sounds):
    b = Bundle("Library")
    b.symbol("Library").layer()
    exports = []

    # Main: the backdrop shown while the book starts, and black bars that hide whatever lies
    # outside the 1024 x 768 design area (the neighbour previews of a page being dragged).
    b.shape_part("BlackBars", [
        {"rect": [-1100, -400, 1100, 1568], "fill": "#000000"},
        {"rect": [1024, -400, 1100, 1568], "fill": "#000000"},
        {"rect": [0, -400, 1024, 400], "fill": "#000000"},
        {"rect": [0, 768, 1024, 400], "fill": "#000000"}])
    b.shape_part("Backdrop", [{"rect": [0, 0, 1024, 768], "fill": "#fbf1dc"}])
    m = b.symbol("Main")
    m.layer("backdrop").place(1, "Backdrop")
    m.layer("black_bars").place(1, "BlackBars", name="black_bars")
    exports.append("Main")

    # The text layer: three bubbles on top of each other, block 1 uppermost. Frame 1 is the
    # look of the current block, frame 2 of a block still to come (never seen while the one
    # above covers it). The text field and the highlight layer span both frames, so the text
    # set into the field stays when the frame changes.
    b.part("BubbleNow", (-4, -4, BUBBLE_W + 20, BUBBLE_H + 20), P.bubble_rect(BUBBLE_W, BUBBLE_H, WHITE))
    b.part("BubbleLater", (-4, -4, BUBBLE_W + 20, BUBBLE_H + 20), P.bubble_rect(BUBBLE_W, BUBBLE_H, "#f4efe6"))
    b.symbol("HighlightLayer").layer()
    for k in (1, 2, 3):
        s = b.symbol("SwipeBlock%d" % k, frames=2, stops=[1, 2])
        s.layer("bubble").place(1, "BubbleNow", x=BUBBLE_X, y=BUBBLE_Y).place(2, "BubbleLater", x=BUBBLE_X, y=BUBBLE_Y)
        s.layer("highlight").place(1, "HighlightLayer", name="highlight_sprite", x=BUBBLE_X + 28, y=BUBBLE_Y + 10)
        s.layer("text").key(1, leaf={"text": "", "face": "Andika", "size": 30, "color": "#3a2a1e", "width": BUBBLE_W - 56,
                                     "height": BUBBLE_H - 16, "multiline": True, "html": True},
                            name="bubble_txt", x=BUBBLE_X + 28, y=BUBBLE_Y + 10)
    sw = b.symbol("PageSwipeControl")
    for k in (3, 2, 1):
        sw.layer("swipe_%d" % k).place(1, "SwipeBlock%d" % k, name="swipe_%d" % k, y=660)
    exports.append("PageSwipeControl")

    # The turn-page arrow, pointing left, drawn at x 30..110, y 0..55 so that the left one
    # (placed at x -25) and the right one (x 1050, turned 180 degrees) both sit inside the page.
    b.part("ArrowFace", (24, -6, 96, 72), [
        ellipse(72, 32, 40, 28, "#00000026", None),
        ellipse(70, 27, 40, 28, ORANGE, INK, 4),
        path("M 52 27 L 76 9 L 76 19 L 92 19 L 92 35 L 76 35 L 76 45 Z", WHITE, INK, 3)])
    t = b.symbol("TurnPageBtn")
    t.layer().place(1, "ArrowFace")
    exports.append("TurnPageBtn")

    # The bone-found sticker: nothing on frame 1; from frame 2 a badge pops up round its
    # origin, holds, shrinks away and stops, empty again, on the last frame.
    b.part("BoneBadge", (-130, -130, 260, 260), [
        circle(0, 0, 118, "#fff6c8", None, extra='opacity="0.7"'),
        path(blob(0, 0, 104, 104, bumps=12, depth=0.12), YELLOW, INK, 6),
        circle(0, 0, 82, WHITE, INK, 4), group(dorrik.bone_body(1.6), "rotate(-18)")])
    b.part("BadgeStar", (-24, -24, 48, 48), [path("M 0 -20 L 6 -6 L 20 0 L 6 6 L 0 20 L -6 6 L -20 0 L -6 -6 Z", WHITE, INK, 3)])
    st = b.symbol("DorrikBoneSticker", frames=50, stops=[1, 50])
    badge = st.layer("badge")
    badge.key(1, empty=True)
    badge.place(2, "BoneBadge", scale=0.1, alpha=0)
    badge.move([(8, {"scale": 1.2, "alpha": 1, "ease": "back_out"}), (12, {"scale": 1.0}), (36, {"scale": 1.0, "rotation": 6}),
                (46, {"scale": 0.1, "alpha": 0, "rotation": 0})])
    badge.key(47, empty=True)
    for i, (x, y) in enumerate(((-130, -90), (130, -100), (120, 110), (-120, 100))):
        sp = st.layer("star%d" % i)
        sp.key(1, empty=True)
        sp.place(6, "BadgeStar", scale=0.2)
        sp.move([(16, {"x": x, "y": y, "scale": 1.1}), (30, {"x": x * 1.2, "y": y * 1.2, "alpha": 0})], ease="quad_out")
        sp.key(31, empty=True)
    if sounds:
        b.sound("bone_found", os.path.join(sounds, "bone_found.mp3"))
        st.sound_at(2, "bone_found")
    exports.append("DorrikBoneSticker")

    # The toolbar, its buttons and menus, the menus' row and thumbnail.
    toolbar.build(b, exports)

    # A page button face: frame 1 up, frame 2 pressed, with its label field.
    b.part("ButtonUp", (-110, -40, 220, 88), [rect(-102, -30, 204, 68, "#00000026", None, r=34),
                                              rect(-106, -36, 204, 68, ORANGE, INK, 4, r=34)])
    b.part("ButtonDown", (-110, -40, 220, 88), [rect(-102, -30, 204, 68, ORANGE, INK, 4, r=34)])
    bb = b.symbol("BasicButton", frames=2, stops=[1, 2])
    bb.layer("face").place(1, "ButtonUp").place(2, "ButtonDown")
    bb.layer("label").key(1, leaf={"text": "", "face": "Andika", "size": 28, "color": "#ffffff", "align": "center",
                                   "width": 190, "height": 40, "bold": True}, name="btn_txt", x=-97, y=-20)
    exports.append("BasicButton")

    # The game pages' buttons and window.
    games.library(b, exports, sounds)
    # The jigsaw's and the colouring page's symbols (after the games': they share the buttons).
    crafts.library(b, exports, sounds)

    # The settings screen, its switches, the grown-ups gate and the other-apps panel.
    settings.build(b, exports)

    if sounds:
        for lang in ("cy", "en"):
            b.sound("find_obj_" + lang, os.path.join(sounds, "find_obj_%s.mp3" % lang))
    bones.library(b, sounds)
    tester.library(b, sounds)
    b.exports = exports
    return b
