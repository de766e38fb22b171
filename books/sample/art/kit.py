"""Building blocks of the sample book's artwork: SVG parts and bundle manifests.

Every drawable is a symbol whose origin is its pivot, so that placing, turning and scaling
an object in a timeline acts about the point the artist meant. A part is drawn in its own
coordinates around that origin; its SVG file covers the part's box, and the symbol places
the SVG at the box's corner.
"""
import json
import math
import os
import shutil

# [SECTION] palette: soft, warm and readable at tablet size
INK = "#4a3426"          # outlines
SKY = "#bfe3f5"
SKY_LOW = "#e6f4fa"
GRASS = "#8fce6b"
GRASS_DARK = "#6fb452"
HILL = "#a9db85"
HILL_FAR = "#c8e6b0"
EARTH = "#c99a6b"
SAND = "#f3dca8"
WATER = "#7cc6e6"
WATER_DARK = "#5aaed3"
WOOD = "#a86f43"
WOOD_DARK = "#7f5030"
LEAF = "#63b36b"
LEAF_DARK = "#4a9552"
RED = "#e4564a"
ORANGE = "#f39a3d"
YELLOW = "#f7cf4a"
PINK = "#f3a6b8"
PURPLE = "#a98bd6"
CREAM = "#fbf1dc"
WHITE = "#ffffff"
STONE = "#a9a9b3"
NIGHT = "#27305e"
NIGHT_LOW = "#46508a"
DUSK = "#f6b98a"
DUSK_HIGH = "#c9a2d9"


# [SECTION] SVG snippets
def _paint(fill, stroke, width, extra):
    s = ' fill="%s"' % (fill or "none")
    if stroke:
        s += ' stroke="%s" stroke-width="%g" stroke-linejoin="round" stroke-linecap="round"' % (stroke, width)
    if extra:
        s += " " + extra
    return s


def circle(cx, cy, r, fill=None, stroke=INK, width=4, extra=""):
    return '<circle cx="%g" cy="%g" r="%g"%s/>' % (cx, cy, r, _paint(fill, stroke, width, extra))


def ellipse(cx, cy, rx, ry, fill=None, stroke=INK, width=4, extra=""):
    return '<ellipse cx="%g" cy="%g" rx="%g" ry="%g"%s/>' % (cx, cy, rx, ry, _paint(fill, stroke, width, extra))


def rect(x, y, w, h, fill=None, stroke=INK, width=4, r=0, extra=""):
    return '<rect x="%g" y="%g" width="%g" height="%g" rx="%g"%s/>' % (x, y, w, h, r, _paint(fill, stroke, width, extra))


def path(d, fill=None, stroke=INK, width=4, extra=""):
    return '<path d="%s"%s/>' % (d, _paint(fill, stroke, width, extra))


def group(body, transform="", opacity=None):
    attrs = ""
    if transform:
        attrs += ' transform="%s"' % transform
    if opacity is not None:
        attrs += ' opacity="%g"' % opacity
    return "<g%s>%s</g>" % (attrs, "".join(body) if isinstance(body, (list, tuple)) else body)


def text(x, y, s, size=40, fill=INK, weight="bold", anchor="middle", stroke=None, width=0, family="Andika"):
    paint = ' fill="%s"' % fill
    if stroke:
        paint += ' stroke="%s" stroke-width="%g" stroke-linejoin="round" paint-order="stroke"' % (stroke, width)
    s = s.replace("&", "&amp;").replace("<", "&lt;")
    return ('<text x="%g" y="%g" font-family="%s" font-size="%g" font-weight="%s" text-anchor="%s"%s>%s</text>'
            % (x, y, family, size, weight, anchor, paint, s))


def gradient(gid, stops, x1=0, y1=0, x2=0, y2=1):
    st = "".join('<stop offset="%g" stop-color="%s"/>' % (o, c) for o, c in stops)
    return ('<defs><linearGradient id="%s" x1="%g" y1="%g" x2="%g" y2="%g">%s</linearGradient></defs>'
            % (gid, x1, y1, x2, y2, st))


def svg_doc(box, body):
    x0, y0, w, h = box
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="%g %g %g %g">%s</svg>\n'
            % (math.ceil(w), math.ceil(h), x0, y0, math.ceil(w), math.ceil(h),
               "".join(body) if isinstance(body, (list, tuple)) else body))


def blob(cx, cy, rx, ry, bumps=7, depth=0.22, phase=0.0):
    """A soft, bumpy closed outline (bushes, clouds, tree crowns): `bumps` round lobes."""
    n = bumps * 2
    pts = []
    for i in range(n):
        a = phase + math.pi * 2 * i / n
        k = 1 + depth if i % 2 == 0 else 1 - depth * 0.35
        pts.append((cx + math.cos(a) * rx * k, cy + math.sin(a) * ry * k))
    d = "M %.1f %.1f" % pts[1]
    for i in range(2, n + 2, 2):
        c = pts[i % n]
        e = pts[(i + 1) % n]
        d += " Q %.1f %.1f %.1f %.1f" % (c[0], c[1], e[0], e[1])
    return d + " Z"


