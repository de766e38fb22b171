"""The animals and things of the story pages, each drawn around its pivot."""
import math

from kit import *  # noqa: F401,F403
import props as P


def flap(b, name, up, down, frames=6):
    """A looping two-picture flap (wings)."""
    if name in b.symbols:
        return name
    s = b.symbol(name, frames=frames)
    s.layer().place(1, up).place(frames // 2 + 1, down)
    return name


# [SECTION] farm
def cow(b):
    b.part("CowBody", (-150, -190, 300, 196), [
        path("M -118 -110 C -150 -100 -150 -40 -140 -20", None, INK, 5),
        circle(-141, -18, 9, INK, None),
        rect(-110, -70, 30, 70, WHITE, INK, 4, r=12), rect(60, -70, 30, 70, WHITE, INK, 4, r=12),
        ellipse(-10, -110, 125, 66, WHITE),
        path("M -70 -150 Q -40 -170 -20 -140 Q -30 -110 -70 -118 Z", INK, None),
        path("M 20 -90 Q 50 -110 70 -84 Q 60 -60 30 -66 Z", INK, None),
        ellipse(-20, -56, 22, 12, PINK, INK, 3),
        rect(-80, -70, 30, 70, WHITE, INK, 4, r=12), rect(90, -70, 30, 70, WHITE, INK, 4, r=12),
        rect(-80, -12, 30, 12, "#5b4636", None, r=5), rect(90, -12, 30, 12, "#5b4636", None, r=5),
        rect(-110, -12, 30, 12, "#5b4636", None, r=5), rect(60, -12, 30, 12, "#5b4636", None, r=5),
    ])
    b.part("CowHead", (-30, -110, 150, 150), [
        path("M 20 -70 Q 10 -100 -6 -96", None, "#e8d9b6", 9), path("M 70 -72 Q 84 -102 100 -96", None, "#e8d9b6", 9),
        ellipse(2, -52, 26, 13, WHITE, INK, 4, extra='transform="rotate(-20 2 -52)"'),
        ellipse(92, -54, 26, 13, WHITE, INK, 4, extra='transform="rotate(20 92 -54)"'),
        ellipse(46, -40, 46, 52, WHITE),
        path("M 20 -76 Q 46 -92 62 -70 Q 50 -56 30 -60 Z", INK, None),
        ellipse(46, 0, 44, 30, PINK),
        ellipse(32, 0, 6, 8, "#b5707f", None), ellipse(60, 0, 6, 8, "#b5707f", None),
        circle(30, -44, 7, INK, None), circle(64, -44, 7, INK, None),
        circle(32, -46, 2.5, WHITE, None), circle(66, -46, 2.5, WHITE, None),
        path("M 28 -64 L 46 34", None, None, 0),
    ])
    s = b.symbol("CowRest", frames=60)
    s.layer("body").place(1, "CowBody")
    h = s.layer("head")
    h.place(1, "CowHead", x=78, y=-128)
    h.move([(30, {"rotation": 4}), (60, {"rotation": 0})])
    return "CowRest"


def hen(b):
    b.part("HenBody", (-60, -90, 120, 96), [
        path("M -20 -2 L -20 6 M 10 -2 L 10 6", None, ORANGE, 5),
        path("M -48 -50 Q -66 -80 -40 -78 Q -52 -60 -34 -56 Z", "#f4f0e8"),
        ellipse(-6, -40, 44, 36, "#fbf7ef"),
        path("M -24 -44 Q -4 -60 14 -40 Q -2 -26 -24 -44 Z", "#ece4d4", INK, 3),
    ])
    b.part("HenHead", (-20, -50, 62, 64), [
        circle(10, -14, 20, "#fbf7ef"), path("M 0 -32 Q 6 -46 12 -34 Q 18 -46 22 -32", RED, INK, 3),
        path("M 28 -16 L 42 -10 L 28 -4 Z", ORANGE, INK, 3), path("M 24 -2 Q 28 8 22 10 Q 18 4 22 -2 Z", RED, None),
        circle(14, -18, 3.5, INK, None)])
    s = b.symbol("HenPeck", frames=50)
    s.layer("body").place(1, "HenBody")
    h = s.layer("head")
    h.place(1, "HenHead", x=26, y=-62)
    h.move([(30, {}), (34, {"rotation": 50, "x": 34, "y": -40}), (38, {"rotation": 0, "x": 26, "y": -62}),
            (42, {"rotation": 50, "x": 34, "y": -40}), (46, {"rotation": 0, "x": 26, "y": -62}), (50, {})])
    return "HenPeck"


def hay_bale(b):
    straw = [path("M %g %g L %g %g" % (x, -120 + (x * 7) % 18, x + 6, -10 - (x * 5) % 20), None, "#d9a93e", 3)
             for x in range(-84, 86, 16)]
    b.part("HayBale", (-100, -140, 200, 146), [rect(-96, -128, 192, 128, "#f1c95a", INK, 4, r=22)] + straw + [
        path("M -96 -70 L 96 -70", None, "#c9862d", 6), path("M -40 -128 L -40 0 M 40 -128 L 40 0", None, "#c9862d", 6),
        path("M -70 -128 Q -60 -146 -50 -128 M 20 -128 Q 34 -150 44 -128 M 60 -128 Q 66 -142 76 -128",
             None, "#d9a93e", 4)])
    b.part("HayTuft", (-50, -30, 100, 34), [path("M -44 0 Q -30 -28 -16 0 Q 0 -32 14 0 Q 30 -26 44 0 Z", "#f1c95a", INK, 3)])
    return "HayBale"


def barn(b):
    b.part("Barn", (0, -330, 330, 336), [
        path("M 10 -200 L 165 -320 L 320 -200 Z", "#b7483c"),
        rect(30, -210, 270, 210, "#d65a4a", INK, 4),
        path("M 10 -200 L 165 -320 L 320 -200", None, WHITE, 10),
        rect(135, -270, 60, 44, "#f4e6cf", INK, 4, r=6), path("M 135 -248 L 195 -248 M 165 -270 L 165 -226", None, INK, 3),
        rect(90, -150, 150, 150, "#5b3a2a", INK, 4)])
    b.part("BarnDoor", (0, -150, 76, 152), [
        rect(0, -150, 75, 150, "#f4e6cf", INK, 4), path("M 6 -144 L 69 -6 M 69 -144 L 6 -6", None, "#d65a4a", 8),
        rect(0, -150, 75, 150, None, INK, 4)])
    s = b.symbol("BarnDoors", frames=70, stops=[1])
    l = s.layer("left")
    l.place(1, "BarnDoor", x=90)
    l.key(2).move([(14, {"scale_x": 0.15}), (50, {"scale_x": 0.15}), (64, {"scale_x": 1}), (70, {})])
    r = s.layer("right")
    r.place(1, "BarnDoor", x=240, scale_x=-1)
    r.key(2).move([(14, {"scale_x": -0.15}), (50, {"scale_x": -0.15}), (64, {"scale_x": -1}), (70, {})])
    return "BarnDoors"


# [SECTION] pond
def duck(b, colour="#fbe36b"):
    b.part("DuckPic", (-56, -70, 116, 84), [
        path("M -50 -20 Q -56 -46 -36 -40 Q -10 -34 10 -30 Q 40 -34 40 -14 Q 30 6 -10 6 Q -44 6 -50 -20 Z", colour),
        path("M -22 -28 Q 0 -40 16 -22 Q -4 -12 -22 -28 Z", "#f2cf44", INK, 3),
        circle(30, -42, 18, colour), path("M 44 -42 L 60 -38 L 44 -32 Z", ORANGE, INK, 3),
        circle(34, -46, 3.5, INK, None)])
    s = b.symbol("DuckBob", frames=40)
    l = s.layer()
    l.place(1, "DuckPic")
    l.move([(20, {"y": 4, "rotation": -3}), (40, {"y": 0, "rotation": 0})])
    return "DuckBob"


def frog(b):
    b.part("Frog", (-46, -62, 92, 66), [
        ellipse(-26, -6, 18, 9, "#5fb35a"), ellipse(26, -6, 18, 9, "#5fb35a"),
        ellipse(0, -22, 36, 26, "#74c66c"),
        circle(-16, -44, 12, "#74c66c"), circle(16, -44, 12, "#74c66c"),
        circle(-16, -45, 6, WHITE, None), circle(16, -45, 6, WHITE, None),
        circle(-15, -45, 3.5, INK, None), circle(17, -45, 3.5, INK, None),
        path("M -14 -18 Q 0 -8 14 -18", None, INK, 3), ellipse(0, -12, 20, 8, "#b9e39a", None)])
    b.part("LilyPad", (-60, -20, 120, 40), [path("M 0 0 L 56 -6 A 56 16 0 1 1 50 8 Z", "#4fa65a", INK, 3)])
    return "Frog"


def dragonfly(b):
    b.part("DragonflyUp", (-40, -36, 80, 50), [
        ellipse(-14, -20, 18, 8, "#d8f0ff", INK, 2.5, extra='opacity="0.9" transform="rotate(-25 -14 -20)"'),
        ellipse(14, -20, 18, 8, "#d8f0ff", INK, 2.5, extra='opacity="0.9" transform="rotate(25 14 -20)"'),
        rect(-4, -18, 8, 44, "#3fa7c8", INK, 2.5, r=4), circle(0, -20, 7, "#3fa7c8", INK, 2.5)])
    b.part("DragonflyDown", (-40, -36, 80, 50), [
        ellipse(-16, -12, 18, 7, "#d8f0ff", INK, 2.5, extra='opacity="0.9" transform="rotate(10 -16 -12)"'),
        ellipse(16, -12, 18, 7, "#d8f0ff", INK, 2.5, extra='opacity="0.9" transform="rotate(-10 16 -12)"'),
        rect(-4, -18, 8, 44, "#3fa7c8", INK, 2.5, r=4), circle(0, -20, 7, "#3fa7c8", INK, 2.5)])
    flap(b, "DragonflyFlap", "DragonflyUp", "DragonflyDown", 4)
    s = b.symbol("DragonflyHover", frames=60)
    l = s.layer()
    l.place(1, "DragonflyFlap")
    l.move([(30, {"y": -10, "x": 6}), (60, {"y": 0, "x": 0})])
    return "DragonflyHover"


def stone(b):
    b.part("Stone", (-96, -96, 192, 100), [
        path("M -90 0 Q -96 -60 -40 -86 Q 20 -104 66 -70 Q 100 -40 90 0 Z", STONE),
        path("M -40 -70 Q -10 -84 20 -78", None, "#c7c7cf", 6), ellipse(40, -30, 14, 8, "#9a9aa5", None)])
    return "Stone"


def reeds(x, base, n=5):
    out = []
    for i in range(n):
        xx = x + i * 14
        h = 120 + (i * 37) % 50
        out += [path("M %g %g Q %g %g %g %g" % (xx, base, xx - 6, base - h / 2, xx + 4, base - h), None, GRASS_DARK, 5),
                ellipse(xx + 4, base - h + 10, 7, 20, WOOD_DARK, INK, 3)]
    return out


# [SECTION] garden
def sunflower(b):
    petals = [ellipse(math.cos(a) * 34, math.sin(a) * 34, 20, 10, YELLOW, INK, 3,
                      extra='transform="rotate(%g %g %g)"' % (math.degrees(a), math.cos(a) * 34, math.sin(a) * 34))
              for a in [i * math.pi * 2 / 12 for i in range(12)]]
    b.part("SunflowerHead", (-64, -64, 128, 128), petals + [circle(0, 0, 26, "#8a5a2b"),
                                                            circle(-8, -6, 3.5, INK, None), circle(8, -6, 3.5, INK, None),
                                                            path("M -9 6 Q 0 14 9 6", None, INK, 3)])
    b.part("SunflowerStem", (-40, -240, 80, 244), [
        path("M 0 0 Q -10 -120 0 -236", None, "#4f9a45", 9),
        path("M -2 -90 Q -40 -110 -34 -70 Q -18 -76 -2 -90 Z", LEAF),
        path("M 2 -140 Q 40 -160 34 -120 Q 18 -126 2 -140 Z", LEAF)])
    s = b.symbol("Sunflower", frames=40)
    s.layer("stem").place(1, "SunflowerStem")
    h = s.layer("head")
    h.place(1, "SunflowerHead", y=-240)
    h.move([(20, {"rotation": 6}), (40, {"rotation": 0})])
    return "Sunflower"


def watering_can(b):
    b.part("WateringCan", (-90, -90, 190, 96), [
        path("M 40 -50 L 84 -86 L 92 -78 L 52 -34 Z", "#59a4d8"),
        ellipse(88, -84, 10, 6, "#3f86bb", INK, 3, extra='transform="rotate(-40 88 -84)"'),
        path("M -50 -80 Q -90 -60 -60 -24", None, INK, 6),
        rect(-60, -80, 110, 80, "#6fb8e8", INK, 4, r=14), rect(-60, -62, 110, 12, "#59a4d8", None)])
    b.part("Drops", (-10, -10, 60, 80), [
        path("M 8 0 Q 14 12 8 16 Q 2 12 8 0 Z", "#6fc2f0", INK, 2), path("M 30 20 Q 36 32 30 36 Q 24 32 30 20 Z", "#6fc2f0", INK, 2),
        path("M 14 44 Q 20 56 14 60 Q 8 56 14 44 Z", "#6fc2f0", INK, 2)])
    return "WateringCan"


def bee(b):
    b.part("BeeBody", (-40, -30, 80, 56), [
        ellipse(0, 0, 28, 20, YELLOW), path("M -8 -19 L -8 19 M 8 -19 L 8 19", None, INK, 6),
        circle(24, -2, 12, YELLOW), circle(28, -5, 3, INK, None), path("M -28 0 L -38 0", None, INK, 4)])
    b.part("BeeWingUp", (-30, -52, 60, 40), [ellipse(-6, -32, 12, 18, "#eef8ff", INK, 2.5, extra='opacity="0.9"'),
                                             ellipse(10, -30, 10, 15, "#eef8ff", INK, 2.5, extra='opacity="0.9"')])
    b.part("BeeWingDown", (-30, -52, 60, 40), [ellipse(-10, -22, 16, 8, "#eef8ff", INK, 2.5, extra='opacity="0.9"'),
                                               ellipse(10, -22, 14, 7, "#eef8ff", INK, 2.5, extra='opacity="0.9"')])
    flap(b, "BeeWings", "BeeWingUp", "BeeWingDown", 2)
    s = b.symbol("Bee", frames=2)
    s.layer("body").place(1, "BeeBody")
    s.layer("wings").place(1, "BeeWings")
    return "Bee"


def snail(b):
    b.part("Snail", (-60, -70, 130, 76), [
        path("M -56 0 Q -50 -14 -20 -12 L 40 -12 Q 56 -14 60 -40 Q 66 -52 58 -58", "#f3c6a0", INK, 4),
        path("M 52 -56 L 46 -70 M 60 -56 L 66 -70", None, INK, 3),
        circle(0, -36, 32, "#e08e5a"), path("M 0 -36 m -20 0 a 20 20 0 1 1 20 20 a 12 12 0 1 1 -10 -14", None, INK, 4)])
    s = b.symbol("SnailCrawl", frames=300)
    l = s.layer()
    l.place(1, "Snail")
    l.move([(150, {"x": 60}), (300, {"x": 0})], ease="linear")
    return "SnailCrawl"


def flower_pot(b):
    b.part("FlowerPot", (-80, -200, 160, 206), P.flower(-28, -100, RED, YELLOW, 13, 90) + P.flower(24, -100, PINK, YELLOW, 12, 70) + [
        path("M -66 -100 L 66 -100 L 50 0 L -50 0 Z", "#d9774a"),
        rect(-74, -114, 148, 26, "#e9885a", INK, 4, r=8),
        path("M -40 -60 Q 0 -50 40 -60", None, "#f2a57e", 5)])
    return "FlowerPot"


# [SECTION] woods
def squirrel(b):
    b.part("Squirrel", (-80, -130, 150, 136), [
        path("M -20 -20 C -80 -20 -90 -120 -40 -126 C -10 -128 -4 -96 -30 -90 C -50 -80 -40 -40 -10 -30 Z", "#c76b38"),
        ellipse(10, -40, 30, 36, "#d67b44"), ellipse(16, -30, 16, 22, "#f2c9a0", None),
        circle(26, -82, 22, "#d67b44"), path("M 14 -100 L 12 -118 L 26 -104 Z", "#d67b44", INK, 3),
        circle(34, -86, 4, INK, None), circle(48, -78, 4, INK, None),
        ellipse(6, -4, 14, 7, "#c76b38"), ellipse(30, -4, 14, 7, "#c76b38")])
    b.part("Nut", (-14, -14, 28, 30), [ellipse(0, 4, 10, 11, "#b07a42"), path("M -11 -2 Q 0 -16 11 -2 Z", "#7a5230", INK, 3)])
    return "Squirrel"


def owl(b):
    body = [ellipse(0, -50, 42, 52, "#a07850"), ellipse(0, -38, 28, 34, "#e9d4b0", None),
            path("M -30 -96 L -24 -76 L -14 -90 Z M 30 -96 L 24 -76 L 14 -90 Z", "#a07850", INK, 3),
            path("M -4 -58 L 4 -58 L 0 -48 Z", ORANGE, INK, 2.5),
            path("M -20 -2 L -16 6 M 16 -2 L 20 6", None, ORANGE, 5)]
    b.part("OwlAsleep", (-50, -104, 100, 112), body + [path("M -26 -68 Q -18 -62 -10 -68 M 10 -68 Q 18 -62 26 -68", None, INK, 3.5)])
    b.part("OwlAwake", (-50, -104, 100, 112), body + [circle(-17, -68, 11, WHITE), circle(17, -68, 11, WHITE),
                                                      circle(-15, -68, 5, INK, None), circle(15, -68, 5, INK, None)])
    return "OwlAsleep"


def log(b):
    b.part("Log", (-150, -96, 300, 100), [
        rect(-130, -88, 250, 88, "#9a6239", INK, 4, r=40),
        path("M -70 -70 Q -20 -60 40 -72 M -90 -30 Q -30 -20 30 -34", None, "#7a4a29", 4),
        ellipse(110, -44, 34, 44, "#c48a56"), ellipse(110, -44, 20, 28, "#3b271b", INK, 3)])
    b.part("LogFront", (60, -96, 90, 100), [path("M 110 -88 A 34 44 0 0 1 110 0 A 34 44 0 0 0 110 -88 Z", "#c48a56", None)])
    return "Log"


def mushroom(x, base, s=1.0, cap=RED):
    return [rect(x - 10 * s, base - 36 * s, 20 * s, 36 * s, CREAM, INK, 3, r=6),
            path("M %g %g Q %g %g %g %g Z" % (x - 34 * s, base - 32 * s, x, base - 86 * s, x + 34 * s, base - 32 * s), cap, INK, 3),
            circle(x - 12 * s, base - 50 * s, 5 * s, WHITE, None), circle(x + 10 * s, base - 58 * s, 6 * s, WHITE, None)]


# [SECTION] seaside
def crab(b):
    b.part("Crab", (-70, -70, 140, 76), [
        path("M -30 -16 L -50 0 M -20 -12 L -34 4 M 30 -16 L 50 0 M 20 -12 L 34 4", None, RED, 5),
        ellipse(0, -24, 40, 24, "#ef6a5b"),
        path("M -36 -30 Q -56 -50 -50 -62 Q -40 -66 -40 -56 Q -46 -60 -48 -54 Q -44 -44 -30 -36", "#ef6a5b", INK, 3),
        path("M 36 -30 Q 56 -50 50 -62 Q 40 -66 40 -56 Q 46 -60 48 -54 Q 44 -44 30 -36", "#ef6a5b", INK, 3),
        path("M -10 -44 L -12 -58 M 10 -44 L 12 -58", None, INK, 3),
        circle(-12, -60, 6, WHITE), circle(12, -60, 6, WHITE), circle(-11, -60, 3, INK, None), circle(13, -60, 3, INK, None),
        path("M -10 -20 Q 0 -12 10 -20", None, INK, 3)])
    return "Crab"


def seagull(b):
    def gull(up):
        wing = ("M -4 -10 Q -10 -56 -40 -58 Q -20 -30 -14 -6 Z" if up else "M -4 -6 Q -30 10 -56 4 Q -30 -10 -14 -10 Z")
        return [ellipse(0, 0, 34, 18, WHITE), circle(28, -14, 14, WHITE), path("M 40 -16 L 56 -12 L 40 -6 Z", YELLOW, INK, 3),
                circle(31, -17, 3, INK, None), path("M -32 -2 L -48 -10 L -44 6 Z", "#c8d2da", INK, 3), path(wing, "#c8d2da", INK, 3)]
    b.part("GullUp", (-64, -64, 124, 88), gull(True))
    b.part("GullDown", (-64, -64, 124, 88), gull(False))
    flap(b, "GullFlap", "GullUp", "GullDown", 8)
    return "GullFlap"


def sandcastle(b):
    b.part("Sandcastle", (-120, -200, 240, 206), [
        rect(-100, -90, 200, 90, "#efcf86", INK, 4), rect(-110, -150, 60, 150, "#efcf86", INK, 4), rect(50, -150, 60, 150, "#efcf86", INK, 4),
        path("M -110 -150 L -110 -168 L -96 -168 L -96 -156 L -86 -156 L -86 -168 L -72 -168 L -72 -156 L -62 -156 L -62 -168 L -50 -168 L -50 -150",
             "#efcf86", INK, 4),
        path("M 50 -150 L 50 -168 L 64 -168 L 64 -156 L 74 -156 L 74 -168 L 88 -168 L 88 -156 L 98 -156 L 98 -168 L 110 -168 L 110 -150",
             "#efcf86", INK, 4),
        path("M -24 0 L -24 -40 Q 0 -64 24 -40 L 24 0 Z", "#c59a52", INK, 4),
        path("M 80 -168 L 80 -196", None, INK, 3), path("M 80 -196 L 104 -188 L 80 -180 Z", RED, INK, 3),
        circle(-60, -40, 6, "#d9b56a", None), circle(40, -60, 5, "#d9b56a", None)])
    return "Sandcastle"


def ball(b):
    b.part("Ball", (-44, -88, 88, 88), [circle(0, -44, 40, RED), path("M -40 -44 Q 0 -20 40 -44", None, INK, 3),
                                        path("M -26 -74 Q 0 -56 26 -74", WHITE, None), circle(0, -44, 40, None, INK, 4),
                                        circle(-14, -62, 7, WHITE, None, extra='opacity="0.7"')])
    return "Ball"


# [SECTION] rain
def umbrella(b):
    b.part("UmbrellaOpen", (-110, -190, 220, 196), [
        path("M 0 -150 L 0 -10 Q 0 6 -16 6 Q -30 6 -30 -8", None, INK, 6),
        path("M -104 -110 Q -100 -186 0 -186 Q 100 -186 104 -110 Q 86 -124 70 -110 Q 52 -126 35 -110 Q 18 -126 0 -110 "
             "Q -18 -126 -35 -110 Q -52 -126 -70 -110 Q -86 -124 -104 -110 Z", "#f08a5d"),
        path("M -35 -110 Q -30 -170 0 -186 Q 30 -170 35 -110", None, INK, 3), path("M 0 -186 L 0 -200", None, INK, 4)])
    b.part("UmbrellaShut", (-40, -196, 80, 202), [
        path("M 0 -150 L 0 -10 Q 0 6 -16 6 Q -30 6 -30 -8", None, INK, 6),
        path("M 0 -196 Q 26 -120 12 -70 L -12 -70 Q -26 -120 0 -196 Z", "#f08a5d")])
    return "UmbrellaShut"


def welly(b):
    b.part("Welly", (-70, -180, 150, 186), [
        path("M -46 -170 L 30 -170 L 34 -60 Q 80 -50 76 -10 L 76 0 L -46 0 Z", "#f7cf4a"),
        rect(-54, -184, 92, 24, "#f2b92c", INK, 4, r=10), rect(-46, -14, 122, 14, "#c98f1f", INK, 4, r=6),
        circle(-6, -110, 10, WHITE, None, extra='opacity="0.5"')])
    return "Welly"


def puddle_parts(b):
    b.part("Puddle", (-130, -30, 260, 60), [ellipse(0, 0, 120, 22, WATER), ellipse(-30, -4, 40, 6, "#b8e2f4", None)])
    b.part("Splash", (-90, -90, 180, 96), [
        path("M -60 0 Q -70 -40 -50 -60 M -20 -4 Q -24 -60 -10 -80 M 20 -4 Q 26 -60 12 -80 M 60 0 Q 70 -40 50 -60", None, WATER_DARK, 6),
        circle(-52, -70, 7, WATER), circle(-8, -86, 7, WATER), circle(14, -88, 6, WATER), circle(54, -70, 7, WATER)])


def rainbow():
    cols = [RED, ORANGE, YELLOW, "#7ccf6b", "#5aaed3", PURPLE]
    out = []
    for i, c in enumerate(cols):
        r = 300 - i * 22
        out.append(path("M %g 0 A %g %g 0 0 1 %g 0" % (-r, r, r, r), None, c, 22))
    return out


def raindrops(seed, w=300, h=300):
    out = []
    for i in range(18):
        x = (i * 53 + seed * 17) % w
        y = (i * 97 + seed * 31) % h
        out.append(path("M %g %g L %g %g" % (x, y, x - 4, y + 18), None, "#7fb6d9", 4))
    return out


# [SECTION] kitchen
def cat(b):
    tail = path("M 70 -20 Q 120 -10 110 -50 Q 104 -70 90 -62", None, INK, 12) + path("M 70 -20 Q 120 -10 110 -50 Q 104 -70 90 -62", None, "#8d8d99", 6)
    body = [ellipse(10, -34, 70, 36, "#9a9aa6"), path("M -10 -60 Q 10 -46 30 -60 M 20 -64 Q 40 -50 56 -62", None, "#7d7d89", 4)]
    b.part("CatAsleep", (-110, -104, 240, 108), [tail] + body + [
        circle(-56, -40, 32, "#9a9aa6"), path("M -82 -60 L -84 -90 L -62 -70 Z M -46 -70 L -30 -92 L -28 -62 Z", "#9a9aa6", INK, 3.5),
        path("M -72 -44 Q -66 -38 -60 -44 M -50 -44 Q -44 -38 -38 -44", None, INK, 3), ellipse(-56, -30, 5, 3.5, PINK, INK, 2)])
    b.part("CatAwake", (-110, -104, 240, 108), [tail] + body + [
        circle(-56, -44, 32, "#9a9aa6"), path("M -82 -64 L -84 -96 L -62 -74 Z M -46 -74 L -30 -96 L -28 -66 Z", "#9a9aa6", INK, 3.5),
        ellipse(-68, -48, 6, 8, "#9fd86b", INK, 2.5), ellipse(-44, -48, 6, 8, "#9fd86b", INK, 2.5),
        ellipse(-56, -34, 5, 3.5, PINK, INK, 2), path("M -64 -26 Q -56 -20 -48 -26", None, INK, 3),
        path("M -90 -36 L -110 -40 M -90 -30 L -110 -28 M -22 -36 L -2 -40 M -22 -30 L -2 -28", None, INK, 2)])
    return "CatAsleep"


def chair():
    return [rect(-90, -120, 20, 230, WOOD, INK, 4, r=6), rect(70, -10, 20, 120, WOOD, INK, 4, r=6),
            rect(-90, 60, 20, 50, WOOD, INK, 4, r=6), rect(-100, -10, 200, 26, "#c48a56", INK, 4, r=8),
            rect(-94, -130, 30, 130, "#c48a56", INK, 4, r=10), rect(-92, -24, 180, 20, "#e4564a", INK, 3, r=8)]


def clock(b):
    b.part("ClockFace", (-60, -60, 120, 200), [
        rect(-40, 20, 80, 110, "#b98250", INK, 4, r=10), circle(0, 0, 52, "#f6c36b"), circle(0, 0, 40, WHITE),
        path("M 0 -30 L 0 0 L 22 8", None, INK, 5), circle(0, 0, 4, INK, None)])
    b.part("Pendulum", (-20, 0, 40, 100), [path("M 0 0 L 0 70", None, "#8a6b3a", 4), circle(0, 78, 14, YELLOW, INK, 3)])
    return "ClockFace"


def kettle(b):
    b.part("Kettle", (-80, -120, 170, 126), [
        path("M 50 -40 L 86 -70 L 90 -60 L 60 -24 Z", "#5aa9c9"),
        path("M -50 -90 Q 0 -130 50 -90", None, INK, 7),
        path("M -66 0 Q -70 -90 0 -90 Q 70 -90 66 0 Z", "#6cc0e0"), rect(-20, -104, 40, 16, "#3f8fb0", INK, 3, r=6),
        circle(-20, -40, 10, WHITE, None, extra='opacity="0.5"')])
    b.part("Steam", (-40, -90, 80, 96), [path("M 0 0 Q -20 -20 0 -40 Q 20 -60 0 -80", None, WHITE, 10),
                                        path("M 0 0 Q -20 -20 0 -40 Q 20 -60 0 -80", None, "#dfe9ef", 4)])
    return "Kettle"


def basket(b):
    weave = [path("M %g -80 L %g 0" % (x, x + 6), None, "#b98240", 4) for x in range(-70, 72, 18)]
    b.part("Basket", (-96, -130, 192, 136), [
        path("M -70 -90 Q 0 -160 70 -90", None, "#b98240", 10), path("M -70 -90 Q 0 -160 70 -90", None, INK, 3),
        path("M -84 -86 L 84 -86 L 70 0 L -70 0 Z", "#deaa5c")] + weave + [
        rect(-90, -96, 180, 18, "#e8b86a", INK, 4, r=8)])
    b.part("Cloth", (-90, -130, 180, 60), [path("M -80 -86 Q -60 -126 -10 -110 Q 30 -128 80 -100 Q 60 -86 -80 -86 Z", "#e4564a"),
                                          path("M -50 -104 L -30 -112 M 10 -114 L 30 -108", None, WHITE, 5)])
    return "Basket"


# [SECTION] hills and night
def sheep(b):
    wool = blob(0, -58, 62, 42, bumps=9, depth=0.12)
    b.part("Sheep", (-80, -120, 170, 126), [
        rect(-40, -30, 14, 30, INK, None, r=6), rect(26, -30, 14, 30, INK, None, r=6),
        path(wool, WHITE), ellipse(62, -70, 24, 28, "#4a4048"),
        ellipse(46, -90, 14, 7, "#4a4048", INK, 3, extra='transform="rotate(-30 46 -90)"'),
        circle(68, -76, 4, WHITE, None), path("M 56 -56 Q 64 -52 72 -56", None, WHITE, 3),
        path(blob(56, -96, 18, 10, bumps=5, depth=0.2), WHITE, INK, 3)])
    return "Sheep"


def turbine(b):
    b.part("TurbineTower", (-14, -10, 28, 250), [path("M -6 0 L 6 0 L 10 240 L -10 240 Z", WHITE, "#9aa9b5", 3)])
    blade = "M -5 0 Q -8 -60 0 -110 Q 8 -60 5 0 Z"
    b.part("TurbineBlades", (-120, -120, 240, 240), [
        path(blade, WHITE, "#9aa9b5", 3, extra='transform="rotate(%d)"' % a) for a in (0, 120, 240)] + [circle(0, 0, 10, WHITE, "#9aa9b5", 3)])
    s = b.symbol("Turbine", frames=90)
    s.layer("tower").place(1, "TurbineTower")
    bl = s.layer("blades")
    bl.place(1, "TurbineBlades")
    bl.move([(30, {"rotation": 120}), (60, {"rotation": 240}), (90, {"rotation": 359})], ease="linear")
    return "Turbine"


def star(r=14, fill=YELLOW):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        rr = r if i % 2 == 0 else r * 0.45
        pts.append("%.1f %.1f" % (math.cos(a) * rr, math.sin(a) * rr))
    return [path("M " + " L ".join(pts) + " Z", fill, "#e0a82e", 2.5)]


def moon(b):
    face = [circle(0, 0, 70, "#fbf0b8", "#e8cf6a", 4), circle(-24, -20, 10, "#efe0a0", None), circle(26, 24, 14, "#efe0a0", None)]
    b.part("MoonSleepy", (-80, -80, 160, 160), face + [path("M -30 -2 Q -22 4 -14 -2 M 14 -2 Q 22 4 30 -2", None, INK, 4),
                                                      path("M -10 24 Q 0 30 10 24", None, INK, 4)])
    b.part("MoonHappy", (-80, -80, 160, 160), face + [circle(-22, -4, 6, INK, None), circle(22, -4, 6, INK, None),
                                                     path("M -18 20 Q 0 38 18 20", None, INK, 4),
                                                     circle(-36, 14, 8, PINK, None, extra='opacity="0.6"'),
                                                     circle(36, 14, 8, PINK, None, extra='opacity="0.6"')])
    b.part("MoonGlow", (-120, -120, 240, 240), [circle(0, 0, 112, "#fff6c8", None, extra='opacity="0.35"'),
                                                circle(0, 0, 90, "#fff6c8", None, extra='opacity="0.35"')])
    return "MoonSleepy"


def blanket(b):
    squares = []
    cols = ["#7fb6e6", "#f3a6b8", "#f7cf4a", "#9bd487"]
    for i in range(4):
        for j in range(2):
            squares.append(rect(-100 + i * 50, -60 + j * 30, 50, 30, cols[(i + j) % 4], None))
    b.part("Blanket", (-110, -70, 220, 76), squares + [rect(-100, -60, 200, 60, None, INK, 4, r=12)])
    b.part("Cushion", (-170, -60, 340, 66), [path("M -160 0 Q -170 -50 -120 -52 L 120 -52 Q 170 -50 160 0 Z", "#8c6bc0"),
                                             path("M -140 -30 L 140 -30", None, "#a68bd0", 5)])
    return "Blanket"


def firefly(b):
    b.part("Firefly", (-30, -30, 60, 60), [circle(0, 0, 22, "#f7e55a", None, extra='opacity="0.35"'), circle(0, 0, 15, "#fff7a8", None, extra='opacity="0.5"'),
                                           circle(0, 0, 9, "#f7e55a", INK, 2.5), ellipse(-6, -8, 6, 4, WHITE, INK, 2)])
    return "Firefly"


def balloons(b):
    out = []
    for x, c in ((-50, RED), (0, YELLOW), (50, "#5aaed3")):
        out += [path("M %g -120 Q %g -60 0 0" % (x, x * 0.5), None, INK, 2.5), ellipse(x, -150, 30, 38, c),
                path("M %g -112 L %g -104 L %g -104 Z" % (x, x - 6, x + 6), c, INK, 2.5),
                ellipse(x - 10, -164, 7, 11, WHITE, None, extra='opacity="0.6"')]
    b.part("Balloons", (-90, -196, 180, 200), out)
    return "Balloons"
