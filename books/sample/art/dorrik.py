"""Dorrik, drawn once: every page places these symbols, so he looks the same everywhere.

He stands facing right with his feet on y = 0 and his middle on x = 0, about 200 px wide and
190 px tall at scale 1.
"""
from kit import INK, CREAM, PINK, RED, YELLOW, WHITE, circle, ellipse, path, rect, group, text

FUR = "#c98a4b"
FUR_DARK = "#8a5630"
FUR_LIGHT = "#e8c193"
NOSE = "#2e211a"


def bone_body(scale=1.0):
    """The bone, centred on its origin: about 84 x 36."""
    s = scale
    knobs = [(-27 * s, -8 * s), (-27 * s, 8 * s), (27 * s, -8 * s), (27 * s, 8 * s)]
    under = [circle(x, y, 10 * s, CREAM, INK, 4) for x, y in knobs] + [rect(-27 * s, -7 * s, 54 * s, 14 * s, CREAM, INK, 4)]
    over = [circle(x, y, 10 * s - 2, CREAM, None) for x, y in knobs] + [rect(-26 * s, -5 * s, 52 * s, 10 * s, CREAM, None)]
    shine = [path("M %g %g L %g %g" % (-16 * s, -2 * s, 12 * s, -2 * s), None, WHITE, 3)]
    return under + over + shine


def add(b):
    """Adds Dorrik's symbols to bundle `b` (once) and returns the names to place."""
    if "Dorrik" in b.symbols:
        return
    b.part("DorrikTail", (-52, -80, 66, 94), [
        path("M -6 8 C -30 -2 -46 -30 -41 -63 C -39 -73 -27 -73 -27 -63 C -27 -40 -14 -22 9 -8 Z", FUR),
        ellipse(-34, -66, 7, 8, FUR_LIGHT, None)])
    legs = []
    for x, shade in ((-74, FUR_DARK), (34, FUR_DARK)):
        legs += [rect(x, -54, 26, 54, shade, INK, 4, r=12), ellipse(x + 15, -4, 17, 9, FUR_LIGHT)]
    near = []
    for x in (-52, 56):
        near += [rect(x, -54, 28, 54, FUR, INK, 4, r=13), ellipse(x + 16, -4, 18, 10, CREAM)]
    b.part("DorrikBody", (-104, -124, 200, 130), legs + [
        ellipse(-4, -68, 82, 48, FUR),
        ellipse(6, -44, 50, 20, FUR_LIGHT, None),
        ellipse(-34, -94, 24, 14, FUR_DARK, None),
    ] + near)
    head = [
        ellipse(-4, -48, 20, 26, FUR_DARK),                        # far ear
        circle(22, -44, 50, FUR),
        ellipse(60, -22, 33, 25, CREAM),
        path("M 70 -10 Q 60 0 48 -12", None, INK, 3.5),
        ellipse(88, -33, 13, 10, NOSE, INK, 3),
        ellipse(84, -37, 4, 2.5, WHITE, None),
        circle(22, -24, 9, PINK, None, extra='opacity="0.55"'),
        path("M 27 -74 Q 37 -80 47 -73", None, INK, 3.5),         # brow
        path("M -10 -84 C -34 -78 -40 -40 -28 -14 C -20 0 -4 -2 2 -16 C 8 -34 8 -62 -10 -84 Z", FUR_DARK),
        rect(-22, -6, 62, 18, RED, INK, 3.5, r=8),
        circle(16, 18, 9, YELLOW, INK, 3),
    ]
    b.part("DorrikHead", (-46, -100, 150, 132), head)
    b.part("DorrikEyeOpen", (24, -68, 26, 26), [circle(37, -55, 9, NOSE, None), circle(40, -58, 3.2, WHITE, None)])
    b.part("DorrikEyeShut", (24, -68, 26, 26), [path("M 28 -54 Q 37 -47 46 -54", None, NOSE, 4)])
    head_anim = b.symbol("DorrikHeadLife", frames=96)
    head_anim.layer("head").place(1, "DorrikHead")
    eye = head_anim.layer("eye")
    eye.place(1, "DorrikEyeOpen").place(78, "DorrikEyeShut").place(82, "DorrikEyeOpen")

    # Standing, wagging his tail and tilting his head now and then.
    d = b.symbol("Dorrik", frames=48)
    tail = d.layer("tail")
    tail.place(1, "DorrikTail", x=-72, y=-90, rotation=-12)
    tail.move([(7, {"rotation": 14}), (13, {"rotation": -12}), (19, {"rotation": 14}), (25, {"rotation": -12}),
               (48, {"rotation": -12})])
    d.layer("body").place(1, "DorrikBody")
    hl = d.layer("head")
    hl.place(1, "DorrikHeadLife", x=46, y=-98, scale=1.12)
    hl.move([(24, {"rotation": -5}), (48, {"rotation": 0})])

    # Asleep, curled up, breathing slowly.
    b.part("DorrikSleepBody", (-130, -110, 260, 116), [
        path("M -96 -24 C -130 -30 -134 -2 -100 -4 C -70 -6 -60 -4 -40 -10 L -60 -30 Z", FUR),
        ellipse(-10, -42, 100, 40, FUR),
        ellipse(-20, -62, 30, 14, FUR_DARK, None),
        ellipse(50, -10, 40, 11, CREAM),
        ellipse(-70, -10, 34, 10, FUR_LIGHT),
        circle(62, -52, 44, FUR),
        ellipse(94, -36, 28, 20, CREAM),
        ellipse(118, -44, 11, 8, NOSE, INK, 3),
        path("M 58 -62 Q 68 -55 78 -62", None, NOSE, 4),
        circle(66, -36, 8, PINK, None, extra='opacity="0.55"'),
        path("M 30 -86 C 6 -80 2 -44 14 -24 C 22 -12 38 -16 42 -30 C 46 -48 46 -72 30 -86 Z", FUR_DARK),
    ])
    sl = b.symbol("DorrikAsleep", frames=80)
    body = sl.layer("body")
    body.place(1, "DorrikSleepBody")
    body.move([(40, {"scale_y": 1.05, "scale_x": 1.02}), (80, {"scale_y": 1.0, "scale_x": 1.0})])
    b.part("Zed", (-20, -40, 40, 46), [text(0, 0, "z", 40, WHITE, stroke=INK, width=5)])
    for i, start in enumerate((1, 27, 54)):
        z = sl.layer("z%d" % i)
        if start > 1:
            z.key(1, empty=True)
        z.place(start, "Zed", x=120, y=-100, alpha=0, scale=0.5)
        z.move([(start + 8, {"alpha": 1, "x": 132, "y": -124, "scale": 0.8}),
                (min(start + 26, 80), {"alpha": 0, "x": 150, "y": -170, "scale": 1.2})], ease="linear")

    b.part("Bone", (-42, -22, 84, 44), bone_body())
