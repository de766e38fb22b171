"""The game pages (spot the difference, shape puzzle) and their classes' drawn parts in the
app library.

Screen points the whole-run tests use (design space):
- both pages (library symbols `SpotTheDifPage`, `ShapePage`): `btn_back` round its point
  (60, 50) and `reset_button` round (964, 50), 84 px across; the window's "Yes" round
  YES_AT and "No" round NO_AT (204 x 68 buttons), its backdrop everywhere else.
- game_1: the pictures' top left corners PICTURES, 480 x 360 each; difference k lies at
  DIFFERENCES[k - 1] from a picture's corner; the markers `found1` ... `found5` at MARKERS.
- puzzle_1: PIECES gives each object's place and its outline's place and angle.
"""
import math
import os

import creatures
import dorrik
import pages
import props as P
from kit import *  # noqa: F401,F403

W, H = 1024, 768
BACK_AT = (60, 50)
RESET_AT = (964, 50)
YES_AT = (402, 478)
NO_AT = (622, 478)

# [SECTION] the library: buttons, the congratulation window, the pages' symbols


def library(b, exports, sounds):
    b.part("BackFace", (-48, -48, 100, 100), [
        circle(3, 4, 42, "#00000026", None), circle(0, 0, 42, "#8fce6b", INK, 4),
        path("M 16 0 L -14 0 M -2 -14 L -16 0 L -2 14", None, WHITE, 9)])
    b.symbol("btnback").layer().place(1, "BackFace")
    b.part("ResetFace", (-48, -48, 100, 100), [
        circle(3, 4, 42, "#00000026", None), circle(0, 0, 42, ORANGE, INK, 4),
        path("M 15 -9 A 18 18 0 1 0 18 6", None, WHITE, 8),
        path("M 8 -18 L 20 -10 L 8 -2 Z", WHITE, WHITE, 4)])
    b.symbol("btnReset_jigsaw").layer().place(1, "ResetFace")

    # The window: a translucent veil over the whole page (it takes the taps that close it), a
    # card, the title and question, and the two answers.
    b.shape_part("Veil", [{"rect": [0, 0, W, H], "fill": "#2a1e1699"}])
    b.symbol("WarningBg").layer().place(1, "Veil")
    b.part("WindowCard", (200, 170, 640, 420), [
        rect(222, 214, 590, 350, "#00000030", None, r=40), rect(214, 204, 596, 350, CREAM, INK, 5, r=40)] + [
        group(creatures.star(r), "translate(%g %g)" % (x, y)) for x, y, r in ((462, 204, 18), (512, 196, 26), (562, 204, 18))])
    win = b.symbol("CongratulationWindow")
    win.layer("backdrop").place(1, "WarningBg", name="warning_bg")
    win.layer("card").place(1, "WindowCard")
    text_leaf = {"face": "Andika", "color": "#3a2a1e", "align": "center", "bold": True, "width": 540}
    win.layer("title").key(1, leaf=dict(text_leaf, text="", size=46, height=64), name="congratulation_title",
                           x=242, y=262)
    win.layer("question").key(1, leaf=dict(text_leaf, text="", size=32, height=48, bold=False),
                              name="congratulation_text", x=242, y=346)
    win.layer("yes").place(1, "BasicButton", name="yes_btn", x=YES_AT[0], y=YES_AT[1])
    win.layer("no").place(1, "BasicButton", name="no_btn", x=NO_AT[0], y=NO_AT[1])

    b.part("GameBackdrop", (0, 0, W, H), [
        rect(0, 0, W, H, "#fdf3dc", None)] + [
        circle(x, y, r, "#f6e3b4", None) for x, y, r in ((90, 700, 60), (980, 640, 80), (520, 40, 26), (300, 90, 18),
                                                          (760, 96, 22), (40, 330, 30), (1000, 320, 24))])
    for name, backdrop in (("SpotTheDifPage", True), ("ShapePage", False)):
        s = b.symbol(name)
        # The spot page's bundle lies above everything but the window and draws no backdrop of
        # its own; the shape page's lies lowest and draws the whole scene.
        if backdrop:
            s.layer("backdrop").place(1, "GameBackdrop")
        s.layer("btn_back").place(1, "btnback", name="btn_back", x=BACK_AT[0], y=BACK_AT[1])
        s.layer("reset_button").place(1, "btnReset_jigsaw", name="reset_button", x=RESET_AT[0], y=RESET_AT[1])
        # Hidden until a game is won, as the page keeps it, so a picture of the page drawn from
        # its artwork (a menu thumbnail) shows no window.
        s.layer("window").place(1, "CongratulationWindow", name="congratulation_window", visible=False)
        exports.append(name)

    # The spoken prompts (llyfr-narrate) and the chime of a win (synth.py).
    if sounds:
        for prompt in ("spot", "jigsaw"):
            for lang in ("cy", "en"):
                b.sound("%s_%s" % (prompt, lang), os.path.join(sounds, "%s_%s.mp3" % (prompt, lang)))
        b.sound("jigsaw_win_sfx", os.path.join(sounds, "jigsaw_win_sfx.mp3"))


