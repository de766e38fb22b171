"""The other-apps panel's icons: one 288 x 288 tile per sibling book (symbols Icon_<slug>,
drawn from 0,0 to 288,288) and the fallback tile (Icon_default), in a bundle of their own.
The build renders them with llyfr-thumb --area 0,0,288,288 at 72 x 72; five go into the book,
the others are served by the tests' server and never packaged.

  make.py icons OUT.llb
"""
import creatures as C
import props as P
from kit import *  # noqa: F401,F403

SIDE = 288
R = 60

# slug -> (Welsh name, English name); this book's own entry is "wendle".
BOOKS = [
    ("coed", "Coed y Gwdihŵ", "The Owl's Wood"),
    ("mor", "Môr Mawr Mali", "Mali's Big Sea"),
    ("wendle", "Dorrik a'r Esgyrn Cudd", "Dorrik and the Hidden Bones"),
    ("fferm", "Fferm Fach Fflur", "Fflur's Little Farm"),
    ("ser", "Cyfri'r Sêr", "Counting the Stars"),
    ("glaw", "Diwrnod Glawog", "A Rainy Day"),
    ("tren", "Trên Bach Tomos", "Tomos's Little Train"),
    ("draig", "Draig yn yr Ardd", "A Dragon in the Garden"),
    ("lleuad", "Lleuad yn y Llyn", "Moon in the Lake"),
    ("balwn", "Balŵn Bia", "Bia's Balloon"),
]
# Installed with the book; the rest come from the server.
PACKAGED = ["coed", "mor", "fferm", "ser", "glaw"]
# An app only the tests' newer list names.
EXTRA = ("enfys", "Enfys Elin", "Elin's Rainbow")


def _tile(b, name, top, low, body=()):
    """The tile: a rounded square with a two-colour sky, clipped art inside, an ink edge."""
    clip = '<defs><clipPath id="t"><rect x="4" y="4" width="280" height="280" rx="%d"/></clipPath></defs>' % (R - 4)
    inner = gradient("g", [(0, top), (1, low)]) + '<rect x="0" y="0" width="288" height="288" fill="url(#g)"/>'
    b.part(name, (0, 0, SIDE, SIDE), [clip, '<g clip-path="url(#t)">', inner] + list(body) +
           ["</g>", rect(4, 4, 280, 280, None, INK, 8, r=R - 4)])


def _icon(b, slug, tile, placed=()):
    s = b.symbol("Icon_" + slug)
    s.layer("tile").place(1, tile)
    for i, (symbol, x, y, scale) in enumerate(placed):
        s.layer("art%d" % i).place(1, symbol, x=x, y=y, scale=scale)
    return s


def _train():
    return [rect(40, 150, 150, 70, RED, INK, 5, r=14), rect(130, 96, 70, 124, RED, INK, 5, r=12),
            rect(146, 112, 38, 34, SKY_LOW, INK, 4, r=6), rect(60, 118, 30, 32, "#5b4636", INK, 4, r=6),
            rect(200, 170, 52, 50, YELLOW, INK, 5, r=10), circle(80, 228, 20, INK, None), circle(150, 228, 20, INK, None),
            circle(226, 228, 16, INK, None), circle(80, 228, 8, STONE, None), circle(150, 228, 8, STONE, None),
            circle(226, 228, 6, STONE, None), circle(70, 96, 14, WHITE, "#d6e6ee", 3), circle(92, 76, 18, WHITE, "#d6e6ee", 3)]


def _dragon():
    spikes = "".join(" L %g %g L %g %g" % (x + 14, 112 - (6 if i % 2 else 0), x + 28, 128) for i, x in enumerate(range(70, 190, 28)))
    return [path("M 70 128" + spikes + " Z", ORANGE, INK, 4),
            path("M 60 200 Q 40 120 130 120 Q 210 120 214 190 Q 230 230 262 214 Q 250 250 214 240 Q 150 250 60 200 Z",
                 "#7ccf6b"),
            ellipse(92, 150, 48, 40, "#7ccf6b"), circle(80, 140, 9, WHITE), circle(82, 140, 4, INK, None),
            path("M 50 162 Q 60 172 74 166", None, INK, 4), path("M 40 150 Q 20 140 16 156", None, ORANGE, 6),
            ellipse(140, 196, 40, 18, "#b8e6a6", None)] + P.flower(214, 276, PINK, YELLOW, 12, 40) + P.flower(
        246, 276, PURPLE, YELLOW, 10, 30)


