"""The jigsaw page and the colouring page, and their classes' drawn parts in the app library.

Screen points the whole-run tests use (design space):
- jigsaw_1 (library symbol `JigsawPage`): `btn_back` round BACK_AT, `reset_button` round
  RESET_AT, both below the strips and the picture; the picture (story 6) fills PICTURE; its six
  pieces are the cells of a 3 x 2 grid with round tabs, and the trace's `piece_scattered` says
  where each lies and where it belongs.
- create_1 (library symbol `DrawPage`): palette button n round PALETTE_AT(n) while its palette is
  on show; MAGIC_AT, MORE_AT, SAVE_AT, RESET_AT_DRAW, BACK_AT_DRAW; the confirmation's "Yes" round
  CONFIRM_YES and "No" round CONFIRM_NO. The line art lies within y 90 ... 640.
"""
import math
import os

import dorrik
import pages
from kit import *  # noqa: F401,F403

W, H = 1024, 768

# [SECTION] jigsaw: where things are

BACK_AT = (440, 700)
RESET_AT = (584, 700)
PICTURE = (212, 150, 600, 450)
COLUMNS, ROWS = 3, 2
CELL_W, CELL_H = PICTURE[2] // COLUMNS, PICTURE[3] // ROWS
# A tab: an arc of this radius over the middle fifth of an edge, standing this far out.
TAB_R = 26
TAB_OUT = 43
CUT_INK = "#3a2a1e"

# [SECTION] colouring: where things are

PALETTE_Y, HIDDEN_Y = 700, 800
MAGIC_AT = (740, 700)
MORE_AT = (860, 700)
SAVE_AT = (964, 60)
RESET_AT_DRAW = (964, 170)
BACK_AT_DRAW = (60, 60)
CONFIRM_YES = (402, 470)
CONFIRM_NO = (622, 470)
# The pencil colours, as the page gives them to the buttons (ColourConstants).
COLOURS = ("#ff8100", "#ffbf17", "#fd0000", "#ff79bf", "#7800c7", "#00c4ff",
           "#77d800", "#cccccc", "#474747", "#99ffff", "#333399", "#006600",
           "#ffff00", "#000000", "#6b4620", "#0072d7", "#999900", "#ffffff")
LINE_TOP, LINE_BOTTOM = 90, 640


def palette_at(n):
    """Where button n stands while its palette is on show."""
    return (100 * ((n - 1) % 6 + 1), PALETTE_Y)


# [SECTION] the library


def library(b, exports, sounds):
    """The two pages' symbols; `btnback` and `btnReset_jigsaw` come from the games."""
    _jigsaw_symbol(b)
    exports.append("JigsawPage")
    _draw_symbol(b)
    exports.append("DrawPage")
    if sounds:
        for lang in ("cy", "en"):
            b.sound("colour_in_%s" % lang, os.path.join(sounds, "colour_in_%s.mp3" % lang))
        b.sound("camera_sfx", os.path.join(sounds, "camera_sfx.mp3"))


def _jigsaw_symbol(b):
    x, y, w, h = PICTURE
    b.part("JigsawBackdrop", (0, 0, W, H), [
        rect(0, 0, W, H, "#fdf3dc", None),
        rect(0, 0, 200, 640, "#f6e6c4", None), rect(824, 0, 200, 640, "#f6e6c4", None),
        rect(x + 6, y + 8, w, h, "#00000022", None, r=6),
        rect(x, y, w, h, "#fbf7ee", "#d8c29a", 4, r=4),
    ] + [circle(cx, cy, r, "#f6e3b4", None) for cx, cy, r in ((512, 80, 26), (330, 640, 18), (700, 650, 22))])
    b.symbol("PuzzleLayer").layer()
    holder = b.symbol("PuzzleHolder")
    for name in ("image_holder", "mask_layer", "piece_holder"):
        holder.layer(name).place(1, "PuzzleLayer", name=name)
    s = b.symbol("JigsawPage")
    s.layer("backdrop").place(1, "JigsawBackdrop")
    s.layer("puzzle_holder").place(1, "PuzzleHolder", name="puzzle_holder")
    s.layer("btn_back").place(1, "btnback", name="btn_back", x=BACK_AT[0], y=BACK_AT[1])
    s.layer("reset_button").place(1, "btnReset_jigsaw", name="reset_button", x=RESET_AT[0], y=RESET_AT[1])


