"""Dorrik's bones page (his home: ten rooms, one per bone hidden in the story) and the seed
clock game it leads to once every bone is found, with the talking clips of the library."""
import math
import os

import creatures
import dorrik
import props as P
from kit import *  # noqa: F401,F403
from pages import W, H, page, two_faces

# The talking clips of the bones page, spoken from speech/<id>_<lang>.txt into the library.
TALKING = ("dorrik_hidden_17_bones_sfx", "well_done_all_bones_sfx", "still_more_bones_sfx")


def library(b, sounds):
    if sounds:
        for clip in TALKING:
            for lang in ("cy", "en"):
                b.sound("%s_%s" % (clip, lang), os.path.join(sounds, "%s_%s.mp3" % (clip, lang)))


# [SECTION] the bones page
# Rooms in two rows of five, clear of the back arrow (x < 120 at y 330..430); each scales about
# its middle when it pops up.
ROOM_X = [220 + i * 176 for i in range(5)]
ROOM_Y = [268, 500]
ROOM_W, ROOM_H = 160, 172
WALLS = ["#fde2c4", "#fbf0b8", "#d6eefa", "#fbdde6", "#dfeccf", "#fff1cf", "#e4ddf5", "#f7e3cf", "#d9f0dc", "#dfe3f7"]
FLOORS = ["#c98a4b", "#d9a93e", "#8fc0d8", "#d99aa8", "#9ccf86", "#efcf86", "#a894cc", "#c9a27a", "#84bd66", "#8f98c8"]


def room_kennel(b):
    b.part("RoomKennel", (-130, -230, 260, 236), [
        path("M -110 -130 L 0 -222 L 110 -130 Z", RED),
        rect(-96, -140, 192, 140, "#e9b774", INK, 4),
        path("M -96 -100 L 96 -100 M -96 -60 L 96 -60 M -96 -20 L 96 -20", None, "#c98f4f", 4),
        path("M -46 0 L -46 -70 Q 0 -120 46 -70 L 46 0 Z", "#4a3426", INK, 4),
        path("M -120 -126 L 0 -226 L 120 -126", None, INK, 5)])
    return "RoomKennel"


def room_tree(b):
    b.part("RoomTree", (-80, -176, 160, 182), P.tree(0, 0, 170, 66, 22, LEAF, LEAF_DARK, phase=0.3))
    return "RoomTree"


# Per room k: the thing that hid bone k in story page k, its scale, and where the bone lies
# once found (x, y, rotation), in the room's coordinates (floor at y 48).
HIDERS = [
    (room_kennel, 0.46, (40, 36, -12)),
    (creatures.hay_bale, 0.55, (-34, 34, 16)),
    (creatures.stone, 0.6, (30, 30, -20)),
    (creatures.flower_pot, 0.48, (-38, 36, 24)),
    (creatures.log, 0.45, (0, -6, 0)),
    (creatures.sandcastle, 0.46, (38, 34, -28)),
    (creatures.welly, 0.52, (-36, 36, 70)),
    (creatures.basket, 0.55, (0, -38, -8)),
    (room_tree, 0.62, (36, 34, 14)),
    (creatures.blanket, 0.6, (0, 4, -14)),
]