def _default():
    # A closed book: what shows until an app's own icon is in.
    return [rect(70, 60, 148, 176, ORANGE, INK, 6, r=16), rect(84, 60, 18, 176, "#d9822b", None),
            rect(118, 96, 80, 18, WHITE, None, r=6), rect(118, 126, 60, 12, WHITE, None, r=6),
            path("M 70 220 Q 144 250 218 220", None, INK, 5)]


def build():
    b = Bundle("Icons")
    b.symbol("Icons").layer()
    exports = []

    _tile(b, "TileCoed", "#f6b98a", "#c9a2d9", P.tree(144, 300, 300, 150, 40, LEAF, LEAF_DARK))
    _icon(b, "coed", "TileCoed", [(C.owl(b).replace("Asleep", "Awake"), 144, 226, 1.5)])
    _tile(b, "TileMor", SKY, SKY_LOW, [group(P.sun(40), "translate(222 66)"), rect(0, 170, 288, 130, WATER, None),
                                       path("M 0 176 Q 36 160 72 176 T 144 176 T 216 176 T 288 176", None, WATER_DARK, 6),
                                       rect(0, 236, 288, 60, SAND, None)])
    _icon(b, "mor", "TileMor", [(C.crab(b), 130, 262, 1.3)])
    _tile(b, "TileFferm", SKY, SKY_LOW, P.ground(200, GRASS, GRASS_DARK, 288, 288, 8) + P.cloud(70, 60, 0.7))
    _icon(b, "fferm", "TileFferm", [(C.cow(b), 130, 250, 0.75)])
    stars = [group(C.star(r, YELLOW), "translate(%d %d)" % (x, y))
             for x, y, r in ((60, 70, 20), (140, 48, 14), (226, 90, 24), (90, 160, 16), (200, 190, 18), (60, 236, 12),
                             (150, 226, 22), (240, 250, 12))]
    _tile(b, "TileSer", NIGHT, NIGHT_LOW, stars)
    _icon(b, "ser", "TileSer")
    _tile(b, "TileGlaw", "#9fb6c6", "#d7e3ea", C.raindrops(3, 288, 288) + P.cloud(90, 50, 0.9) + P.cloud(210, 70, 0.8))
    _icon(b, "glaw", "TileGlaw", [(C.umbrella(b).replace("Shut", "Open"), 144, 250, 1.1)])
    _tile(b, "TileTren", SKY, SKY_LOW, P.ground(236, GRASS, GRASS_DARK, 288, 288, 4) + _train())
    _icon(b, "tren", "TileTren")
    _tile(b, "TileDraig", SKY_LOW, HILL_FAR, P.ground(240, GRASS, GRASS_DARK, 288, 288, 6) + _dragon())
    _icon(b, "draig", "TileDraig")
    _tile(b, "TileLleuad", NIGHT, NIGHT_LOW, [rect(0, 190, 288, 100, "#31407a", None),
                                              ellipse(144, 226, 50, 12, "#fbf0b8", None, extra='opacity="0.85"'), path("M 96 248 Q 144 240 192 248 M 110 264 Q 144 258 178 264", None, "#fbf0b8", 4)])
    C.moon(b)
    _icon(b, "lleuad", "TileLleuad", [("MoonGlow", 144, 110, 0.8), ("MoonHappy", 144, 110, 0.9)])
    _tile(b, "TileBalwn", SKY, SKY_LOW, P.cloud(70, 230, 0.8) + P.cloud(230, 250, 0.7))
    _icon(b, "balwn", "TileBalwn", [(C.balloons(b), 144, 270, 1.2)])
    _tile(b, "TileEnfys", SKY, SKY_LOW, [group(C.rainbow(), "translate(144 250) scale(0.55)")] + P.cloud(60, 244, 0.8) +
          P.cloud(226, 244, 0.8))
    _icon(b, "enfys", "TileEnfys")
    _tile(b, "TileDefault", CREAM, "#f1e3c4", _default())
    _icon(b, "default", "TileDefault")

    exports = [n for n in b.symbols if n.startswith("Icon_")]
    b.exports = exports
    return b


def slugs():
    """Every drawn icon's slug, the fallback's ("default") last."""
    return [s for s, _, _ in BOOKS if s != "wendle"] + [EXTRA[0], "default"]