def _pot(colour, ringed):
    """A paint pot of `colour`, about 84 px across round its origin; ringed: chosen."""
    body = [ellipse(2, 36, 34, 8, "#00000022", None),
            path("M -30 -6 L -26 32 Q 0 42 26 32 L 30 -6 Z", "#e9eef2", INK, 4),
            ellipse(0, -6, 30, 10, colour, INK, 4),
            path("M -22 -2 Q -10 10 -4 0 Q 4 14 12 0", None, colour, 6),
            path("M -18 10 L -16 26", None, WHITE, 4, extra='opacity="0.7"')]
    if ringed:
        body = [circle(0, 4, 44, "#fff6c8", YELLOW, 6)] + body
    return body


def _wand(ringed):
    body = [path("M -24 30 L 16 -14", None, INK, 12), path("M -24 30 L 16 -14", None, "#6b4620", 7),
            path("M 16 -34 L 22 -20 L 36 -18 L 25 -9 L 29 5 L 16 -2 L 3 5 L 7 -9 L -4 -18 L 10 -20 Z", YELLOW, INK, 3),
            circle(-20, -22, 4, PINK, None), circle(34, 14, 4, "#7cc6e6", None), circle(-30, 2, 3, YELLOW, None)]
    if ringed:
        body = [circle(0, 2, 44, "#fff6c8", YELLOW, 6)] + body
    return body


def _round_face(fill, icon):
    return [circle(3, 4, 42, "#00000026", None), circle(0, 0, 42, fill, INK, 4)] + icon


