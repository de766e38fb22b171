"""Scenery and creatures shared by several pages, as SVG snippets in their own coordinates."""
import math

from kit import (INK, CREAM, WHITE, LEAF, LEAF_DARK, WOOD, WOOD_DARK, GRASS_DARK, YELLOW, ORANGE, PINK,
                 RED, PURPLE, circle, ellipse, path, rect, group, blob)


def sky(w, h, top, low, gid="sky"):
    return ['<defs><linearGradient id="%s" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="%s"/>'
            '<stop offset="1" stop-color="%s"/></linearGradient></defs>' % (gid, top, low),
            '<rect x="0" y="0" width="%d" height="%d" fill="url(#%s)"/>' % (w, h, gid)]


def hill(x0, x1, base, top, fill, stroke=None):
    mid = (x0 + x1) / 2
    return path("M %g %g Q %g %g %g %g Z" % (x0, base, mid, top * 2 - base, x1, base), fill, stroke, 3)


def ground(y, fill, edge, w=1024, h=768, wave=10):
    d = "M 0 %g" % y
    for i in range(9):
        x = (i + 1) * w / 8.0
        d += " Q %g %g %g %g" % (x - w / 16.0, y - wave * (1 if i % 2 else -1), x, y)
    d += " L %g %g L 0 %g Z" % (w, h, h)
    return [path(d, fill, None), path(d.split(" L ")[0], None, edge, 4)]


def cloud(cx, cy, s=1.0, fill=WHITE):
    return [path(blob(cx, cy, 70 * s, 34 * s, bumps=6, depth=0.18), fill, "#d6e6ee", 3)]


def sun(r=56):
    rays = []
    for i in range(12):
        a = math.pi * 2 * i / 12
        rays.append(path("M %g %g L %g %g" % (math.cos(a) * (r + 10), math.sin(a) * (r + 10),
                                              math.cos(a) * (r + 34), math.sin(a) * (r + 34)), None, "#f6b93b", 9))
    return rays + [circle(0, 0, r, YELLOW, "#f0a92e", 5),
                   circle(-18, -8, 6, INK, None), circle(18, -8, 6, INK, None),
                   path("M -20 14 Q 0 30 20 14", None, INK, 5),
                   circle(-30, 10, 8, PINK, None, extra='opacity="0.6"'), circle(30, 10, 8, PINK, None, extra='opacity="0.6"')]


def tree(x, base, h=260, crown=120, trunk=34, fill=LEAF, dark=LEAF_DARK, phase=0.0):
    return [rect(x - trunk / 2, base - h * 0.55, trunk, h * 0.55 + 6, WOOD, INK, 4, r=8),
            path(blob(x, base - h * 0.65, crown, crown * 0.85, bumps=8, depth=0.1, phase=phase), fill),
            path(blob(x - crown * 0.25, base - h * 0.72, crown * 0.45, crown * 0.35, bumps=6, depth=0.1), dark, None,
                 extra='opacity="0.35"')]


def bush(x, y, s=1.0, fill=LEAF):
    return [path(blob(x, y, 60 * s, 36 * s, bumps=6, depth=0.15), fill)]


def grass_tufts(points, fill=GRASS_DARK):
    out = []
    for x, y in points:
        out.append(path("M %g %g L %g %g M %g %g L %g %g M %g %g L %g %g" % (
            x - 10, y, x - 16, y - 22, x, y, x + 2, y - 28, x + 10, y, x + 18, y - 20), None, fill, 4))
    return out


def flower(x, y, petal=PINK, centre=YELLOW, r=12, stem=40):
    petals = [circle(x + math.cos(a) * r, y - stem + math.sin(a) * r, r * 0.8, petal, INK, 3)
              for a in [i * math.pi * 2 / 5 - math.pi / 2 for i in range(5)]]
    return [path("M %g %g Q %g %g %g %g" % (x, y, x - 6, y - stem / 2, x, y - stem), None, GRASS_DARK, 5)] + petals + [
        circle(x, y - stem, r * 0.6, centre, INK, 3)]


def fence(x0, x1, y, h=70):
    out = [rect(x0, y - h * 0.7, x1 - x0, 12, "#f4e6cf", INK, 3, r=5), rect(x0, y - h * 0.35, x1 - x0, 12, "#f4e6cf", INK, 3, r=5)]
    x = x0 + 6
    while x < x1 - 10:
        out.append(path("M %g %g L %g %g L %g %g L %g %g L %g %g Z" % (x, y, x, y - h + 10, x + 10, y - h, x + 20, y - h + 10, x + 20, y),
                        "#fbf3e4", INK, 3))
        x += 46
    return out


def butterfly_wings(colour=PURPLE, spot=YELLOW):
    return [ellipse(-16, -10, 16, 20, colour, INK, 3), ellipse(16, -10, 16, 20, colour, INK, 3),
            ellipse(-12, 12, 11, 13, colour, INK, 3), ellipse(12, 12, 11, 13, colour, INK, 3),
            circle(-16, -12, 5, spot, None), circle(16, -12, 5, spot, None),
            ellipse(0, 0, 4, 20, INK, None), path("M -2 -18 Q -8 -32 -12 -34 M 2 -18 Q 8 -32 12 -34", None, INK, 2.5)]


def bird(colour="#6fa8dc", wing_up=True):
    wing = ("M -6 -4 Q 4 -34 18 -30 Q 12 -14 6 -2 Z" if wing_up else "M -6 -2 Q 6 22 20 20 Q 12 6 6 -2 Z")
    return [ellipse(0, 0, 24, 17, colour), circle(20, -12, 12, colour),
            path("M 30 -14 L 42 -10 L 30 -6 Z", ORANGE, INK, 3),
            circle(23, -15, 3, INK, None), path("M -22 -2 L -36 -8 L -34 6 Z", colour, INK, 3),
            path(wing, "#9cc7ea", INK, 3)]


def bubble_rect(w, h, fill=WHITE, r=30):
    return [rect(6, 8, w, h, "#00000022", None, r=r), rect(0, 0, w, h, fill, INK, 4, r=r)]
