"""The sample book's pages: one function per page builds its bundle."""
import os

import dorrik
import props as P
import toys
from kit import *  # noqa: F401,F403  (palette and drawing helpers)

W, H = 1024, 768
_PAGES = {}


def page(path):
    def register(fn):
        _PAGES[path] = fn
        return fn
    return register


def build(path, sounds):
    if path not in _PAGES:
        raise SystemExit("no artwork for page %s" % path)
    b = Bundle("Page")
    dorrik.add(b)
    scene = b.symbol("Scene")
    root = b.symbol("Page")
    root.layer("scene").place(1, "Scene", name="scene")
    ctx = Ctx(b, scene, sounds)
    # Story pages keep their ground objects clear of the text bubble along the bottom.
    ctx.lift = 45 if "/story_" in path else 0
    _PAGES[path](ctx)
    return b


class Ctx:
    def __init__(self, b, scene, sounds):
        self.b = b
        self.scene = scene
        self.sounds = sounds

    def background(self, name, body):
        self.b.part(name, (0, 0, W, H), body)
        self.scene.layer("background").place(1, name)

    lift = 0

    def put(self, symbol, name=None, lift=True, **props):
        """Places a symbol on the scene (above what was placed before). Objects are raised by
        the page's lift unless they belong to the background's fixed places (lift=False)."""
        if lift and self.lift:
            props["y"] = props.get("y", 0) - self.lift
        self.scene.layer(name or symbol).place(1, symbol, name=name, **props)

    def put_below_last(self, symbol, name, **props):
        """Places a symbol just under the object placed last (a perch under a bird)."""
        props["y"] = props.get("y", 0) - self.lift
        self.scene.layers.insert(len(self.scene.layers) - 1, Layer(name).place(1, symbol, **props))

    def sound(self, name):
        """A sound effect of the book, carried in this bundle."""
        if self.sounds:
            self.b.sound(name, os.path.join(self.sounds, name + ".mp3"))
        return name

    def tap(self, name, rest, frames, waypoints, sound=None, sound_frame=2, ease="sine_in_out"):
        """A clip that rests on frame 1 and plays `waypoints` once when started: the rest
        symbol moves through them and back."""
        s = self.b.symbol(name, frames=frames, stops=[1])
        l = s.layer("body")
        l.place(1, rest)
        l.key(2)
        l.move(waypoints, ease=ease)
        if sound:
            s.sound_at(sound_frame, self.sound(sound))
        return s


def dorrik_hop(ctx, bark=True):
    """Dorrik who hops when tapped (or when the story says so)."""
    s = ctx.tap("DorrikHop", "Dorrik", 24, [
        (4, {"scale_y": 0.9, "scale_x": 1.06}),
        (10, {"y": -70, "scale_y": 1.06, "scale_x": 0.96}),
        (16, {"y": 0, "scale_y": 0.92, "scale_x": 1.06}),
        (20, {"scale_y": 1.0, "scale_x": 1.0}),
        (24, {})], sound="woof" if bark else None)
    return s


@page("lineup")
def lineup(ctx):
    ctx.background("bg_lineup", P.sky(W, H, SKY, SKY_LOW) + P.ground(560, GRASS, GRASS_DARK))
    dorrik_hop(ctx)
    ctx.put("DorrikHop", "dorrik", x=300, y=600)
    ctx.put("DorrikAsleep", "sleep", x=700, y=600)
    ctx.put("Bone", "bone", x=520, y=300)


def hider(ctx, cover, bone, frames, cover_moves, bone_moves, bone_behind=True, extra=None):
    """The clip that hides the page's bone: `cover` (a symbol) with the bone `seed` peeking
    out; a tap plays the moves once and comes back to rest."""
    s = ctx.b.symbol("SeedBtn", frames=frames, stops=[1])

    def bone_layer():
        l = s.layer("bone")
        l.place(1, "Bone", name="seed", **bone)
        if bone_moves:
            l.key(2)
            l.move(bone_moves)

    def cover_layer():
        l = s.layer("cover")
        l.place(1, cover)
        if cover_moves:
            l.key(2)
            l.move(cover_moves)

    if bone_behind:
        bone_layer()
        cover_layer()
    else:
        cover_layer()
        bone_layer()
    if extra:
        extra(s)
    if ctx.sounds:
        s.sound_at(2, ctx.sound("rustle"))
    return "SeedBtn"