def _draw_symbol(b):
    # Five children lowest, beneath the painting: the paper and four soft marks of the studio.
    b.shape_part("DrawPaper", [{"rect": [0, 0, W, H], "fill": "#fffdf7"}])
    b.part("DrawShelf", (0, 650, W, 118), [rect(0, 656, W, 112, "#f3e3c3", None), path("M 0 656 L 1024 656", None, "#d8c29a", 4)])
    b.part("DrawSplashA", (0, 0, 150, 90), [path(blob(60, 40, 44, 24, 6, 0.2), "#fde6d2", None)])
    b.part("DrawSplashB", (860, 0, 164, 110), [path(blob(930, 40, 50, 26, 6, 0.2, 0.4), "#e0f0fb", None)])
    b.part("DrawSplashC", (440, 0, 160, 80), [path(blob(520, 30, 46, 20, 5, 0.2, 0.8), "#eef7dd", None)])

    for n, colour in enumerate(COLOURS, start=1):
        b.part("Pot%d" % n, (-48, -48, 96, 96), _pot(colour, False))
        b.part("PotChosen%d" % n, (-48, -48, 96, 96), _pot(colour, True))
        pot = b.symbol("palletteBtn%d" % n, frames=2, stops=[1, 2])
        pot.layer("pot").place(1, "Pot%d" % n).place(2, "PotChosen%d" % n)
    b.part("Wand", (-48, -48, 96, 96), _wand(False))
    b.part("WandChosen", (-48, -48, 96, 96), _wand(True))
    magic = b.symbol("PalletteMagic", frames=2, stops=[1, 2])
    magic.layer("wand").place(1, "Wand").place(2, "WandChosen")
    b.part("MoreFace", (-48, -48, 100, 100), _round_face("#7cc6e6", [
        circle(-14, -12, 9, RED, INK, 3), circle(14, -12, 9, YELLOW, INK, 3), circle(0, 12, 9, "#63b36b", INK, 3),
        path("M 22 14 L 32 14 M 27 9 L 27 19", None, WHITE, 5)]))
    b.symbol("btnMore").layer().place(1, "MoreFace")
    b.part("SaveFace", (-48, -48, 100, 100), _round_face("#a98bd6", [
        rect(-24, -12, 48, 32, WHITE, INK, 4, r=6), rect(-10, -20, 20, 10, WHITE, INK, 3, r=3),
        circle(0, 4, 10, "#7cc6e6", INK, 3), circle(16, -6, 3, RED, None)]))
    b.symbol("btnsave").layer().place(1, "SaveFace")
    b.part("ClearFace", (-48, -48, 100, 100), _round_face(ORANGE, [
        path("M -20 8 L 4 -18 L 22 0 L -2 26 Z", PINK, INK, 4), path("M -20 8 L -2 26 L -14 26 L -26 14 Z", WHITE, INK, 3)]))
    b.symbol("btnReset").layer().place(1, "ClearFace")

    b.part("ConfirmCard", (240, 200, 548, 340), [
        rect(270, 232, 490, 290, "#00000030", None, r=36), rect(262, 222, 492, 290, CREAM, INK, 5, r=36)])
    win = b.symbol("ConfirmWindow")
    win.layer("card").place(1, "ConfirmCard")
    text_leaf = {"face": "Andika", "color": "#3a2a1e", "align": "center", "bold": True, "width": 440}
    win.layer("title").key(1, leaf=dict(text_leaf, text="", size=40, height=56), name="congratulation_title", x=288, y=250)
    win.layer("question").key(1, leaf=dict(text_leaf, text="", size=28, height=80, bold=False, multiline=True),
                              name="congratulation_text", x=288, y=318)
    win.layer("yes").place(1, "BasicButton", name="yes_btn", x=CONFIRM_YES[0], y=CONFIRM_YES[1])
    win.layer("no").place(1, "BasicButton", name="no_btn", x=CONFIRM_NO[0], y=CONFIRM_NO[1])

    s = b.symbol("DrawPage")
    for name in ("DrawPaper", "DrawShelf", "DrawSplashA", "DrawSplashB", "DrawSplashC"):
        s.layer(name).place(1, name)
    for n in range(1, 19):
        x, _ = palette_at(n)
        s.layer("pallette_btn_%d" % n).place(1, "palletteBtn%d" % n, name="pallette_btn_%d" % n,
                                             x=x, y=PALETTE_Y if n <= 6 else HIDDEN_Y)
    for name, symbol, at in (("btn_magic", "PalletteMagic", MAGIC_AT), ("btn_more", "btnMore", MORE_AT),
                             ("btn_save", "btnsave", SAVE_AT), ("btn_reset", "btnReset", RESET_AT_DRAW),
                             ("btn_back", "btnback", BACK_AT_DRAW)):
        s.layer(name).place(1, symbol, name=name, x=at[0], y=at[1])
    s.layer("confirm_window").place(1, "ConfirmWindow", name="confirm_window", visible=False)


# [SECTION] jigsaw_1: story 6 cut into six pieces


def _tab(col, row, side):
    """+1 when the piece at (col, row) has a knob on `side`, -1 for a socket, 0 at the edge."""
    if side == "right":
        if col == COLUMNS - 1:
            return 0
        return 1 if (col + row) % 2 == 0 else -1
    if side == "left":
        return 0 if col == 0 else -_tab(col - 1, row, "right")
    if side == "bottom":
        if row == ROWS - 1:
            return 0
        return 1 if col % 2 == 0 else -1
    return 0 if row == 0 else -_tab(col, row - 1, "bottom")


def _edge(x0, y0, x1, y1, tab):
    """An edge of a piece walked clockwise, with its knob (standing out) or socket (cut in)."""
    if not tab:
        return "L %g %g" % (x1, y1)
    ax, ay = x0 + (x1 - x0) * 0.4, y0 + (y1 - y0) * 0.4
    bx, by = x0 + (x1 - x0) * 0.6, y0 + (y1 - y0) * 0.6
    # Walking clockwise, the large arc with sweep 1 bulges out of the piece, with 0 into it.
    return "L %g %g A %d %d 0 1 %d %g %g L %g %g" % (ax, ay, TAB_R, TAB_R, 1 if tab > 0 else 0, bx, by, x1, y1)


def _piece_box(col, row):
    """The piece's outline box in page coordinates: its cell and the knobs standing out."""
    x, y = PICTURE[0] + col * CELL_W, PICTURE[1] + row * CELL_H
    left = TAB_OUT if _tab(col, row, "left") > 0 else 0
    top = TAB_OUT if _tab(col, row, "top") > 0 else 0
    right = TAB_OUT if _tab(col, row, "right") > 0 else 0
    bottom = TAB_OUT if _tab(col, row, "bottom") > 0 else 0
    return (x - left, y - top, CELL_W + left + right, CELL_H + top + bottom), (x, y)