# [SECTION] spot the difference

PICTURES = ((24, 130), (520, 130))
PICTURE_W, PICTURE_H = 480, 360
# Where each difference lies in a picture, and what it is there and in the other picture.
DIFFERENCES = ((410, 55), (95, 140), (380, 252), (230, 330), (440, 326))
MARKERS = tuple((292 + 110 * k, 620) for k in range(5))
HIT_R = 38  # an invisible circle 76 px across takes the tap


def _sun(s=0.5):
    return group(P.sun(56), "scale(%g)" % s)


def _butterfly(colour):
    return group(P.butterfly_wings(colour), "scale(0.9)")


def _bird(colour):
    return group(P.bird(colour), "scale(0.8)")


def _flower(petal):
    return group(P.flower(0, 22, petal, YELLOW, 11, 34), "")


def _ball(colour):
    return [circle(0, 0, 20, colour), path("M -20 0 Q 0 12 20 0", None, INK, 3),
            circle(-7, -8, 4, WHITE, None, extra='opacity="0.7"'), circle(0, 0, 20, None, INK, 3)]


# Each difference: its look in the first picture, its look in the second, its marker icon.
LOOKS = (
    (lambda: _sun(), lambda: [], lambda: _sun(0.32)),
    (lambda: _butterfly(PURPLE), lambda: _butterfly(ORANGE), lambda: _butterfly(PURPLE)),
    (lambda: _bird("#6fa8dc"), lambda: [], lambda: _bird("#6fa8dc")),
    (lambda: _flower(PINK), lambda: _flower("#7cc6e6"), lambda: _flower(PINK)),
    (lambda: _ball(RED), lambda: _ball(GRASS), lambda: _ball(RED)),
)