# [SECTION] bundles
class Layer:
    def __init__(self, name=None, mask=False, masked_by=None):
        self.name = name
        self.keys = []
        self.mask = mask            # this layer's objects are masks, not drawn
        self.masked_by = masked_by  # name of the mask layer that limits this one

    def key(self, frame, **props):
        k = {"frame": frame}
        k.update({p: v for p, v in props.items() if v is not None})
        if self.keys and self.keys[-1]["frame"] >= frame:
            raise ValueError("keyframes of layer %s out of order at %d" % (self.name, frame))
        self.keys.append(k)
        return self

    def place(self, frame, symbol, name=None, **props):
        return self.key(frame, symbol=symbol, name=name, **props)

    def move(self, waypoints, ease="sine_in_out"):
        """Continues the layer's last object through (frame, {props}) waypoints, each reached
        by a tween from the key before it."""
        for frame, props in waypoints:
            prev = self.keys[-1]
            prev.setdefault("tween", True)
            prev.setdefault("ease", ease)
            self.key(frame, **props)
        return self

    def to_json(self):
        j = {"keys": self.keys}
        if self.name:
            j["name"] = self.name
        if self.mask:
            j["mask"] = True
        if self.masked_by:
            j["masked_by"] = self.masked_by
        return j


class Symbol:
    def __init__(self, name, frames=None, stops=None, labels=None):
        self.name = name
        self.frames = frames
        self.stops = list(stops or [])
        self.labels = list(labels or [])
        self.frame_sounds = []
        self.layers = []

    def layer(self, name=None, mask=False, masked_by=None):
        l = Layer(name, mask, masked_by)
        self.layers.append(l)
        return l

    def sound_at(self, frame, sound):
        self.frame_sounds.append({"frame": frame, "sound": sound})
        return self

    def to_json(self):
        j = {"layers": [l.to_json() for l in self.layers]}
        if self.frames:
            j["frames"] = self.frames
        if self.stops:
            j["stops"] = self.stops
        if self.labels:
            j["labels"] = [{"name": n, "frame": f} for n, f in self.labels]
        if self.frame_sounds:
            j["frame_sounds"] = self.frame_sounds
        return j


class Bundle:
    def __init__(self, root):
        self.root = root
        self.symbols = {}
        self.files = {}      # path in the bundle -> text
        self.copies = {}     # path in the bundle -> file to copy
        self.sounds = {}
        self.exports = []

    def symbol(self, name, **kw):
        if name in self.symbols:
            raise ValueError("symbol %s defined twice" % name)
        s = Symbol(name, **kw)
        self.symbols[name] = s
        return s

    def part(self, name, box, body):
        """A one-picture symbol; `box` is (x0, y0, w, h) in the part's own coordinates."""
        if name in self.symbols:
            return self.symbols[name]
        self.files["art/%s.svg" % name] = svg_doc(box, body)
        s = self.symbol(name)
        s.layer().key(1, leaf={"svg": "art/%s.svg" % name}, x=box[0], y=box[1])
        return s

    def shape_part(self, name, items):
        s = self.symbol(name)
        s.layer().key(1, leaf={"shape": items})
        return s

    def sound(self, name, src):
        rel = "snd/" + os.path.basename(src)
        self.copies[rel] = src
        self.sounds[name] = rel

    def manifest(self):
        m = {"format": 1, "root": self.root,
             "symbols": {n: s.to_json() for n, s in self.symbols.items()}}
        if self.exports:
            m["exports"] = self.exports
        if self.sounds:
            m["sounds"] = self.sounds
        return m

    def write(self, folder):
        """Writes the bundle folder; files whose content is unchanged are left alone."""
        wanted = {"bundle.json"} | set(self.files) | set(self.copies)
        if os.path.isdir(folder):
            for dirpath, _, names in os.walk(folder):
                for n in names:
                    rel = os.path.relpath(os.path.join(dirpath, n), folder).replace(os.sep, "/")
                    if rel not in wanted:
                        os.remove(os.path.join(dirpath, n))
        texts = dict(self.files)
        texts["bundle.json"] = json.dumps(self.manifest(), indent=1, ensure_ascii=False) + "\n"
        for rel, content in texts.items():
            target = os.path.join(folder, rel)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            # The manifest is always written: the build tells by its time that the bundle is new.
            if rel != "bundle.json" and os.path.exists(target):
                with open(target, encoding="utf-8") as f:
                    if f.read() == content:
                        continue
            with open(target, "w", encoding="utf-8") as f:
                f.write(content)
        for rel, src in self.copies.items():
            target = os.path.join(folder, rel)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            if not os.path.exists(target) or open(target, "rb").read() != open(src, "rb").read():
                shutil.copyfile(src, target)