def _piece_path(col, row, dx=0, dy=0):
    """The piece's outline, its cell's corner at (dx, dy)."""
    x0, y0, x1, y1 = dx, dy, dx + CELL_W, dy + CELL_H
    return ("M %g %g " % (x0, y0) + _edge(x0, y0, x1, y0, _tab(col, row, "top")) + " "
            + _edge(x1, y0, x1, y1, _tab(col, row, "right")) + " "
            + _edge(x1, y1, x0, y1, _tab(col, row, "bottom")) + " "
            + _edge(x0, y1, x0, y0, _tab(col, row, "left")) + " Z")


def pieces():
    """Each piece's outline box (page coordinates), for tests and the book sheet."""
    return [_piece_box(col, row)[0] for row in range(ROWS) for col in range(COLUMNS)]


@pages.page("swf/games/jigsaw_1")
def jigsaw_1(ctx):
    b = ctx.b
    x, y, w, h = PICTURE
    # Story 6's seaside, drawn as its page draws it, shown at the picture's size in page
    # coordinates: the picture's own origin is the page's.
    beach = b.symbol("BeachPicture")
    beach_ctx = pages.Ctx(b, beach, ctx.sounds)
    beach_ctx.lift = 45
    pages.story_6(beach_ctx)
    picture = b.symbol("JigsawPicture")
    # Cut to its frame: the seaside's waves and sand run on past the page's edges.
    b.shape_part("PictureWindow", [{"rect": [x, y, w, h], "fill": "#000000"}])
    picture.layer("window", mask=True).place(1, "PictureWindow")
    picture.layer("beach", masked_by="window").place(1, "BeachPicture", x=x, y=y, scale=w / W)
    # Never shown by the page, which takes only its four objects out of the bundle: the look of
    # the page for its menu thumbnail.
    b.part("JigsawThumbBackdrop", (0, 0, W, H), [rect(0, 0, W, H, "#fdf3dc", None),
                                                 rect(0, 0, 200, 640, "#f6e6c4", None),
                                                 rect(824, 0, 200, 640, "#f6e6c4", None)])
    ctx.put("JigsawThumbBackdrop", "thumb_backdrop")
    ctx.put("JigsawPicture", "jigsaw_image")

    # The cut lines: every inner edge once (each piece's right and bottom edges), and the rim.
    cuts = []
    for row in range(ROWS):
        for col in range(COLUMNS):
            cx, cy = x + col * CELL_W, y + row * CELL_H
            if col < COLUMNS - 1:
                cuts.append("M %g %g " % (cx + CELL_W, cy) + _edge(cx + CELL_W, cy, cx + CELL_W, cy + CELL_H,
                                                                    _tab(col, row, "right")))
            if row < ROWS - 1:
                cuts.append("M %g %g " % (cx + CELL_W, cy + CELL_H) + _edge(cx + CELL_W, cy + CELL_H, cx, cy + CELL_H,
                                                                             _tab(col, row, "bottom")))
    b.part("JigsawCuts", (x - 8, y - 8, w + 16, h + 16),
           [path(d, None, CUT_INK, 4, extra='stroke-dasharray="12 7"') for d in cuts]
           + [rect(x, y, w, h, None, CUT_INK, 4)])
    lines = b.symbol("JigsawLines")
    lines.layer().place(1, "JigsawCuts")
    ctx.put("JigsawLines", "jigsaw_lines")

    # The outlines, each with its top-left corner at its own origin, placed where its piece
    # belongs; piece 5 holds a small bone to lift it by. Authored hidden: only their shape counts.
    shapes = b.symbol("JigsawShapes")
    n = 0
    for row in range(ROWS):
        for col in range(COLUMNS):
            n += 1
            (bx, by, bw, bh), (cx, cy) = _piece_box(col, row)
            b.part("PieceShape%d" % n, (0, 0, bw, bh), [path(_piece_path(col, row, cx - bx, cy - by), "#000000", None)])
            outline = b.symbol("Outline%d" % n)
            outline.layer("shape").place(1, "PieceShape%d" % n)
            if n == 5:
                b.part("HandleBone", (-30, -16, 60, 32), [group(dorrik.bone_body(0.62), "rotate(-12)")])
                outline.layer("handle").place(1, "HandleBone", name="shape_handle",
                                              x=cx - bx + CELL_W / 2, y=cy - by + CELL_H * 0.72)
            shapes.layer("shape_%d" % n).place(1, "Outline%d" % n, name="shape_%d" % n, x=bx, y=by, visible=False)
    ctx.put("JigsawShapes", "jigsaw_shapes")

    # The frame round the finished picture, hidden until the last piece is in.
    b.part("JigsawFrame", (x - 24, y - 24, w + 48, h + 48), [
        rect(x - 14, y - 14, w + 28, h + 28, None, "#a86f43", 16, r=10),
        rect(x - 14, y - 14, w + 28, h + 28, None, INK, 3, r=10), rect(x - 6, y - 6, w + 12, h + 12, None, INK, 3, r=4)]
        + [group(creatures_star(r), "translate(%g %g)" % (sx, sy)) for sx, sy, r in
           ((x - 14, y - 14, 20), (x + w + 14, y - 14, 20), (x - 14, y + h + 14, 20), (x + w + 14, y + h + 14, 20))])
    border = b.symbol("JigsawBorder")
    border.layer().place(1, "JigsawFrame")
    ctx.put("JigsawBorder", "jigsaw_border", visible=False)