def room(b, k):
    """Room k: frame 1 without its bone, frame 2 with it."""
    wall, floor = WALLS[k - 1], FLOORS[k - 1]
    hw, hh = ROOM_W / 2, ROOM_H / 2
    b.part("RoomBox%d" % k, (-hw - 8, -hh - 8, ROOM_W + 18, ROOM_H + 18), [
        rect(-hw + 4, -hh + 6, ROOM_W, ROOM_H, "#00000022", None, r=18),
        rect(-hw, -hh, ROOM_W, ROOM_H, wall, None, r=18),
        path("M %g 48 L %g 48 L %g %g Q %g %g %g %g L %g %g Q %g %g %g %g Z"
             % (-hw, hw, hw, hh - 18, hw, hh, hw - 18, hh, -hw + 18, hh, -hw, hh, -hw, hh - 18), floor, None),
        path("M %g 48 L %g 48" % (-hw, hw), None, INK, 3),
        rect(-hw, -hh, ROOM_W, ROOM_H, None, INK, 5, r=18),
        circle(-hw + 24, -hh + 24, 16, WHITE, INK, 3),
        text(-hw + 24, -hh + 32, str(k), 22, INK)])
    maker, scale, (bx, by, br) = HIDERS[k - 1]
    thing = maker(b)
    s = b.symbol("Room%d" % k, frames=2, stops=[1, 2])
    s.layer("wall").place(1, "RoomBox%d" % k)
    glow = s.layer("glow")
    glow.key(1, empty=True)
    glow.place(2, "BoneGlow", x=bx, y=by)
    s.layer("thing").place(1, thing, y=50, scale=scale)
    bone = s.layer("bone")
    bone.key(1, empty=True)
    bone.place(2, "Bone", x=bx, y=by, rotation=br, scale=0.72)
    stars = s.layer("stars")
    stars.key(1, empty=True)
    stars.place(2, "RoomStars")
    return "Room%d" % k