def wobble(frames, amount=5, start=2):
    """Rotation waypoints of a short wobble, ending at rest."""
    step = max(3, (frames - start) // 6)
    pts = []
    f = start
    for i, a in enumerate((amount, -amount, amount * 0.6, -amount * 0.6, 0)):
        f += step
        pts.append((min(f, frames - 1), {"rotation": a}))
    pts.append((frames, {"rotation": 0}))
    return pts


def hop(frames, height=60, start=2):
    mid = start + (frames - start) // 2
    return [(start + 3, {"scale_y": 0.9}), (mid, {"y": -height, "scale_y": 1.05}),
            (frames - 3, {"y": 0, "scale_y": 0.92}), (frames, {"scale_y": 1.0})]


def sound_if(ctx, sym, frame, name):
    if ctx.sounds:
        ctx.b.symbols[sym].sound_at(frame, ctx.sound(name))


# [SECTION] story pages
@page("swf/story/story_1")
def story_1(ctx):
    b = ctx.b
    ctx.background("Garden", P.sky(W, H, SKY, SKY_LOW)
                   + [P.hill(-200, 500, 560, 380, HILL_FAR), P.hill(300, 1200, 560, 400, HILL_FAR)]
                   + P.cloud(520, 140, 0.9) + P.cloud(860, 90, 0.7)
                   + P.ground(540, GRASS, GRASS_DARK)
                   + P.fence(0, 1024, 560, 80)
                   + [path("M 560 768 Q 600 660 760 610 L 860 610 Q 760 680 760 768 Z", SAND, None)]
                   + P.grass_tufts([(60, 640), (250, 700), (950, 690), (480, 720)]))
    b.part("SunFace", (-100, -100, 200, 200), P.sun())
    s = b.symbol("Sun", frames=90)
    l = s.layer()
    l.place(1, "SunFace")
    l.move([(45, {"rotation": 8, "scale": 1.05}), (90, {"rotation": 0, "scale": 1.0})])
    ctx.put("Sun", "sun", x=120, y=110)

    b.part("Kennel", (-130, -230, 260, 236), [
        path("M -110 -130 L 0 -222 L 110 -130 Z", RED),
        rect(-96, -140, 192, 140, "#e9b774", INK, 4),
        path("M -96 -100 L 96 -100 M -96 -60 L 96 -60 M -96 -20 L 96 -20", None, "#c98f4f", 4),
        path("M -46 0 L -46 -70 Q 0 -120 46 -70 L 46 0 Z", "#4a3426", INK, 4),
        path("M -120 -126 L 0 -226 L 120 -126", None, "#b83e33", 14), path("M -120 -126 L 0 -226 L 120 -126", None, INK, 3),
        rect(-44, -176, 88, 26, CREAM, INK, 3, r=8), text(0, -156, "DORRIK", 18, INK)])
    hider(ctx, "Kennel", {"x": -104, "y": -14, "rotation": -14}, 34,
          wobble(34, 4), [(8, {"x": -150, "y": -90, "rotation": 40}), (16, {"x": -170, "y": -60, "rotation": 200}),
                         (26, {"x": -104, "y": -14, "rotation": 346}), (34, {"rotation": 346})])
    ctx.put("SeedBtn", "seed_btn", x=800, y=600)

    b.part("FlowerBunch", (-80, -110, 160, 116), P.flower(-40, 0, PINK, YELLOW, 12, 70) + P.flower(0, 0, YELLOW, ORANGE, 14, 96)
           + P.flower(40, 0, PURPLE, YELLOW, 12, 64) + P.grass_tufts([(-30, 4), (0, 6), (30, 4)]))
    ctx.tap("Flowers", "FlowerBunch", 40, wobble(40, 8))
    ctx.put("Flowers", "flowers", x=150, y=640)

    b.part("ButterflyUp", (-40, -40, 80, 80), P.butterfly_wings())
    b.part("ButterflyDown", (-40, -40, 80, 80), [group(P.butterfly_wings(), "scale(0.45 1)")])
    creatures.flap(b, "ButterflyFlap", "ButterflyUp", "ButterflyDown", 8)
    ctx.tap("Butterfly", "ButterflyFlap", 80, [
        (14, {"x": 120, "y": -160, "rotation": 15}), (30, {"x": 320, "y": -120, "rotation": -10}),
        (46, {"x": 220, "y": -260, "rotation": 10}), (64, {"x": 60, "y": -140, "rotation": -5}), (80, {"x": 0, "y": 0, "rotation": 0})])
    ctx.put("Butterfly", "butterfly", x=150, y=520)

    b.part("BonesPile", (-80, -60, 160, 66), [group(dorrick_bone(), "translate(-30 -14) rotate(-12)"),
                                               group(dorrick_bone(), "translate(30 -12) rotate(14)"),
                                               group(dorrick_bone(), "translate(0 -36) rotate(-4)")])
    ctx.tap("BonesPile2", "BonesPile", 30, hop(30, 30))
    ctx.put("BonesPile2", "bones_pile", x=560, y=630)

    dorrik_hop(ctx)
    ctx.put("DorrikHop", "dorrik", x=380, y=620)


def dorrick_bone():
    return dorrik.bone_body()


import creatures  # noqa: E402


def farm_sky(name_hint=""):
    return (P.sky(W, H, SKY, SKY_LOW) + P.cloud(300, 110, 0.8) + P.cloud(760, 150, 1.0)
            + [P.hill(-300, 600, 560, 360, HILL_FAR), P.hill(400, 1300, 560, 380, HILL)])


@page("swf/story/story_2")
def story_2(ctx):
    b = ctx.b
    ctx.background("Farm", farm_sky() + P.ground(540, GRASS, GRASS_DARK) + P.fence(620, 1024, 560, 70)
                   + [path("M 0 560 Q 200 600 260 768 L 0 768 Z", EARTH, None, extra='opacity="0.35"')]
                   + P.grass_tufts([(420, 700), (700, 720), (980, 650), (160, 690)]))
    creatures.barn(b)
    ctx.put("Barn", "barn", x=40, y=560)
    ctx.put("BarnDoors", "barn_door", x=40, y=560)
    sound_if(ctx, "BarnDoors", 2, "creak")

    hay = creatures.hay_bale(b)
    hider(ctx, hay, {"x": 40, "y": -126, "rotation": 12}, 36, wobble(36, 5),
          [(10, {"y": -200, "rotation": 60}), (18, {"y": -210, "rotation": 190}), (28, {"y": -126, "rotation": 372}),
           (36, {"rotation": 372})], bone_behind=True,
          extra=lambda s: s.layer("tuft").place(1, "HayTuft", x=40, y=-122))
    ctx.put("SeedBtn", "seed_btn", x=915, y=615)

    rest = creatures.cow(b)
    ctx.tap("Cow", rest, 60, [(10, {"rotation": -3}), (30, {"rotation": 3}), (50, {"rotation": -2}), (60, {"rotation": 0})],
            sound="moo")
    ctx.put("Cow", "cow", x=610, y=610)

    hen = creatures.hen(b)
    ctx.tap("Hen", hen, 30, hop(30, 50), sound="cluck")
    ctx.put("Hen", "hen", x=130, y=655)

    dorrik_hop(ctx)
    ctx.put("DorrikHop", "dorrik", x=330, y=645, scale=0.85)


@page("swf/story/story_3")
def story_3(ctx):
    b = ctx.b
    ctx.background("Pond", P.sky(W, H, SKY, SKY_LOW) + P.cloud(700, 100, 0.8)
                   + P.tree(120, 470, 300, 110) + P.tree(900, 460, 280, 100, phase=0.4) + P.tree(640, 440, 220, 80, phase=0.2)
                   + P.ground(430, GRASS, GRASS_DARK)
                   + [ellipse(500, 540, 380, 95, WATER), ellipse(500, 548, 330, 70, WATER_DARK, None, extra='opacity="0.35"'),
                      path("M 300 520 Q 340 512 380 520 M 560 560 Q 610 552 660 560", None, WHITE, 4)]
                   + creatures.reeds(130, 560) + creatures.reeds(820, 540, 4)
                   + P.grass_tufts([(60, 700), (300, 710), (720, 700), (960, 690)]))
    creatures.frog(b)
    ctx.put("LilyPad", "pad_1", x=330, y=560)
    ctx.put("LilyPad", "pad_2", x=560, y=590, scale=0.8)
    ctx.tap("FrogHop", "Frog", 40, [(4, {"scale_y": 0.85}), (14, {"x": 110, "y": -110, "scale_y": 1.1}),
                                    (22, {"x": 230, "y": 30, "scale_y": 0.9}), (30, {"x": 120, "y": -80}),
                                    (38, {"x": 0, "y": 0, "scale_y": 1.0}), (40, {})], sound="ribbit")
    ctx.put("FrogHop", "frog", x=330, y=556)

    duck = creatures.duck(b)
    s = b.symbol("Ducks", frames=240)
    for i, (dx, dy, sc) in enumerate(((0, 0, 1.0), (-90, 20, 0.7), (-160, 30, 0.7))):
        l = s.layer("duck%d" % i)
        l.place(1, duck, x=dx, y=dy, scale=sc)
        l.move([(120, {"x": dx + 180}), (121, {"scale_x": -sc}), (239, {"x": dx}), (240, {"scale_x": sc})], ease="linear")
    ctx.tap("Duck", "Ducks", 24, hop(24, 20), sound="quack")
    ctx.put("Duck", "duck", x=600, y=520)

    stone = creatures.stone(b)
    hider(ctx, stone, {"x": -70, "y": -16, "rotation": -20}, 36,
          [(8, {"rotation": 12, "y": -16}), (20, {"rotation": 14, "y": -20}), (30, {"rotation": 0, "y": 0}), (36, {})],
          [(10, {"x": -120, "y": -60, "rotation": 10}), (22, {"x": -110, "y": -16, "rotation": -20}), (36, {})])
    ctx.put("SeedBtn", "seed_btn", x=880, y=640)

    fly = creatures.dragonfly(b)
    ctx.tap("Dragonfly", fly, 50, [(12, {"x": -160, "y": -60}), (26, {"x": -60, "y": -140}), (40, {"x": 60, "y": -40}),
                                   (50, {"x": 0, "y": 0})])
    ctx.put("Dragonfly", "dragonfly", x=760, y=300)

    dorrik_hop(ctx)
    ctx.put("DorrikHop", "dorrik", x=150, y=650, scale=0.85)


@page("swf/story/story_4")
def story_4(ctx):
    b = ctx.b
    beds = []
    for x, c in ((70, PINK), (150, YELLOW), (230, PURPLE), (640, RED), (720, PINK), (800, YELLOW), (880, PURPLE), (960, ORANGE)):
        beds += P.flower(x, 520, c, YELLOW if c != YELLOW else ORANGE, 12, 60 + (x * 7) % 30)
    ctx.background("GardenBeds", P.sky(W, H, SKY, SKY_LOW) + P.cloud(420, 120, 0.9)
                   + [rect(0, 380, 1024, 160, "#d8edc4", None)] + P.bush(80, 470, 1.3) + P.bush(960, 470, 1.2)
                   + P.ground(520, GRASS, GRASS_DARK) + beds
                   + [path("M 380 768 Q 420 620 520 560 L 600 560 Q 560 640 600 768 Z", SAND, None)]
                   + P.grass_tufts([(60, 690), (300, 700), (760, 710), (980, 690)]))
    sf = creatures.sunflower(b)
    ctx.tap("SunflowerNod", sf, 40, wobble(40, 7))
    ctx.put("SunflowerNod", "sunflower", x=130, y=630)

    creatures.watering_can(b)
    s = b.symbol("Can", frames=60, stops=[1])
    l = s.layer("can")
    l.place(1, "WateringCan")
    l.key(2).move([(12, {"rotation": 28}), (46, {"rotation": 28}), (58, {"rotation": 0}), (60, {})])
    d = s.layer("drops")
    d.key(1, empty=True)
    d.place(14, "Drops", x=84, y=-30, alpha=0)
    d.move([(18, {"alpha": 1}), (30, {"y": 10}), (31, {"y": -30}), (42, {"y": 10, "alpha": 1}), (46, {"alpha": 0})], ease="linear")
    d.key(47, empty=True)
    sound_if(ctx, "Can", 14, "splash")
    ctx.put("Can", "watering_can", x=330, y=630)

    pot = creatures.flower_pot(b)
    hider(ctx, pot, {"x": 46, "y": -120, "rotation": 60}, 36, wobble(36, 4),
          [(10, {"y": -200, "rotation": 80}), (20, {"y": -190, "rotation": 260}), (30, {"y": -120, "rotation": 420}), (36, {})],
          bone_behind=True)
    ctx.put("SeedBtn", "seed_btn", x=860, y=630)

    creatures.snail(b)
    ctx.put("SnailCrawl", "snail", x=230, y=650, scale=0.6)

    bee = creatures.bee(b)
    s = b.symbol("BeeFlight", frames=120, stops=[1])
    l = s.layer()
    l.place(1, bee)
    l.key(2).move([(20, {"x": -160, "y": -60}), (40, {"x": -300, "y": 20}), (60, {"x": -160, "y": 90}), (80, {"x": 40, "y": 30}),
                   (100, {"x": 80, "y": -40}), (120, {"x": 0, "y": 0})])
    sound_if(ctx, "BeeFlight", 2, "buzz")
    ctx.put("BeeFlight", "bee", x=700, y=300)

    dorrik_hop(ctx)
    ctx.put("DorrikHop", "dorrik", x=520, y=630, scale=0.9)


@page("swf/story/story_5")
def story_5(ctx):
    b = ctx.b
    trees = []
    for x, h, c, ph in ((60, 520, LEAF_DARK, 0.1), (300, 480, LEAF, 0.5), (560, 500, LEAF_DARK, 0.3), (820, 470, LEAF, 0.7),
                        (1000, 520, LEAF_DARK, 0.2)):
        trees += P.tree(x, 560, h, 120, 46, c, phase=ph)
    ctx.background("Woods", P.sky(W, H, "#cfe8d0", "#eef6e4") + trees + P.ground(540, "#8cc063", "#6aa24a")
                   + creatures.mushroom(90, 640, 1.0) + creatures.mushroom(140, 650, 0.7, ORANGE) + creatures.mushroom(980, 630, 0.8)
                   + P.grass_tufts([(300, 700), (520, 690), (760, 700)]))
    creatures.owl(b)
    b.part("TreeHole", (-50, -60, 100, 120), [ellipse(0, 0, 44, 56, "#5a3b25")])
    ctx.put("TreeHole", "hole", lift=False, x=820, y=250)
    s = b.symbol("Owl", frames=60, stops=[1])
    l = s.layer()
    l.place(1, "OwlAsleep")
    l.place(2, "OwlAwake")
    l.move([(10, {"rotation": -8}), (20, {"rotation": 8}), (30, {"rotation": 0})])
    l.place(50, "OwlAsleep")
    sound_if(ctx, "Owl", 2, "hoot")
    ctx.put("Owl", "owl", lift=False, x=820, y=300, scale=0.8)

    b.part("Stump", (-70, -70, 140, 76), [rect(-60, -60, 120, 60, WOOD, INK, 4, r=8), ellipse(0, -60, 60, 16, "#d7a66f"),
                                          ellipse(0, -60, 30, 8, None, "#b07a42", 3)])
    ctx.put("Stump", "stump", x=720, y=650)
    creatures.squirrel(b)
    s = b.symbol("SquirrelTap", frames=50, stops=[1])
    l = s.layer("body")
    l.place(1, "Squirrel")
    l.key(2).move([(8, {"scale_y": 0.9}), (16, {"y": -80, "scale_y": 1.05}), (24, {"y": 0, "scale_y": 0.95}), (30, {"scale_y": 1}),
                   (50, {})])
    n = s.layer("nut")
    n.place(1, "Nut", x=52, y=-54)
    n.key(2).move([(30, {}), (36, {"y": -60}), (40, {"y": -54}), (46, {"y": -60}), (50, {"y": -54})])
    sound_if(ctx, "SquirrelTap", 2, "squeak")
    ctx.put("SquirrelTap", "squirrel", x=710, y=592, scale=0.9)

    creatures.log(b)
    hider(ctx, "Log", {"x": 100, "y": -44, "rotation": 0}, 36,
          [(8, {"rotation": -3}), (16, {"rotation": 3}), (24, {"rotation": 0}), (36, {})],
          [(10, {"x": 170, "y": -70, "rotation": 30}), (20, {"x": 190, "y": -40, "rotation": 90}), (30, {"x": 100, "y": -44, "rotation": 0}),
           (36, {})], bone_behind=False, extra=lambda s: s.layer("front").place(1, "LogFront"))
    ctx.put("SeedBtn", "seed_btn", x=220, y=650)

    b.part("BirdUp", (-40, -50, 90, 72), P.bird(wing_up=True))
    b.part("BirdDown", (-40, -50, 90, 72), P.bird(wing_up=False))
    creatures.flap(b, "BirdFlap", "BirdUp", "BirdDown", 6)
    b.part("BirdSit", (-40, -50, 90, 72), P.bird(wing_up=False))
    bird_sym(ctx, "Bird", 600, 600)
    ctx.put("Bird", "bird", x=420, y=300)
    b.part("Branch", (-10, -20, 200, 40), [path("M 0 0 Q 100 -10 190 4", None, WOOD_DARK, 14), path("M 120 -4 Q 140 -30 160 -26", None, WOOD_DARK, 8)])
    ctx.put_below_last("Branch", "branch", x=330, y=310)

    dorrik_hop(ctx)
    ctx.put("DorrikHop", "dorrik", x=490, y=650, scale=0.85)


def bird_sym(ctx, name, dx, dy):
    """A bird that sits still and, tapped, flies away over the page and comes back."""
    s = ctx.b.symbol(name, frames=90, stops=[1])
    l = s.layer()
    l.place(1, "BirdSit")
    l.place(2, "BirdFlap")
    l.move([(30, {"x": dx * 0.5, "y": -dy * 0.5}), (31, {"x": -dx * 0.6, "y": -dy * 0.4, "scale_x": 1}),
            (80, {"x": 0, "y": 0})], ease="quad_in_out")
    l.place(81, "BirdSit")
    if ctx.sounds:
        s.sound_at(2, ctx.sound("tweet"))


@page("swf/story/story_6")
def story_6(ctx):
    b = ctx.b
    ctx.background("Beach", P.sky(W, H, "#aee0f7", "#e8f6fb") + P.cloud(200, 120, 0.8) + P.cloud(820, 90, 0.6)
                   + [rect(0, 330, 1024, 150, "#5fb5de", None), path("M 0 330 L 1024 330", None, "#4c9fc8", 4)]
                   + P.ground(470, SAND, "#e2c17f", wave=14)
                   + [circle(x, y, 5, "#e2c17f", None) for x, y in ((120, 620), (380, 560), (700, 600), (930, 560), (540, 700))])
    b.part("Wave", (0, -30, 1100, 50), [path("M 0 0 " + " ".join("Q %d -24 %d 0" % (x + 40, x + 80) for x in range(0, 1100, 80)),
                                              WHITE, "#bfe6f5", 3, extra='opacity="0.9"')])
    s = b.symbol("Waves", frames=80)
    l = s.layer()
    l.place(1, "Wave", x=-40)
    l.move([(40, {"x": 0, "y": 8}), (80, {"x": -40, "y": 0})])
    ctx.put("Waves", "waves", lift=False, x=0, y=470)
    sun = b.part("SunFace", (-100, -100, 200, 200), P.sun(48))
    ctx.put("SunFace", "sun", x=920, y=120, scale=0.8)
    toys.seaside_ball(ctx)
    ctx.sound("3_bounce_1_sfx")
    ctx.sound("3_bounce_2_sfx")

    creatures.sandcastle(b)
    hider(ctx, "Sandcastle", {"x": 122, "y": -16, "rotation": -70}, 36, wobble(36, 3),
          [(10, {"x": 150, "y": -120, "rotation": -120}), (20, {"x": 160, "y": -80, "rotation": -260}), (30, {"x": 122, "y": -16, "rotation": -430}),
           (36, {})])
    ctx.put("SeedBtn", "seed_btn", x=800, y=630)

    creatures.crab(b)
    ctx.tap("CrabWalk", "Crab", 60, [(10, {"x": -60, "y": -6}), (20, {"x": -120}), (30, {"x": -160, "y": -6}), (40, {"x": -100}),
                                     (50, {"x": -40, "y": -6}), (60, {"x": 0, "y": 0})], sound="click")
    ctx.put("CrabWalk", "crab", x=680, y=650)

    creatures.seagull(b)
    b.part("GullSit", (-64, -64, 124, 88), [group([ellipse(0, 0, 34, 18, WHITE), circle(28, -14, 14, WHITE),
                                                    path("M 40 -16 L 56 -12 L 40 -6 Z", YELLOW, INK, 3), circle(31, -17, 3, INK, None),
                                                    path("M -32 -2 L -48 -10 L -44 6 Z", "#c8d2da", INK, 3),
                                                    path("M -20 -6 Q 0 -16 14 -4", "#c8d2da", INK, 3),
                                                    path("M -6 16 L -6 26 M 8 16 L 8 26", None, ORANGE, 4)])])
    s = b.symbol("Gull", frames=90, stops=[1])
    l = s.layer()
    l.place(1, "GullSit")
    l.place(2, "GullFlap")
    l.move([(30, {"x": -300, "y": -240}), (60, {"x": -520, "y": -120}), (88, {"x": 0, "y": 0})], ease="quad_in_out")
    l.place(89, "GullSit")
    sound_if(ctx, "Gull", 2, "gull")
    ctx.put("Gull", "seagull", x=250, y=470)
    b.part("Post", (-16, -100, 32, 104), [rect(-12, -96, 24, 96, WOOD, INK, 4, r=6)])
    ctx.put_below_last("Post", "post", x=254, y=560)

    dorrik_hop(ctx)
    ctx.put("DorrikHop", "dorrik", x=470, y=650, scale=0.85)


@page("swf/story/story_7")
def story_7(ctx):
    b = ctx.b
    ctx.background("Rain", P.sky(W, H, "#9fb6c8", "#dbe6ee")
                   + [P.hill(-300, 600, 560, 380, "#9ccf86"), P.hill(400, 1300, 560, 390, "#8cc47a")]
                   + P.ground(540, "#84bd66", "#6aa24a") + P.bush(60, 560, 1.0, "#5fa05a") + P.bush(990, 560, 1.1, "#5fa05a")
                   + P.grass_tufts([(300, 700), (560, 690), (880, 700)]))
    b.part("Rainbow", (-320, -320, 640, 330), creatures.rainbow())
    s = b.symbol("RainbowShow", frames=40, stops=[1, 40])
    l = s.layer()
    l.place(1, "Rainbow", alpha=0)
    l.key(2).move([(40, {"alpha": 0.85})])
    ctx.put("RainbowShow", "rainbow", x=540, y=520)

    b.part("RainCloud", (-180, -70, 360, 140), [path(blob(0, 0, 160, 56, bumps=7, depth=0.2), "#eef2f6", "#b7c4cf", 4),
                                                circle(-40, 4, 6, INK, None), circle(40, 4, 6, INK, None),
                                                path("M -16 24 Q 0 16 16 24", None, INK, 4)])
    b.part("Drops1", (0, 0, 300, 320), creatures.raindrops(1))
    b.part("Drops2", (0, 0, 300, 320), creatures.raindrops(2))
    for name, x, y in (("Cloud1", 240, 130), ("Cloud2", 760, 100)):
        s = b.symbol(name, frames=20)
        r = s.layer("rain")
        r.place(1, "Drops1", x=-150, y=20, alpha=0.9)
        r.move([(10, {"y": 60})], ease="linear")
        r.place(11, "Drops2", x=-150, y=20, alpha=0.9)
        r.move([(20, {"y": 60})], ease="linear")
        s.layer("cloud").place(1, "RainCloud")
        ctx.put(name, name.lower(), x=x, y=y)

    creatures.umbrella(b)
    s = b.symbol("Umbrella", frames=40, stops=[1, 20])
    l = s.layer()
    l.place(1, "UmbrellaShut")
    l.place(2, "UmbrellaOpen", scale_x=0.3)
    l.move([(8, {"scale_x": 1.05}), (12, {"scale_x": 1}), (20, {})])
    l.key(21).move([(30, {"scale_x": 0.3}), (31, {})])
    l.place(32, "UmbrellaShut")
    ctx.put("Umbrella", "umbrella", x=150, y=640, rotation=-8)

    creatures.puddle_parts(b)
    s = b.symbol("PuddleSplash", frames=30, stops=[1])
    s.layer("water").place(1, "Puddle")
    sp = s.layer("splash")
    sp.key(1, empty=True)
    sp.place(2, "Splash", scale=0.3, alpha=1)
    sp.move([(10, {"scale": 1.1}), (24, {"scale": 1.2, "alpha": 0})])
    sp.key(25, empty=True)
    sound_if(ctx, "PuddleSplash", 2, "splash")
    ctx.put("PuddleSplash", "puddle", x=480, y=640)

    creatures.welly(b)
    hider(ctx, "Welly", {"x": -8, "y": -176, "rotation": 80}, 36, wobble(36, 6),
          [(10, {"y": -260, "rotation": 120}), (20, {"y": -250, "rotation": 260}), (30, {"y": -176, "rotation": 440}), (36, {})],
          bone_behind=True)
    ctx.put("SeedBtn", "seed_btn", x=860, y=640, scale=0.8)

    dorrik_hop(ctx)
    ctx.put("DorrikHop", "dorrik", x=560, y=640, scale=0.85)


@page("swf/story/story_8")
def story_8(ctx):
    b = ctx.b
    tiles = [rect(x, 560, 64, 64, "#e9d2b0" if (x // 64) % 2 else "#dcbf98", None) for x in range(0, 1024, 64)] + \
            [rect(x, 624, 64, 64, "#dcbf98" if (x // 64) % 2 else "#e9d2b0", None) for x in range(0, 1024, 64)] + \
            [rect(0, 688, 1024, 80, "#e9d2b0", None)]
    window = [rect(360, 110, 300, 220, "#bfe3f5", INK, 6, r=10)] + P.cloud(460, 170, 0.5) + [
        P.hill(360, 660, 330, 260, HILL), path("M 510 110 L 510 330 M 360 220 L 660 220", None, WHITE, 12),
        rect(360, 110, 300, 220, None, INK, 6, r=10), rect(340, 320, 340, 20, WHITE, INK, 4, r=6),
        path("M 352 100 Q 380 200 352 300 L 340 300 L 340 100 Z", RED), path("M 668 100 Q 640 200 668 300 L 680 300 L 680 100 Z", RED)]
    ctx.background("Kitchen", [rect(0, 0, 1024, 560, "#fbe7b5", None)]
                   + [path("M %d 0 L %d 560" % (x, x), None, "#f6dca0", 10) for x in range(40, 1024, 80)]
                   + window + [rect(0, 548, 1024, 16, "#c98f4f", INK, 3)] + tiles
                   + [rect(760, 360, 240, 200, "#e8e0d8", INK, 4, r=8), rect(770, 340, 220, 24, "#9aa3ad", INK, 4, r=6),
                      circle(820, 352, 0.1, None, None), rect(790, 400, 180, 120, "#cfc6bc", INK, 4, r=8),
                      rect(850, 420, 60, 8, "#9aa3ad", None, r=4)])
    creatures.clock(b)
    s = b.symbol("Clock", frames=60, stops=[1])
    p = s.layer("pendulum")
    p.place(1, "Pendulum", y=70, rotation=-14)
    p.key(2).move([(16, {"rotation": 14}), (30, {"rotation": -14}), (46, {"rotation": 14}), (60, {"rotation": -14})])
    s.layer("face").place(1, "ClockFace")
    sound_if(ctx, "Clock", 2, "tick")
    ctx.put("Clock", "clock", x=170, y=150)

    creatures.kettle(b)
    s = b.symbol("KettleSteam", frames=60, stops=[1])
    s.layer("kettle").place(1, "Kettle")
    for i, start in enumerate((2, 16)):
        st = s.layer("steam%d" % i)
        st.key(1, empty=True)
        st.place(start, "Steam", x=86, y=-70, alpha=0.9, scale=0.5)
        st.move([(start + 30, {"x": 110, "y": -150, "alpha": 0, "scale": 1.1})], ease="linear")
        st.key(start + 31, empty=True)
    k = s.layer("lid")
    sound_if(ctx, "KettleSteam", 2, "whistle")
    ctx.put("KettleSteam", "kettle", lift=False, x=860, y=340)

    b.part("Chair", (-110, -140, 220, 260), creatures.chair())
    ctx.put("Chair", "chair", x=220, y=500)
    creatures.cat(b)
    s = b.symbol("Cat", frames=60, stops=[1])
    l = s.layer()
    l.place(1, "CatAsleep")
    l.place(2, "CatAwake")
    l.move([(10, {"scale_y": 1.08}), (20, {"scale_y": 1.0}), (40, {})])
    l.place(50, "CatAsleep")
    sound_if(ctx, "Cat", 2, "meow")
    ctx.put("Cat", "cat", x=230, y=480, scale=0.85)

    creatures.basket(b)
    hider(ctx, "Basket", {"x": 30, "y": -118, "rotation": -30}, 36, wobble(36, 4),
          [(10, {"y": -190, "rotation": 10}), (20, {"y": -180, "rotation": 150}), (30, {"y": -118, "rotation": 330}), (36, {})],
          bone_behind=True, extra=lambda s: s.layer("cloth").place(1, "Cloth"))
    toys.kitchen_toy(ctx)
    toys.kitchen_sounds(ctx)
    ctx.put("SeedBtn", "seed_btn", x=540, y=640, scale=0.85)

    dorrik_hop(ctx)
    ctx.put("DorrikHop", "dorrik", x=850, y=640, scale=0.8)
    toys.kitchen_portions(ctx)


@page("swf/story/story_9")
def story_9(ctx):
    b = ctx.b
    ctx.background("Hill", P.sky(W, H, DUSK_HIGH, DUSK) + [circle(780, 330, 70, "#fbd38a", None, extra='opacity="0.9"')]
                   + P.cloud(240, 120, 0.8, "#fbe3d4")
                   + [path("M 0 480 Q 300 300 640 380 Q 860 430 1024 420 L 1024 768 L 0 768 Z", "#9ccf78"),
                      path("M 0 560 Q 300 470 600 520 Q 820 560 1024 540 L 1024 768 L 0 768 Z", GRASS, GRASS_DARK, 4)]
                   + P.grass_tufts([(120, 700), (400, 690), (700, 700), (940, 690)]))
    creatures.turbine(b)
    ctx.put("Turbine", "turbine", x=180, y=120, scale=0.8)
    ctx.put("Turbine", "turbine_2", x=320, y=190, scale=0.55)

    b.part("HillTree", (-150, -330, 300, 336), P.tree(0, 0, 330, 130, 40, LEAF, phase=0.3))
    b.part("HillTreeCrown", (-150, -330, 300, 336), [path(blob(0, -330 * 0.65, 130, 110, bumps=8, depth=0.1, phase=0.3), LEAF)])
    hider(ctx, "HillTree", {"x": 22, "y": -20, "rotation": -10}, 40,
          [(6, {"rotation": 3}), (12, {"rotation": -3}), (18, {"rotation": 2}), (24, {"rotation": 0}), (40, {})],
          [(12, {"x": 90, "y": -60, "rotation": 30}), (22, {"x": 100, "y": -20, "rotation": 90}), (32, {"x": 22, "y": -20, "rotation": -10}),
           (40, {})], bone_behind=True)
    ctx.put("SeedBtn", "seed_btn", x=840, y=600)

    creatures.sheep(b)
    for n, x, y, sc in (("sheep_1", 430, 600, 0.9), ("sheep_2", 620, 620, 0.8)):
        sym = "Sheep" + n[-1]
        ctx.tap(sym, "Sheep", 30, hop(30, 40), sound="baa")
        ctx.put(sym, n, x=x, y=y, scale=sc)

    b.part("BirdUp", (-40, -50, 90, 72), P.bird("#8d7bd1", wing_up=True))
    b.part("BirdDown", (-40, -50, 90, 72), P.bird("#8d7bd1", wing_up=False))
    creatures.flap(b, "BirdFlap", "BirdUp", "BirdDown", 6)
    b.part("BirdSit", (-40, -50, 90, 72), P.bird("#8d7bd1", wing_up=False))
    bird_sym(ctx, "Bird", -500, 300)
    ctx.put("Bird", "bird", x=890, y=330, scale=0.8)

    dorrik_hop(ctx)
    ctx.put("DorrikHop", "dorrik", x=200, y=640, scale=0.85, rotation=-6)


@page("swf/story/story_10")
def story_10(ctx):
    b = ctx.b
    ctx.background("Night", P.sky(W, H, NIGHT, NIGHT_LOW)
                   + [P.hill(-300, 600, 560, 400, "#35406f"), P.hill(400, 1300, 560, 420, "#2f3a66")]
                   + P.ground(540, "#3f6a4a", "#345a3e"))
    b.part("Star", (-20, -20, 40, 40), creatures.star())
    s = b.symbol("Stars", frames=60)
    for i, (x, y) in enumerate(((80, 80), (260, 200), (420, 60), (600, 160), (690, 60), (980, 220), (150, 320), (520, 300))):
        l = s.layer("star%d" % i)
        l.place(1, "Star", x=x, y=y, scale=0.7 + (i % 3) * 0.2)
        ph = 1 + (i * 13) % 50
        l.move([(ph + 5, {"alpha": 0.35}), (min(ph + 10, 60), {"alpha": 1}), (60, {})])
    ctx.put("Stars", "stars")

    creatures.moon(b)
    s = b.symbol("Moon", frames=60, stops=[1])
    g = s.layer("glow")
    g.key(1, empty=True)
    g.place(2, "MoonGlow", alpha=0, scale=0.7)
    g.move([(14, {"alpha": 1, "scale": 1.1}), (44, {"alpha": 1, "scale": 1.0}), (58, {"alpha": 0})])
    g.key(59, empty=True)
    m = s.layer("face")
    m.place(1, "MoonSleepy")
    m.place(2, "MoonHappy")
    m.key(56)
    m.place(57, "MoonSleepy")
    sound_if(ctx, "Moon", 2, "twinkle")
    ctx.put("Moon", "moon", x=840, y=120)

    b.part("NightTree", (-150, -420, 300, 426), P.tree(0, 0, 420, 120, 44, "#2f6a45", "#24553a", phase=0.6)
           + [path("M 10 -220 Q 90 -230 150 -210", None, WOOD_DARK, 14)])
    ctx.put("NightTree", "tree", x=100, y=580)
    creatures.owl(b)
    s = b.symbol("Owl", frames=60, stops=[1])
    l = s.layer()
    l.place(1, "OwlAwake")
    l.key(2).move([(10, {"rotation": -10}), (20, {"rotation": 10}), (30, {"rotation": -10}), (40, {"rotation": 0})])
    sound_if(ctx, "Owl", 2, "hoot")
    ctx.put("Owl", "owl", x=210, y=366, scale=0.75)

    b.part("KennelDark", (-130, -230, 260, 236), [
        path("M -110 -130 L 0 -222 L 110 -130 Z", "#9c3a33"), rect(-96, -140, 192, 140, "#b98a5a", INK, 4),
        path("M -46 0 L -46 -70 Q 0 -120 46 -70 L 46 0 Z", "#2a1e16", INK, 4),
        path("M -120 -126 L 0 -226 L 120 -126", None, "#7f2f29", 14), path("M -120 -126 L 0 -226 L 120 -126", None, INK, 3)])
    ctx.put("KennelDark", "kennel", x=840, y=600, scale=0.9)

    creatures.blanket(b)
    ctx.put("Cushion", "cushion", x=500, y=640)
    s = b.symbol("DorrikBed", frames=30, stops=[1])
    l = s.layer()
    l.place(1, "DorrikAsleep")
    l.key(2).move([(8, {"rotation": -3}), (16, {"rotation": 3}), (24, {"rotation": 0}), (30, {})])
    ctx.put("DorrikBed", "dorrik", x=470, y=600)
    hider(ctx, "Blanket", {"x": -116, "y": -22, "rotation": -20}, 40,
          [(10, {"scale_y": 0.5, "y": -8}), (30, {"scale_y": 0.5, "y": -8}), (40, {"scale_y": 1, "y": 0})],
          [(14, {"x": -140, "y": -90, "rotation": 10}), (24, {"x": -150, "y": -60, "rotation": 120}), (34, {"x": -116, "y": -22, "rotation": 340}),
           (40, {})], bone_behind=True)
    ctx.put("SeedBtn", "seed_btn", x=680, y=640)

    creatures.firefly(b)
    s = b.symbol("FireflyDance", frames=120, stops=[1])
    l = s.layer()
    l.place(1, "Firefly")
    l.key(2).move([(30, {"x": 120, "y": -80}), (60, {"x": 200, "y": 20}), (90, {"x": 80, "y": 60}), (120, {"x": 0, "y": 0})])
    ctx.put("FireflyDance", "firefly", x=360, y=420)


# [SECTION] title, end and intro
def title_sky():
    return (P.sky(W, H, "#a9dcf3", "#eaf7fb") + P.cloud(150, 120, 0.8) + P.cloud(880, 160, 0.7)
            + [P.hill(-300, 640, 620, 400, HILL_FAR), P.hill(380, 1300, 620, 420, HILL)]
            + P.ground(600, GRASS, GRASS_DARK) + P.grass_tufts([(60, 700), (980, 700), (520, 740)]))


def pill(w, h, fill, label, icon=None, size=40, icon_room=False):
    """A big friendly button face centred on its origin."""
    body = [rect(-w / 2 + 4, -h / 2 + 8, w, h, "#00000026", None, r=h / 2),
            rect(-w / 2, -h / 2, w, h, fill, INK, 5, r=h / 2),
            path("M %g %g Q %g %g %g %g" % (-w / 2 + h / 2, -h / 2 + 14, 0, -h / 2 + 8, w / 2 - h / 2, -h / 2 + 14), None, WHITE, 5,
                 extra='opacity="0.45"')]
    tx = 0
    if icon:
        body += [group(icon, "translate(%g 0)" % (-w / 2 + h * 0.62))]
    if icon or icon_room:
        # The label is centred in the room between the icon (26 px round its place) and the
        # round end, so a long one does not run into the icon.
        tx = ((-w / 2 + h * 0.62 + 26 + 10) + (w / 2 - h * 0.2)) / 2
    body.append(text(tx, size * 0.36, label, size, WHITE, stroke=INK, width=6))
    return body


def ear_icon():
    return [circle(0, 0, 26, WHITE, INK, 4), path("M -10 -8 L -2 -8 L 8 -16 L 8 16 L -2 8 L -10 8 Z", INK, None),
            path("M 13 -8 Q 18 0 13 8", None, INK, 3)]


def book_icon():
    return [circle(0, 0, 26, WHITE, INK, 4), path("M -16 -10 Q -8 -14 0 -10 Q 8 -14 16 -10 L 16 12 Q 8 8 0 12 Q -8 8 -16 12 Z", "#7fb6e6", INK, 3),
            path("M 0 -10 L 0 12", None, INK, 3)]


def two_faces(b, name, cy, en, box, stops=(1, 2)):
    """A clip whose frame 1 is the Welsh face and frame 2 the English one."""
    b.part(name + "Cy", box, cy)
    b.part(name + "En", box, en)
    s = b.symbol(name, frames=2, stops=list(stops))
    s.layer().place(1, name + "Cy").place(2, name + "En")
    return name


@page("swf/story/title")
def title(ctx):
    b = ctx.b
    ctx.background("TitleMeadow", title_sky())
    b.part("TitleKennel", (-130, -230, 260, 236), [
        path("M -110 -130 L 0 -222 L 110 -130 Z", RED), rect(-96, -140, 192, 140, "#e9b774", INK, 4),
        path("M -46 0 L -46 -70 Q 0 -120 46 -70 L 46 0 Z", "#4a3426", INK, 4),
        path("M -120 -126 L 0 -226 L 120 -126", None, "#b83e33", 14), path("M -120 -126 L 0 -226 L 120 -126", None, INK, 3)])
    ctx.put("TitleKennel", "kennel", x=860, y=600, scale=0.8)

    def banner(top, bottom):
        return [path("M -420 -110 Q 0 -150 420 -110 L 400 76 Q 0 40 -400 76 Z", "#fff4dc", INK, 6),
                text(0, -30, top, 104, "#e4564a", stroke=INK, width=8),
                text(0, 30, bottom, 50, "#3b78c4")]
    two_faces(b, "BookTitle", banner("Dorrik", "a'r Esgyrn Cudd"), banner("Dorrik", "and the Hidden Bones"), (-430, -160, 860, 250))
    ctx.put("BookTitle", "book_title", x=512, y=180)

    dorrik_hop(ctx)
    ctx.put("DorrikHop", "dorrik", x=500, y=560, scale=1.25)
    b.symbols["DorrikHop"].layers[0].keys[0]["name"] = "dorrik_body"

    # Each button: its Welsh and English faces, and an icon of its own that bounces when
    # tapped (the same icon on both faces).
    for name, colour, cy, en, icon in (("BtnListen", "#f39a3d", "Gwrando", "Listen", ear_icon()),
                                       ("BtnRead", "#5aaed3", "Darllen", "Read", book_icon())):
        two_faces(b, name, pill(300, 100, colour, cy, [], 40, icon_room=True), pill(300, 100, colour, en, [], 40, icon_room=True),
                  (-160, -60, 320, 130))
        b.part(name + "IconPic", (-30, -30, 60, 60), icon)
        ctx.tap(name + "Icon", name + "IconPic", 20, [(5, {"scale": 1.3, "rotation": -12}), (10, {"scale": 0.9, "rotation": 8}),
                                                      (15, {"scale": 1.1, "rotation": 0}), (20, {"scale": 1.0})])
        b.symbols[name].layer("icon").place(1, name + "Icon", name="icon", x=-150 + 62)
    ctx.put("BtnListen", "btn_listen", x=250, y=660)
    ctx.put("BtnRead", "btn_read", x=774, y=660)

    def sticker(label1, label2):
        return [circle(4, 6, 86, "#00000026", None), circle(0, 0, 86, YELLOW, INK, 5),
                circle(0, 0, 72, None, WHITE, 4, extra='stroke-dasharray="10 8"'),
                group(dorrik.bone_body(), "translate(0 -24) rotate(-12)"),
                # Small enough to stay inside the dashed ring.
                text(0, 18, label1, 22, INK), text(0, 42, label2, 22, INK)]
    two_faces(b, "BoneSticker", sticker("Chwilia am", "yr esgyrn!"), sticker("Find the", "bones!"), (-96, -96, 196, 200))
    ctx.put("BoneSticker", "bone_sticker", x=130, y=420)

    two_faces(b, "LangBtn", pill(180, 64, "#8c6bc0", "English", size=30), pill(180, 64, "#8c6bc0", "Cymraeg", size=30),
              (-96, -40, 196, 88))
    ctx.put("LangBtn", "lang_btn", x=512, y=715)

    b.part("BirdUp", (-40, -50, 90, 72), P.bird(wing_up=True))
    b.part("BirdDown", (-40, -50, 90, 72), P.bird(wing_up=False))
    creatures.flap(b, "BirdFlap", "BirdUp", "BirdDown", 6)
    b.part("BirdSit", (-40, -50, 90, 72), P.bird(wing_up=False))
    bird_sym(ctx, "Bird", -400, 200)
    ctx.put("Bird", "bird", x=836, y=410, scale=0.8)


@page("swf/story/end")
def end(ctx):
    b = ctx.b
    ctx.background("EndMeadow", P.sky(W, H, DUSK_HIGH, "#fde2c4") + P.cloud(160, 130, 0.8, "#fff1e6") + P.cloud(860, 100, 0.6, "#fff1e6")
                   + [P.hill(-300, 640, 600, 400, "#a7d58a"), P.hill(380, 1300, 600, 420, "#98cc7c")]
                   + P.ground(580, GRASS, GRASS_DARK) + P.grass_tufts([(60, 700), (980, 700), (520, 740)]))

    def end_words(word):
        return [text(0, 0, word, 110, YELLOW, stroke=INK, width=9)]
    two_faces(b, "EndTitle", end_words("Y Diwedd"), end_words("The End"), (-330, -100, 660, 130))
    ctx.put("EndTitle", "end_title", x=512, y=170)

    creatures.balloons(b)
    ctx.tap("BalloonsFloat", "Balloons", 60, [(20, {"y": -60, "rotation": 4}), (40, {"y": -30, "rotation": -4}), (60, {"y": 0, "rotation": 0})])
    ctx.put("BalloonsFloat", "balloons", x=130, y=460)

    dorrik_hop(ctx)
    ctx.put("DorrikHop", "dorrik", x=512, y=530, scale=1.1)

    def bones_icon():
        return [circle(0, 0, 26, WHITE, INK, 4), group(dorrik.bone_body(0.5), "rotate(-20)")]

    def again_icon():
        return [circle(0, 0, 26, WHITE, INK, 4), path("M 10 -12 A 14 14 0 1 0 14 4", None, INK, 5), path("M 4 -20 L 14 -12 L 4 -4 Z", INK, None)]
    two_faces(b, "BtnBones", pill(330, 96, "#f39a3d", "Esgyrn Dorrik", bones_icon(), 30), pill(330, 96, "#f39a3d", "Dorrik's bones", bones_icon(), 30),
              (-176, -56, 352, 124))
    ctx.put("BtnBones", "btn_dorrik_bones", x=190, y=580)
    two_faces(b, "BtnStart", pill(330, 96, "#5aaed3", "Dechrau eto", again_icon(), 30), pill(330, 96, "#5aaed3", "Start again", again_icon(), 30),
              (-176, -56, 352, 124))
    ctx.put("BtnStart", "btn_start", x=834, y=580)


@page("swf/intro/intro")
def intro(ctx):
    b = ctx.b
    s = ctx.scene
    s.frames = 110
    s.labels.append(("end_frame", 110))
    ctx.background("IntroMeadow", title_sky())
    for i, (x, y) in enumerate(((150, 420), (330, 330), (700, 340), (880, 430))):
        b.part("Sparkle%d" % i, (-24, -24, 48, 48), creatures.star(18, WHITE if i % 2 else YELLOW))
    dorrik.add(b)
    d = s.layer("dorrik")
    d.place(1, "Dorrik", x=-200, y=610, scale=1.2)
    d.move([(40, {"x": 470}), (50, {"x": 500}), (60, {"y": 560}), (68, {"y": 610}), (110, {})], ease="quad_out")
    bone = s.layer("bone")
    bone.key(1, empty=True)
    bone.place(44, "Bone", x=640, y=-60, rotation=0, scale=1.3)
    bone.move([(62, {"y": 590, "rotation": 540}), (66, {"y": 570, "rotation": 540}), (70, {"y": 590}), (110, {})], ease="quad_in")
    for i, (x, y) in enumerate(((560, 500), (720, 480), (640, 420), (780, 560))):
        sp = s.layer("sparkle%d" % i)
        sp.key(1, empty=True)
        sp.place(66 + i * 3, "Sparkle%d" % (i % 4), x=640, y=580, scale=0.2, alpha=1)
        sp.move([(84 + i * 3, {"x": x, "y": y, "scale": 1.2}), (100 + i * 2, {"alpha": 0})], ease="quad_out")
        sp.key(101 + i * 2, empty=True)
    if ctx.sounds:
        s.sound_at(62, ctx.sound("boing"))
        s.sound_at(68, ctx.sound("twinkle"))


import bones  # noqa: E402,F401  (the bones page and the seed clock game)
import games  # noqa: E402,F401  (the game pages register themselves)
import crafts  # noqa: E402,F401  (the jigsaw and colouring pages register themselves)