def creatures_star(r):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        rr = r if i % 2 == 0 else r * 0.45
        pts.append("%.1f %.1f" % (math.cos(a) * rr, math.sin(a) * rr))
    return [path("M " + " L ".join(pts) + " Z", YELLOW, INK, 3)]


# [SECTION] create_1: Dorrik in his garden, to colour in

INK_W = 6


def _garden(coloured):
    """Dorrik in his garden, drawn front over back. Coloured: the finished picture, opaque
    everywhere. Otherwise a mask of its ink alone: every shape filled black and outlined white,
    so a shape in front hides the lines behind it; the line art is ink through that mask."""
    ink = INK if coloured else WHITE

    def f(colour):
        return colour if coloured else "#000000"

    out = [rect(0, 0, W, 470, "#bfe3f5", None), rect(0, 470, W, H - 470, GRASS, None)] if coloured else \
        [rect(0, 0, W, H, "#000000", None)]
    # The ground's edge and the lower rim of the picture.
    out.append(path("M 0 472 Q 256 440 512 470 Q 768 500 1024 462", None, ink, INK_W))
    out.append(path("M 30 636 L 994 636", None, ink, INK_W))
    # The sun and a cloud.
    out.append(circle(880, 196, 52, f(YELLOW), ink, INK_W))
    for i in range(8):
        a = math.pi * 2 * i / 8
        out.append(path("M %g %g L %g %g" % (880 + math.cos(a) * 66, 196 + math.sin(a) * 66,
                                            880 + math.cos(a) * 86, 196 + math.sin(a) * 86), None, ink, INK_W))
    out.append(path(blob(520, 150, 90, 40, bumps=6, depth=0.18), f(WHITE), ink, INK_W))
    # A tree on the left, with apples.
    out.append(rect(120, 330, 44, 160, f(WOOD), ink, INK_W, r=10))
    out.append(path(blob(142, 250, 110, 100, bumps=7, depth=0.16), f(LEAF), ink, INK_W))
    for ax, ay in ((110, 230), (180, 270), (140, 300)):
        out.append(circle(ax, ay, 12, f(RED), ink, INK_W))
    # The fence behind Dorrik.
    for fx in range(620, 1000, 56):
        out.append(path("M %g 560 L %g 420 L %g 400 L %g 420 L %g 560 Z" % (fx, fx, fx + 16, fx + 32, fx + 32),
                        f("#fbf3e4"), ink, INK_W))
    out.append(rect(600, 440, 410, 18, f("#f4e6cf"), ink, INK_W, r=6))
    out.append(rect(600, 500, 410, 18, f("#f4e6cf"), ink, INK_W, r=6))
    # Dorrik, standing on the grass, looking right: tail, legs, body, head, ear, collar.
    dx, dy = 470, 600
    out.append(path("M %g %g C %g %g %g %g %g %g C %g %g %g %g %g %g Z" % (
        dx - 100, dy - 120, dx - 150, dy - 130, dx - 170, dy - 190, dx - 150, dy - 214,
        dx - 140, dy - 200, dx - 140, dy - 150, dx - 90, dy - 140), f(dorrik.FUR), ink, INK_W))
    for lx in (-100, -60, 40, 80):
        out.append(rect(dx + lx, dy - 80, 30, 80, f(dorrik.FUR), ink, INK_W, r=12))
    out.append(ellipse(dx - 10, dy - 110, 120, 60, f(dorrik.FUR), ink, INK_W))
    out.append(ellipse(dx - 40, dy - 140, 30, 16, f(dorrik.FUR_DARK), ink, INK_W))
    out.append(circle(dx + 100, dy - 226, 62, f(dorrik.FUR), ink, INK_W))
    out.append(ellipse(dx + 150, dy - 206, 38, 28, f(CREAM), ink, INK_W))
    out.append(ellipse(dx + 182, dy - 220, 14, 11, f(dorrik.NOSE), ink, INK_W))
    out.append(circle(dx + 112, dy - 250, 9, f(dorrik.NOSE), ink, INK_W))
    out.append(path("M %g %g Q %g %g %g %g" % (dx + 160, dy - 190, dx + 148, dy - 178, dx + 134, dy - 190), None, ink,
                    INK_W))
    out.append(path("M %g %g C %g %g %g %g %g %g Z" % (dx + 60, dy - 280, dx + 20, dy - 270, dx + 20, dy - 200,
                                                      dx + 50, dy - 190), f(dorrik.FUR_DARK), ink, INK_W))
    out.append(rect(dx + 40, dy - 172, 90, 22, f(RED), ink, INK_W, r=10))
    out.append(circle(dx + 86, dy - 146, 12, f(YELLOW), ink, INK_W))
    # Flowers along the front, and his bone on the grass.
    for fx, petal in ((300, PINK), (380, PURPLE), (720, ORANGE), (820, PINK), (920, YELLOW)):
        out.append(path("M %g 620 Q %g 590 %g 560" % (fx, fx - 8, fx), None, ink, INK_W))
        for i in range(5):
            a = i * math.pi * 2 / 5 - math.pi / 2
            out.append(circle(fx + math.cos(a) * 16, 548 + math.sin(a) * 16, 13, f(petal), ink, INK_W))
        out.append(circle(fx, 548, 10, f(YELLOW), ink, INK_W))
    out.append(group(_bone(f(CREAM), ink), "translate(%g %g) rotate(-10)" % (dx + 172, dy - 6)))
    return out


def _bone(fill, ink):
    knobs = [(-27, -8), (-27, 8), (27, -8), (27, 8)]
    return ([circle(x, y, 11, fill, ink, INK_W) for x, y in knobs] + [rect(-27, -8, 54, 16, fill, ink, INK_W)]
            + [circle(x, y, 8, fill, None) for x, y in knobs] + [rect(-26, -5, 52, 10, fill, None)])


def line_art():
    """The ink of the garden alone, on nothing."""
    return ['<defs><mask id="ink" maskUnits="userSpaceOnUse" x="0" y="0" width="%d" height="%d">%s</mask></defs>'
            % (W, H, "".join(_garden(False))), rect(0, 0, W, H, INK, None, extra='mask="url(#ink)"')]


@pages.page("swf/create/create_1")
def create_1(ctx):
    b = ctx.b
    b.part("GardenColoured", (0, 0, W, H), _garden(True))
    b.part("GardenLines", (0, 0, W, H), line_art())
    coloured = b.symbol("DrawImage")
    coloured.layer().place(1, "GardenColoured")
    lines = b.symbol("DrawLines")
    lines.layer().place(1, "GardenLines")
    ctx.put("DrawImage", "draw_image")
    ctx.put("DrawLines", "draw_lines")
