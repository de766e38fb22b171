"""The toys of two story pages: the seaside's red ball with the boxes it bounces off, and the
kitchen table's bowls and plates."""
from kit import (INK, WHITE, YELLOW, ORANGE, RED, LEAF, LEAF_DARK, CREAM, circle, ellipse, path, rect, group)

# [SECTION] the seaside: a ball and the boxes it bounces off

# The sand the ball rolls on: the top of the floor's box, just above the text bubble.
SAND_TOP = 634
BALL_START = (150, 230)
# The sandcastle's top (the hiding place's castle stands at x 800 with its base at y 585).
LEDGE = (690, 417, 220, 12)


def _box(b, name, x, y, w, h):
    """A fixed box of the ball's world: a clip with a w x h rectangle centred on its origin."""
    part = "Box_" + name
    b.part(part, (-w / 2, -h / 2, w, h), [rect(-w / 2, -h / 2, w, h, "#ff00ff", None)])
    return (part, name, x, y)


def seaside_ball(ctx):
    """The wet sand the ball rolls on, `physics_layer` (floor, walls, ceiling and the castle's
    top) and `ball_mc`, placed below the castle so the ball never hides its bone."""
    b = ctx.b
    b.part("Shore", (0, SAND_TOP - 8, 1024, 768 - SAND_TOP + 8), [
        path("M 0 %d " % SAND_TOP + " ".join("Q %d %d %d %d" % (x + 32, SAND_TOP - 6, x + 64, SAND_TOP) for x in range(0, 1024, 64))
             + " L 1024 768 L 0 768 Z", "#e9c987", None),
        path("M 0 %d " % SAND_TOP + " ".join("Q %d %d %d %d" % (x + 32, SAND_TOP - 6, x + 64, SAND_TOP) for x in range(0, 1024, 64)),
             None, "#d9b36c", 3)])
    ctx.put("Shore", "shore", lift=False)

    lx, ly, lw, lh = LEDGE
    boxes = [_box(b, "floor", 512, SAND_TOP + 10, 1104, 20),
             _box(b, "wall_left", -20, 384, 40, 900),
             _box(b, "wall_right", 1044, 384, 40, 900),
             _box(b, "ceiling", 512, -70, 1104, 40),
             _box(b, "ledge", lx + lw / 2, ly + lh / 2, lw, lh)]
    layer = b.symbol("PhysicsLayer")
    for part, name, x, y in boxes:
        layer.layer(name).place(1, part, name=name, x=x, y=y)
    # Drawn nowhere: the page hides the layer once it has read it, and a preview or a
    # thumbnail of the page must not show it either.
    ctx.put("PhysicsLayer", "physics_layer", lift=False, alpha=0)

    # 60 px across: a ball of radius 1 m. The stripes and spots show it turning.
    b.part("RedBall", (-30, -30, 60, 60), [
        circle(0, 0, 28, RED, None),
        path("M -27 -8 Q 0 2 27 -8 L 27 8 Q 0 18 -27 8 Z", WHITE, None),
        circle(-10, -17, 5, YELLOW, None), circle(12, 19, 4, YELLOW, None),
        circle(0, 0, 28, None, INK, 4),
        circle(-12, -14, 5, WHITE, None, extra='opacity="0.6"')])
    ctx.put("RedBall", "ball_mc", lift=False, x=BALL_START[0], y=BALL_START[1])


# [SECTION] the kitchen table: bowls, plates and the portions carried between them

# x of the four bowls and the four plates, left to right; the bowls stand at the table's
# back, the plates at its front.
COLUMNS = (395, 490, 585, 680)
BOWL_Y = 432
PLATE_Y = 458

PEA, CARROT, SPINACH, CAULI = "#7cc04f", "#f08a2c", "#3f8a3a", "#f6f1dc"


def peas(k=1.0):
    return [circle(x * k, y * k, 5 * k, PEA, "#4f8f2c", 1.5) for x, y in ((-8, 0), (0, -5), (8, 0), (-4, 5), (5, 5), (0, 0))]


def carrots(k=1.0):
    out = []
    for x, a in ((-7, -20), (6, 15)):
        out.append(group([path("M -4 -12 L 4 -12 L 1 12 L -1 12 Z", CARROT, "#b65c16", 1.5),
                          path("M -2 -12 L -4 -19 M 0 -12 L 0 -20 M 2 -12 L 4 -19", None, LEAF, 2.5)],
                         "translate(%g %g) rotate(%g) scale(%g)" % (x * k, 0, a, k)))
    return out


def spinach(k=1.0):
    out = []
    for x, a in ((-8, -30), (0, 0), (8, 30)):
        out.append(group([path("M 0 10 Q -9 -2 0 -14 Q 9 -2 0 10 Z", SPINACH, "#2a5e27", 1.5),
                          path("M 0 8 L 0 -10", None, "#6cb061", 1.2)],
                         "translate(%g 0) rotate(%g) scale(%g)" % (x * k, a, k)))
    return out