@pages.page("swf/games/game_1")
def game_1(ctx):
    b = ctx.b
    # Story 2's farm, drawn as its page draws it, then shown at picture size in both pictures.
    farm = b.symbol("FarmPicture")
    farm_ctx = pages.Ctx(b, farm, ctx.sounds)
    farm_ctx.lift = 45
    pages.story_2(farm_ctx)
    b.part("PictureFrame", (-10, -10, PICTURE_W + 20, PICTURE_H + 20), [
        rect(-4, -4, PICTURE_W + 8, PICTURE_H + 8, None, INK, 6, r=12)])
    b.part("Ring", (-44, -44, 88, 88), [circle(0, 0, 36, None, "#ffffff", 9), circle(0, 0, 36, None, RED, 5)])

    for k, looks in enumerate(LOOKS, start=1):
        first, second, _ = looks
        b.part("Look%dA" % k, (-60, -60, 120, 120), first())
        b.part("Look%dB" % k, (-60, -60, 120, 120), second() or [circle(0, 0, 1, None, None)])
        # The page shows frame p in picture p and frame p + 2 once found. Frame 1 is each
        # picture's own look, so the artwork drawn as it is (a menu thumbnail) already differs
        # where the page does.
        for p, own in ((1, "A"), (2, "B")):
            d = b.symbol("Difference%d_%d" % (k, p), frames=4, stops=[1, 2, 3, 4])
            look = d.layer("look")
            for frame, which in ((1, own), (2, "B"), (3, "A"), (4, "B")):
                look.place(frame, "Look%d%s" % (k, which))
            d.layer("ring").key(1, empty=True).place(3, "Ring")
            d.layer("hit").key(1, leaf={"shape": [{"circle": [0, 0, HIT_R]}]})
    for p in (1, 2):
        holder = b.symbol("Differences%d" % p)
        for k, (x, y) in enumerate(DIFFERENCES, start=1):
            holder.layer("find_%d" % k).place(1, "Difference%d_%d" % (k, p), name="find_%d" % k, x=x, y=y)
        pic = b.symbol("Picture%d" % p)
        pic.layer("farm").place(1, "FarmPicture", scale=PICTURE_W / W)
        pic.layer("mc_array").place(1, "Differences%d" % p, name="mc_array")
        pic.layer("frame").place(1, "PictureFrame")

    # The found row: an empty slot, then the difference it stands for.
    b.part("Slot", (-46, -46, 92, 92), [circle(2, 3, 38, "#00000022", None), circle(0, 0, 38, WHITE, "#c9b99a", 4,
                                                                                     extra='stroke-dasharray="8 6"')])
    marker = b.symbol("Marker", frames=6, stops=[1, 2, 3, 4, 5, 6])
    marker.layer("slot").place(1, "Slot")
    icons = marker.layer("icon")
    icons.key(1, empty=True)
    for k, looks in enumerate(LOOKS, start=1):
        b.part("Icon%d" % k, (-40, -40, 80, 80), group(looks[2](), "scale(0.8)"))
        icons.place(k + 1, "Icon%d" % k)

    root = b.symbols["Page"]
    for p, (x, y) in enumerate(PICTURES, start=1):
        root.layer("theImage%d" % p).place(1, "Picture%d" % p, name="theImage%d" % p, x=x, y=y)
    for k, (x, y) in enumerate(MARKERS, start=1):
        root.layer("found%d" % k).place(1, "Marker", name="found%d" % k, x=x, y=y)


# [SECTION] shape puzzle

# Each piece: its place on the right, its outline's place and angle on the left.
PIECES = (
    ("bone", (830, 190), (200, 210), 35),
    ("ball", (930, 310), (430, 200), -40),
    ("bowl", (800, 350), (190, 420), -20),
    ("star", (930, 470), (430, 410), 18),
    ("kennel", (790, 530), (300, 548), 12),
)
# One marker for each piece, the row centred: a marker with no piece would never fill.
PIECE_MARKERS = tuple((312 + 100 * k, 704) for k in range(len(PIECES)))
# Half the width and height of each piece's drawing, its line included.
PIECE_HALF = {"bone": (62, 32), "ball": (48, 48), "bowl": (70, 34), "star": (58, 54), "kennel": (88, 84)}
GREY = ("#d3d3da", "#9a9aa6")