@page("swf/story/bones")
def bones_page(ctx):
    b = ctx.b
    ctx.background("DorrikHome", P.sky(W, H, SKY, SKY_LOW) + P.cloud(80, 90, 0.6) + P.cloud(960, 120, 0.7)
                   + P.ground(628, GRASS, GRASS_DARK)
                   + [rect(144, 150, 862, 484, "#00000018", None, r=10),
                      rect(138, 144, 862, 484, "#e9b774", INK, 6, r=10)]
                   + [path("M 138 %d L 1000 %d" % (y, y), None, "#d59b5c", 4) for y in range(186, 628, 44)]
                   + [path("M 112 168 L 569 26 L 1026 168 Z", RED, INK, 6),
                      path("M 150 160 L 569 44 L 988 160", None, "#b83e33", 8)]
                   + P.grass_tufts([(60, 700), (300, 730), (760, 720), (980, 700)]))
    b.part("BoneGlow", (-58, -58, 116, 116), [circle(0, 0, 52, "#fff3a8", None, extra='opacity="0.85"'),
                                              circle(0, 0, 36, "#ffe066", None, extra='opacity="0.7"')])
    b.part("RoomStars", (-80, -86, 160, 172), [
        path("M %g %g l 3 -8 l 3 8 l 8 3 l -8 3 l -3 8 l -3 -8 l -8 -3 Z" % (x, y), WHITE, INK, 2)
        for x, y in ((46, -62), (-44, 8))])

    def title(word):
        return [path("M -230 -46 Q 0 -66 230 -46 L 220 40 Q 0 24 -220 40 Z", "#fff4dc", INK, 5),
                text(0, 16, word, 52, "#e4564a", stroke=INK, width=6)]
    two_faces(b, "BonesTitle", title("Esgyrn Dorrik"), title("Dorrik's bones"), (-240, -72, 480, 120))
    ctx.put("BonesTitle", "dorrik_title", x=569, y=100)

    for k in range(1, 11):
        x, y = ROOM_X[(k - 1) % 5], ROOM_Y[(k - 1) // 5]
        # Drawn hidden: the page pops each room up in its turn, and a picture of the page
        # taken before it starts shows the home without them.
        ctx.put(room(b, k), "room_%d" % k, x=x, y=y, visible=False)

    ctx.put("Dorrik", "dorrik", x=560, y=742, scale=0.62)


# [SECTION] the seed clock game
# Ten mounds round a bed like the hours of a clock, mound 1 at the top and the rest clockwise;
# the seeds wait along the bottom, each coloured as the flower it grows. The bed sits low
# enough that the top mound's grown flower stays clear of the toolbar's handle.
BED_X, BED_Y, BED_RX, BED_RY = 512, 397, 330, 180
STEM = 110
BASE = -28  # where the plant comes out of the mound: the hole of its dug frame


def mound_at(k):
    a = math.radians(-90 + (k - 1) * 36)
    return BED_X + BED_RX * math.cos(a), BED_Y + BED_RY * math.sin(a)


def seed_at(k):
    return 130 + (k - 1) * 84, 704


# Kind n: petal colour, centre colour, form, petals.
FLOWERS = [
    (RED, "#3a2a1e", "round", 5),          # poppy
    (YELLOW, "#8a5630", "pointed", 12),    # sunflower
    (PINK, None, "cup", 0),                # tulip
    ("#5a8fe0", "#2c4c9a", "pointed", 8),  # cornflower
    (WHITE, YELLOW, "pointed", 14),        # daisy
    (PURPLE, YELLOW, "round", 5),          # violet
    (ORANGE, "#c96a1e", "round", 10),      # marigold
    ("#b68be0", None, "spike", 0),         # lavender
    ("#f27aa0", "#c94a74", "rose", 0),     # rose
    (YELLOW, ORANGE, "trumpet", 6),        # daffodil
]


def flower_head(petal, centre, form, n):
    """A flower head about 70 px across, centred on its origin."""
    if form == "cup":
        return [path("M -30 -28 Q -34 14 0 24 Q 34 14 30 -28 L 16 -10 L 0 -32 L -16 -10 Z", petal),
                path("M -10 -14 Q 0 6 10 -14", None, WHITE, 3, extra='opacity="0.6"')]
    if form == "spike":
        dots = [ellipse(((i % 2) * 2 - 1) * 8, 26 - i * 9, 9, 7, petal, INK, 2.5) for i in range(7)]
        return [path("M 0 30 L 0 -36", None, LEAF_DARK, 4)] + dots
    if form == "rose":
        return [circle(0, 0, 32, petal), path("M -16 4 Q -14 -18 6 -16 Q 22 -12 18 6 Q 12 22 -4 18 Q -14 12 -8 0 Q -2 -8 6 -4",
                                               None, centre, 4)]
    body = []
    for i in range(n):
        a = 360.0 * i / n
        if form == "round":
            body.append(circle(20 * math.cos(math.radians(a)), 20 * math.sin(math.radians(a)), 16, petal, INK, 3))
        else:
            body.append(ellipse(0, -21, 8 if n > 10 else 11, 19, petal, INK, 3, extra='transform="rotate(%g)"' % a))
    if form == "trumpet":
        body += [circle(0, 0, 15, centre, INK, 3), circle(0, 0, 8, "#e07b1e", None)]
    else:
        body.append(circle(0, 0, 13, centre, INK, 3))
    return body


def leaf(x, y, w, h, angle, fill):
    return ellipse(x, y, w, h, fill, INK, 3, extra='transform="rotate(%g %g %g)"' % (angle, x, y))


def plant_parts(b):
    """The three kind clips of the plant: frame n of each is flower kind n."""
    heads = b.symbol("FlowerHead", frames=10, stops=list(range(1, 11)))
    back = b.symbol("StemBack", frames=10, stops=list(range(1, 11)))
    front = b.symbol("LeavesFront", frames=10, stops=list(range(1, 11)))
    hl, bl, fl = heads.layer(), back.layer(), front.layer()
    for n, (petal, centre, form, count) in enumerate(FLOWERS, 1):
        green = LEAF if n % 2 else "#7cc46a"
        b.part("Head%d" % n, (-44, -44, 88, 88), flower_head(petal, centre, form, count))
        # Drawn from the ground (y 0) up to the head (y -STEM), so growing is scaling.
        b.part("Stem%d" % n, (-50, -STEM - 6, 100, STEM + 12), [
            path("M 0 0 Q %d -60 0 -%d" % (8 if n % 2 else -8, STEM), None, LEAF_DARK, 6),
            leaf(-20, -62, 20, 9, -30 - n * 2, green), leaf(20, -78, 18, 8, 28 + n, green)])
        b.part("Leaves%d" % n, (-48, -40, 96, 44), [leaf(-18, -14, 22 + n % 3 * 3, 9, -20, green),
                                                   leaf(18, -16, 22 + n % 2 * 4, 9, 22, green)])
        for layer, part in ((hl, "Head%d"), (bl, "Stem%d"), (fl, "Leaves%d")):
            layer.place(n, part % n)
    b.part("SeedBump", (-22, -16, 44, 20), [ellipse(0, -4, 16, 9, "#8a5a34", INK, 3), path("M -6 -8 Q 0 -14 6 -8", None, LEAF, 3)])


def plant(b, sounds_at):
    """`seed` inside a mound: 37 frames; the mound stops it on frames 2, 3, 11, 19, 28, 37."""
    plant_parts(b)
    s = b.symbol("Plant", frames=37)
    bump = s.layer("bump")
    bump.key(1, empty=True)
    bump.place(2, "SeedBump", y=BASE + 4)
    bump.key(11, empty=True)

    def grows(layer, symbol, name, stages, head=False):
        layer.place(1, symbol, name=name, scale=0.1, y=BASE, visible=False)
        first, *rest = stages
        layer.key(first[0] - 1, visible=False)
        layer.key(first[0], visible=True, **first[1])
        layer.move(rest, ease="back_out" if head else "quad_out")

    stem = [(3, 0.22), (11, 0.45), (19, 0.7), (28, 0.9), (37, 1.0)]
    grows(s.layer("back"), "StemBack", "seedAnimBack",
          [(f, {"scale_x": 0.5 + sc / 2, "scale_y": sc, "y": BASE}) for f, sc in stem])
    grows(s.layer("front"), "LeavesFront", "seedAnimFront",
          [(f, {"scale": 0.3 + sc * 0.7, "y": BASE}) for f, sc in stem[1:]])
    grows(s.layer("head"), "FlowerHead", "flowerHead",
          [(12, {"scale": 0.12, "y": BASE - STEM * 0.47}), (19, {"scale": 0.4, "y": BASE - STEM * 0.7}),
           (28, {"scale": 0.85, "y": BASE - STEM * 0.9}), (37, {"scale": 1.0, "y": BASE - STEM})], head=True)
    for frame, name in sounds_at:
        s.sound_at(frame, name)
    return "Plant"


def watering(b, pour):
    """`water` inside a mound: a can tips, pours on the plant and comes back (frames 1 to 14,
    nothing on frame 1)."""
    creatures.watering_can(b)
    s = b.symbol("Watering", frames=14)
    can = s.layer("can")
    can.key(1, empty=True)
    can.place(2, "WateringCan", x=-74, y=-78, scale=0.5, rotation=0)
    can.move([(5, {"rotation": 34}), (11, {"rotation": 34}), (14, {"rotation": 0})], ease="quad_out")
    drops = s.layer("drops")
    drops.key(1, empty=True)
    drops.place(5, "Drops", x=-16, y=-96, scale=0.8, alpha=0)
    drops.move([(7, {"alpha": 1}), (11, {"y": -62, "alpha": 1}), (13, {"y": -52, "alpha": 0})], ease="linear")
    drops.key(14, empty=True)
    if pour:
        s.sound_at(2, pour)
    return "Watering"


def mound_parts(b):
    heap = "M -78 8 Q -74 -34 -30 -42 Q 0 -50 30 -42 Q 74 -34 78 8 Z"
    specks = [circle(x, y, 3.5, "#6e4424", None) for x, y in ((-40, -14), (-12, -30), (22, -20), (48, -8), (-58, 0), (6, -6))]
    b.part("MoundPlain", (-92, -64, 184, 80), [path(heap, "#a8703f")] + specks)
    b.part("MoundGlow", (-92, -64, 184, 80), [path(heap, None, "#ffe066", 16, extra='opacity="0.8"'), path(heap, "#c08450")] + specks
           + [path("M %g %g l 4 -10 l 4 10 l 10 4 l -10 4 l -4 10 l -4 -10 l -10 -4 Z" % (x, y), WHITE, INK, 2)
              for x, y in ((-70, -40), (62, -46))])
    b.part("MoundDug", (-92, -64, 184, 80), [path(heap, "#9a6336")] + specks[:3]
           + [ellipse(0, -30, 30, 9, "#4a2e1a", INK, 3), path("M 34 -36 Q 44 -50 56 -38 Z", "#8a5a34", INK, 2.5)])


@page("swf/story/clock_game")
def clock_game(ctx):
    b = ctx.b
    ctx.background("SeedGarden", P.sky(W, H, "#bfe3f5", "#eaf6e0") + P.cloud(150, 70, 0.6) + P.cloud(880, 60, 0.5)
                   + P.ground(150, GRASS, GRASS_DARK, wave=6)
                   + [ellipse(BED_X, BED_Y + 8, BED_RX + 100, BED_RY + 80, "#00000018", None),
                      ellipse(BED_X, BED_Y, BED_RX + 96, BED_RY + 76, "#8a5a34", INK, 6),
                      ellipse(BED_X, BED_Y, BED_RX + 70, BED_RY + 52, "#7a4e2c", None, extra='opacity="0.6"'),
                      circle(BED_X, BED_Y, 86, CREAM, INK, 6), circle(BED_X, BED_Y, 70, None, "#d9c39a", 3)]
                   + [path("M %g %g L %g %g" % (BED_X + 60 * math.cos(math.radians(a)), BED_Y + 60 * math.sin(math.radians(a)),
                                                BED_X + 74 * math.cos(math.radians(a)), BED_Y + 74 * math.sin(math.radians(a))),
                           None, INK, 4) for a in range(-90, 270, 36)]
                   + [path("M %d %d L %d %d" % (BED_X, BED_Y, BED_X, BED_Y - 52), None, INK, 7),
                      path("M %d %d L %d %d" % (BED_X, BED_Y, BED_X + 38, BED_Y + 14), None, INK, 7),
                      circle(BED_X, BED_Y, 8, RED, INK, 3)]
                   + [rect(90, 662, 844, 86, "#00000020", None, r=20), rect(84, 656, 844, 86, "#d9a36a", INK, 5, r=20),
                      path("M 104 700 L 908 700", None, "#c08450", 4)]
                   + P.grass_tufts([(40, 700), (980, 690), (40, 220), (990, 240)]))

    mound_parts(b)
    rustle, sprout = ctx.sound("rustle"), ctx.sound("sprout")
    plant(b, [(2, rustle)] + [(f, sprout) for f in (3, 11, 19, 28)])
    watering(b, ctx.sound("pour"))
    m = b.symbol("Mound", frames=3, stops=[1, 2, 3])
    m.layer("earth").place(1, "MoundPlain").place(2, "MoundGlow").place(3, "MoundDug")
    # One plant and one can on all three frames: they keep growing and pouring whatever
    # the earth shows.
    m.layer("seed").place(1, "Plant", name="seed")
    m.layer("water").place(1, "Watering", name="water")
    for k in range(1, 11):
        x, y = mound_at(k)
        ctx.put("Mound", "mound%d" % k, x=round(x), y=round(y))

    for n, (petal, centre, form, count) in enumerate(FLOWERS, 1):
        b.part("SeedToken%d" % n, (-34, -34, 68, 68), [
            ellipse(2, 4, 24, 30, "#00000026", None),
            path("M 0 -30 Q 26 -8 22 10 Q 16 30 0 30 Q -16 30 -22 10 Q -26 -8 0 -30 Z", petal, INK, 4),
            path("M -8 -14 Q -2 -22 4 -20", None, WHITE, 4, extra='opacity="0.7"'),
            group(flower_head(petal if petal != WHITE else "#f4f4f4", centre or "#ffffff", form, count), "translate(0 8) scale(0.3)")])
        x, y = seed_at(n)
        # The origin is the middle of the seed: a dragged seed sits under the finger.
        ctx.put("SeedToken%d" % n, "seed%d" % n, x=x, y=y)

    ctx.put("Dorrik", "dorrik", x=62, y=640, scale=0.45)