def cauliflower(k=1.0):
    return [path("M -14 6 Q -18 -4 -8 -6 L 8 -6 Q 18 -4 14 6 Z", LEAF_DARK, "#2f6a35", 1.5)] + \
        [circle(x * k, y * k, 6 * k, CAULI, "#c9c1a0", 1.5) for x, y in ((-7, -4), (0, -8), (7, -4), (-3, 1), (4, 1))]


FOODS = (("pea", "peas", peas), ("carrot", "carrot", carrots), ("lettice", "lettice", spinach),
         ("brocolli", "brocolli", cauliflower))


def kitchen_table(b):
    b.part("KitchenTable", (300, 400, 480, 200), [
        rect(345, 480, 20, 110, "#9b6538", INK, 4, r=4), rect(715, 480, 20, 110, "#9b6538", INK, 4, r=4),
        path("M 345 410 L 735 410 L 752 476 L 328 476 Z", "#c48a56", INK, 4),
        path("M 360 418 L 720 418 L 734 468 L 346 468 Z", "#f7efdd", None),
        path("M 346 468 L 734 468 L 734 476 L 346 476 Z", "#e4564a", None),
        rect(328, 474, 424, 16, "#a86f43", INK, 4, r=4)])
    return "KitchenTable"


def bowl(b, name, draw):
    """A bowl of five frames: four portions, then one fewer on each frame, empty on the last."""
    b.part("Bowl", (-48, -30, 96, 34), [path("M -42 -22 Q -40 4 0 4 Q 40 4 42 -22 Z", "#7fb6e6", INK, 4),
                                         path("M -30 -12 Q 0 -6 30 -12", None, WHITE, 3, extra='opacity="0.6"')])
    # Mounds of 4 ... 1 portions (portions side by side, the top row last).
    spots = ((-20, -26), (20, -26), (-6, -32), (10, -38))
    for n in range(1, 5):
        b.part("%sHeap%d" % (name, n), (-40, -60, 80, 50),
               [group(draw(0.9), "translate(%g %g)" % spots[i]) for i in range(n)])
    s = b.symbol(name, frames=5, stops=[1, 2, 3, 4, 5])
    food = s.layer("food")
    for frame in range(1, 5):
        food.place(frame, "%sHeap%d" % (name, 5 - frame))
    food.key(5, empty=True)
    s.layer("bowl").place(1, "Bowl")
    return name


def plate(b):
    """A plate with what can be served on it, each hidden by the page until it is served."""
    b.part("PlateDish", (-54, -36, 108, 56), [
        rect(-54, -36, 108, 56, WHITE, None, extra='opacity="0.01"'),  # a roomier drop target
        ellipse(0, 4, 46, 14, "#00000022", None), ellipse(0, 0, 46, 14, WHITE, INK, 3),
        ellipse(0, 0, 32, 8, None, "#d6dde4", 2)])
    for _, child, draw in FOODS:
        b.part("Served_" + child, (-20, -22, 40, 32), draw(0.75))
    s = b.symbol("Plate")
    s.layer("dish").place(1, "PlateDish")
    for (_, child, _), x in zip(FOODS, (-27, -9, 9, 27)):
        s.layer(child).place(1, "Served_" + child, name=child, x=x, y=-2)
    return "Plate"


def kitchen_toy(ctx):
    """The table with four bowls at its back and four plates at its front."""
    b = ctx.b
    ctx.put(kitchen_table(b), "table", lift=False)
    for (stem, _, draw), x in zip(FOODS, COLUMNS):
        ctx.put(bowl(b, stem.capitalize() + "Bowl", draw), stem + "_bowl", lift=False, x=x, y=BOWL_Y)
    plate(b)
    for i, x in enumerate(COLUMNS):
        ctx.put("Plate", "plate_%d" % (i + 1), lift=False, x=x, y=PLATE_Y)


def kitchen_portions(ctx):
    """The portions carried from bowl to plate, above everything else on the page; out of
    sight until a bowl is pressed."""
    b = ctx.b
    for stem, _, draw in FOODS:
        name = {"pea": "peas"}.get(stem, stem) + "_mouse"
        b.part("Carried_" + stem, (-30, -30, 60, 60), [group(draw(1.4))])
        ctx.put("Carried_" + stem, name, lift=False, x=-200, y=-200)


def kitchen_sounds(ctx):
    """The spoken names of the vegetables, as the page asks for them, in both languages."""
    for sound in ("peas_sfx", "carrots_sfx", "spinach_sfx", "cauliflower_sfx"):
        for lang in ("cy", "en"):
            ctx.sound("%s_%s" % (sound, lang))