def _piece(kind, grey=False):
    """A piece drawn round its reference point; grey: its outline."""
    def c(colour):
        return GREY[0] if grey else colour
    edge = GREY[1] if grey else INK
    dash = 'stroke-dasharray="10 7"' if grey else ""
    if kind == "bone":
        if grey:
            knobs = [(-43, -13), (-43, 13), (43, -13), (43, 13)]
            return ([circle(x, y, 16, c(CREAM), edge, 4, extra=dash) for x, y in knobs]
                    + [rect(-43, -11, 86, 22, c(CREAM), None)])
        return dorrik.bone_body(1.6)
    if kind == "ball":
        return [circle(0, 0, 44, c(RED), edge, 4, extra=dash)] + ([] if grey else [
            path("M -44 0 Q 0 26 44 0", None, INK, 4), path("M -28 -32 Q 0 -14 28 -32", WHITE, None),
            circle(-16, -18, 8, WHITE, None, extra='opacity="0.7"')])
    if kind == "bowl":
        if grey:
            return [path("M -66 -14 A 66 14 0 0 1 66 -14 L 50 30 L -50 30 Z", c(""), edge, 4, extra=dash)]
        return [path("M -66 -14 L 66 -14 L 50 30 L -50 30 Z", c("#6fa8dc"), edge, 4, extra=dash),
                ellipse(0, -14, 66, 14, c("#9cc7ea"), edge, 4, extra=dash)] + ([] if grey else [
                    ellipse(0, -16, 50, 8, WOOD, None), path("M -20 8 L 20 8", None, WHITE, 5)])
    if kind == "star":
        pts = []
        for i in range(10):
            a = -math.pi / 2 + i * math.pi / 5
            r = 56 if i % 2 == 0 else 25
            pts.append("%.1f %.1f" % (math.cos(a) * r, math.sin(a) * r))
        return [path("M " + " L ".join(pts) + " Z", c(YELLOW), edge, 4, extra=dash)] + ([] if grey else [
            circle(-10, -4, 4, INK, None), circle(10, -4, 4, INK, None), path("M -8 8 Q 0 14 8 8", None, INK, 3)])
    if kind == "kennel":
        body = "M -70 66 L -70 -14 L 0 -70 L 70 -14 L 70 66 Z"
        return [path(body, c(RED), edge, 4, extra=dash)] + ([] if grey else [
            path("M -80 -6 L 0 -76 L 80 -6", None, WOOD_DARK, 12),
            path("M -30 66 L -30 14 Q 0 -18 30 14 L 30 66 Z", "#4a3426", None),
            rect(-22, -40, 44, 18, CREAM, INK, 3, r=6)])
    raise ValueError(kind)


@pages.page("swf/games/puzzle_1")
def puzzle_1(ctx):
    b = ctx.b
    ctx.background("Playroom", P.sky(W, H, "#f7e7c8", "#fbf1dc", gid="wall")
                   + [rect(0, 640, W, 128, "#e2c08f", None), path("M 0 640 L 1024 640", None, "#c49a63", 6)]
                   + [rect(592, 120, 6, 470, "#e8d3ad", None, r=3)]
                   + [circle(x, y, r, "#f3dfbb", None) for x, y, r in ((120, 110, 30), (930, 120, 24), (520, 60, 14))])
    for kind, _, _, _ in PIECES:
        hx, hy = PIECE_HALF[kind]
        b.part("Piece_" + kind, (-hx, -hy, 2 * hx, 2 * hy), _piece(kind))
        b.part("Outline_" + kind, (-hx, -hy, 2 * hx, 2 * hy), _piece(kind, grey=True))
    # Outlines first, so a piece dragged over one lies above it.
    for n, (kind, _, (x, y), angle) in enumerate(PIECES, start=1):
        ctx.put("Outline_" + kind, "fit_%d" % n, x=x, y=y, rotation=angle)
    for n, (kind, (x, y), _, _) in enumerate(PIECES, start=1):
        ctx.put("Piece_" + kind, "object_%d" % n, x=x, y=y)

    b.part("PieceSlot", (-44, -44, 88, 88), [circle(2, 3, 36, "#00000022", None),
                                             circle(0, 0, 36, WHITE, "#c9b99a", 4, extra='stroke-dasharray="8 6"')])
    marker = b.symbol("PieceMarker", frames=6, stops=[1, 2, 3, 4, 5, 6])
    marker.layer("slot").place(1, "PieceSlot")
    icons = marker.layer("icon")
    icons.key(1, empty=True)
    for n, (kind, _, _, _) in enumerate(PIECES, start=1):
        icons.place(n + 1, "Piece_" + kind, scale=0.42)
    for k, (x, y) in enumerate(PIECE_MARKERS, start=1):
        ctx.put("PieceMarker", "found_%d" % k, x=x, y=y)
