"""Props, each at its natural size with its origin on the ground at its centre.
Materials are named for what they are, so a level can tint or swap them."""
import math
import random

import blib
from blib import Mesh, material

RED = (0.85, 0.08, 0.06)
WHITE = (0.94, 0.94, 0.92)
YELLOW = (1.0, 0.78, 0.05)
BLACK = (0.04, 0.04, 0.045)
STEEL = (0.55, 0.57, 0.60)


def mat(name):
    """The shared palette: the same name means the same look in every prop."""
    table = {
        "Red": (RED, 0.0, 0.45),
        "White": (WHITE, 0.0, 0.4),
        "Yellow": (YELLOW, 0.0, 0.45),
        "Black": (BLACK, 0.0, 0.8),
        "Rubber": ((0.05, 0.05, 0.055), 0.0, 0.9),
        "Steel": (STEEL, 0.8, 0.35),
        "Concrete": ((0.66, 0.65, 0.62), 0.0, 0.9),
        "Brick": ((0.62, 0.27, 0.18), 0.0, 0.9),
        "Wood": ((0.50, 0.33, 0.18), 0.0, 0.8),
        "Bark": ((0.36, 0.24, 0.14), 0.0, 0.9),
        "Leaves": ((0.22, 0.50, 0.16), 0.0, 0.8),
        "Needles": ((0.10, 0.32, 0.16), 0.0, 0.8),
        "Snow": ((0.93, 0.96, 1.0), 0.0, 0.5),
        "Roof": ((0.55, 0.18, 0.12), 0.0, 0.7),
        "Plaster": ((0.93, 0.87, 0.74), 0.0, 0.8),
        "Glass": ((0.16, 0.21, 0.28), 0.2, 0.1),
        "Frame": ((0.95, 0.95, 0.93), 0.0, 0.5),
        "Pit": ((0.015, 0.015, 0.02), 0.0, 1.0),
        "Tintable": ((0.86, 0.86, 0.84), 0.2, 0.5),
        "SignBlue": ((0.05, 0.30, 0.75), 0.0, 0.4),
        "Poplar": ((0.35, 0.58, 0.18), 0.0, 0.8),
        "Paint": ((0.15, 0.40, 0.80), 0.2, 0.45),
        "Awning": ((0.10, 0.55, 0.45), 0.0, 0.6),
        "Water": ((0.08, 0.30, 0.45), 0.1, 0.08),
    }
    glow = {
        "Lamp": ((1.0, 0.92, 0.70), (1.0, 0.85, 0.55)),
        "WindowLit": ((1.0, 0.78, 0.40), (1.0, 0.70, 0.30)),
        "Neon": ((0.20, 0.95, 1.0), (0.15, 0.85, 1.0)),
        "Amber": ((1.0, 0.55, 0.05), (1.0, 0.45, 0.0)),
        "NeonPink": ((1.0, 0.20, 0.75), (1.0, 0.15, 0.65)),
    }
    if name in glow:
        return material(name, glow[name][0], roughness=0.3, emission=glow[name][1])
    c, m, r = table[name]
    return material(name, c, metallic=m, roughness=r)


class Parts:
    """Meshes gathered per material, one object per material in the file."""

    def __init__(self):
        self.meshes = {}

    def __getitem__(self, name):
        return self.meshes.setdefault(name, Mesh())

    # Small trim pieces stay sharp: bevelling them costs triangles nobody sees.
    SHARP = {"Frame", "Glass", "WindowLit", "Black", "Lamp", "Neon", "NeonPink", "Awning", "Amber", "Pit"}

    def make(self, bevel=0.0, sharp=()):
        obs = []
        for name, m in self.meshes.items():
            if m.faces:
                b = 0.0 if name in self.SHARP or name in sharp else bevel
                obs.append(m.make(name, mat(name), bevel=b, segments=1, smooth=80 if name == "Snow" else 30))
        return obs


def _stripes(parts, p0, p1, n, a="Red", b="White"):
    """Split the segment p0..p1 into n alternating bits: returns (material, start, end)."""
    out = []
    for i in range(n):
        t0, t1 = i / n, (i + 1) / n
        q0 = tuple(p0[k] + (p1[k] - p0[k]) * t0 for k in range(3))
        q1 = tuple(p0[k] + (p1[k] - p0[k]) * t1 for k in range(3))
        out.append((a if i % 2 == 0 else b, q0, q1))
    return out


def cone(p):
    orange = material("Orange", p["color"], roughness=0.5)
    h, r, rt = p["height"], p["radius"], p["top"]
    foot = Mesh().box((0, 0.015, 0), (p["base"], 0.03, p["base"])).make("Base", mat("Black"), bevel=0.01, segments=1)

    def radius(y):
        return r + (rt - r) * (y - 0.03) / (h - 0.03)

    body = Mesh().lathe_y([(0.0, 0.03), (r, 0.03), (rt, h), (0.0, h)], 16).make("Cone", orange, smooth=50)
    bands = Mesh()
    for y0, y1 in p["bands"]:
        bands.lathe_y([(radius(y0) + 0.004, y0), (radius(y1) + 0.004, y1)], 16)
    return [foot, body, bands.make("Bands", mat("White"), smooth=50)], dict(distance=0.2, floor=0.4)


def barrier(p):
    """A plastic road barrier in red and white blocks."""
    parts = Parts()
    L, H = p["length"], p["height"]
    n = p["blocks"]
    prof = [(-0.30, 0.0), (0.30, 0.0), (0.26, 0.12), (0.12, 0.30), (0.10, H), (-0.10, H), (-0.12, 0.30), (-0.26, 0.12)]
    for i in range(n):
        x0 = -L / 2 + L * i / n
        x1 = x0 + L / n - 0.01
        parts["Red" if i % 2 == 0 else "White"].prism_x([(z, y) for z, y in prof], x0, x1)
    return parts.make(bevel=0.015), dict(distance=0.3, floor=0.4)


def barrier_post(p):
    """The housing of a car-park boom; its arm (barrier_arm) hinges at pivot_y."""
    parts = Parts()
    parts["Yellow"].box((0, p["pivot_y"] / 2 + 0.05, 0), (0.34, p["pivot_y"] + 0.1, 0.30))
    parts["Black"].box((0, 0.03, 0), (0.44, 0.06, 0.40))
    parts["Steel"].beam((0.17, p["pivot_y"], 0), (0.26, p["pivot_y"], 0), 0.12, 0.12)
    for i in range(3):
        parts["Black"].box((0, 0.3 + 0.2 * i, 0.151), (0.34, 0.08, 0.01))
    return parts.make(bevel=0.02), dict(distance=0.3, floor=0.4)


def barrier_arm(p):
    """The boom on its own: the hinge at the origin, the arm along +x."""
    parts = Parts()
    L = p["length"]
    for name, q0, q1 in _stripes(parts, (0.0, 0, 0), (L, 0, 0), p["stripes"]):
        parts[name].beam(q0, q1, 0.08, 0.10)
    parts["Black"].beam((-0.05, 0, 0), (0.25, 0, 0), 0.14, 0.16)
    return parts.make(bevel=0.01), dict(distance=0.2, floor=0.5, ground=False)


def _tyre(m, center, r_out, r_in, height, seg=12, round_=True):
    cx, cy, cz = center
    if round_:
        prof = [
            (r_in, 0.0),
            (r_out - 0.05, 0.0),
            (r_out, 0.05),
            (r_out, height - 0.05),
            (r_out - 0.05, height),
            (r_in, height),
        ]
    else:  # walls are many tyres seen from afar: square shoulders
        prof = [(r_in, 0.0), (r_out, 0.0), (r_out, height), (r_in, height)]
    m2 = Mesh().lathe_y(prof + [prof[0]], seg, phase=random.random())
    m.add([(x + cx, y + cy, z + cz) for x, y, z in m2.verts], m2.faces)


def tyre_stack(p):
    parts = Parts()
    random.seed(p["seed"])
    for i in range(p["count"]):
        _tyre(
            parts["Rubber"],
            (random.uniform(-0.02, 0.02), i * p["tyre_h"], random.uniform(-0.02, 0.02)),
            p["radius"],
            p["radius"] * 0.55,
            p["tyre_h"],
            seg=14,
        )
    return parts.make(), dict(distance=0.25, floor=0.4)


def tyre_wall(p):
    """Race-track tyre barrier: a row of stacks, the top ring painted."""
    parts = Parts()
    random.seed(p["seed"])
    n, rows, r = p["stacks"], p["rows"], p["radius"]
    for i in range(n):
        x = -(n - 1) * r + 2 * r * i
        for j in range(rows):
            name = ("Red" if i % 2 == 0 else "White") if j == rows - 1 else "Rubber"
            _tyre(parts[name], (x, j * p["tyre_h"], 0), r, r * 0.55, p["tyre_h"], seg=9, round_=False)
    return parts.make(), dict(distance=0.3, floor=0.4)


def bollard(p):
    parts = Parts()
    r, h = p["radius"], p["height"]
    parts["Yellow"].lathe_y([(0.0, 0.0), (r, 0.0), (r, h - 0.06), (r * 0.7, h - 0.01), (0.0, h)], 12)
    for y in p["bands"]:
        parts["Black"].lathe_y([(r + 0.005, y), (r + 0.005, y + 0.06)], 12)
    return parts.make(), dict(distance=0.2, floor=0.4)


def kerb(p):
    """One kerb stone, its length along x; `striped` alternates red and white."""
    parts = Parts()
    L, W, H = p["length"], p["width"], p["height"]
    prof = [(-W / 2, 0.0), (W / 2, 0.0), (W / 2, H - 0.04), (W / 2 - 0.05, H), (-W / 2, H)]
    if p.get("striped"):
        for i in range(2):
            parts["Red" if i == 0 else "White"].prism_x(prof, -L / 2 + i * L / 2, i * L / 2)
    else:
        parts["Concrete"].prism_x(prof, -L / 2, L / 2 - 0.01)
    return parts.make(bevel=0.01), dict(distance=0.2, floor=0.45)


def wall(p):
    parts = Parts()
    L, H, T = p["length"], p["height"], p["thickness"]
    parts[p["material"]].box((0, (H - 0.08) / 2, 0), (L, H - 0.08, T))
    parts["Concrete"].box((0, H - 0.04, 0), (L + 0.04, 0.08, T + 0.08))  # coping
    if p.get("snow"):  # lying on the coping, rounded over its edges
        parts["Snow"].box((0, H + 0.05, 0), (L + 0.02, 0.1, T + 0.1))
    return parts.make(bevel=0.015), dict(distance=0.5, floor=0.4)


def fence(p):
    """A steel railing panel, length along x."""
    parts = Parts()
    L, H = p["length"], p["height"]
    for x in (-L / 2 + 0.04, L / 2 - 0.04):
        parts["Steel"].box((x, H / 2, 0), (0.07, H, 0.07))
    for y in (0.15, H * 0.55, H - 0.05):
        parts["Steel"].box((0, y, 0), (L, 0.05, 0.04))
    n = p["bars"]
    for i in range(n):
        x = -L / 2 + L * (i + 0.5) / n
        parts["Steel"].box((x, (H - 0.05 + 0.15) / 2, 0), (0.025, H - 0.2, 0.025))
    return parts.make(), dict(distance=0.3, floor=0.45)


def lamp_post(p):
    parts = Parts()
    h = p["height"]
    parts["Steel"].lathe_y([(0.0, 0.0), (0.14, 0.0), (0.14, 0.3), (0.07, 0.35), (0.05, h), (0.0, h)], 10)
    parts["Steel"].beam((0, h - 0.1, 0), (0, h + 0.05, p["reach"]), 0.06, 0.06, up=(1, 0, 0))
    parts["Steel"].box((0, h + 0.04, p["reach"] + 0.1), (0.26, 0.1, 0.5))
    parts["Lamp"].box((0, h - 0.02, p["reach"] + 0.1), (0.20, 0.04, 0.42))
    return parts.make(bevel=0.01), dict(distance=0.3, floor=0.4)


def _crown(m, rng, center, radius, squash=(1.0, 1.0, 1.0), jitter=0.12):
    m.add(*blib.ico(center, radius, 1, jitter, rng, squash))


def tree(p):
    parts = Parts()
    rng = random.Random(p["seed"])
    h = p["trunk"]
    parts["Bark"].lathe_y([(0.0, 0.0), (0.16, 0.0), (0.11, h), (0.0, h + 0.2)], 8)
    r = p["crown"]
    _crown(parts["Leaves"], rng, (0, h + r * 0.6, 0), r)
    _crown(parts["Leaves"], rng, (r * 0.55, h + r * 0.3, 0.1), r * 0.7)
    _crown(parts["Leaves"], rng, (-r * 0.45, h + r * 0.35, -0.25), r * 0.72)
    _crown(parts["Leaves"], rng, (0.1, h + r * 1.2, 0.05), r * 0.65)
    return parts.make(), dict(distance=1.0, floor=0.4)


def bush(p):
    parts = Parts()
    rng = random.Random(p["seed"])
    r = p["radius"]
    for dx, dz, k in ((0, 0, 1.0), (r * 0.7, 0.1, 0.75), (-r * 0.65, -0.1, 0.8), (0.1, r * 0.6, 0.7)):
        _crown(parts["Leaves"], rng, (dx, r * k * 0.75, dz), r * k, squash=(1.0, 0.8, 1.0), jitter=0.15)
    return parts.make(), dict(distance=0.5, floor=0.4)


def fir(p):
    parts = Parts()
    h, r = p["height"], p["radius"]
    parts["Bark"].lathe_y([(0.0, 0.0), (0.13, 0.0), (0.10, h * 0.3), (0.0, h * 0.3)], 6)
    tiers = p["tiers"]
    for i in range(tiers):
        y0 = h * (0.18 + 0.8 * i / tiers)
        y1 = y0 + h * 0.42
        rr = r * (1 - 0.22 * i)
        parts["Needles"].lathe_y([(0.0, y0 - 0.05), (rr, y0), (rr * 0.15, y1), (0.0, y1)], 9, phase=i * 0.5)
        if p.get("snow"):  # a cap lying on the upper half of each tier

            def rad(y):
                return rr + (rr * 0.15 - rr) * (y - y0) / (y1 - y0)

            ya, yb = y0 + (y1 - y0) * 0.35, y1 - (y1 - y0) * 0.12
            parts["Snow"].lathe_y(
                [(rad(ya) + 0.08, ya - 0.04), (rad(ya) + 0.03, ya + 0.05), (rad(yb) + 0.05, yb), (0.0, y1 + 0.05)],
                9,
                phase=i * 0.5,
            )
    return parts.make(), dict(distance=0.8, floor=0.4)


def snow_bank(p):
    parts = Parts()
    rng = random.Random(p["seed"])
    L, H, W = p["length"], p["height"], p["width"]
    n = 4
    for i in range(n):
        x = -L / 2 + L * (i + 0.5) / n
        v, f = blib.ico(
            (x, 0.0, rng.uniform(-0.05, 0.05)), 1.0, 2, 0.06, rng, (L / n * 1.1, H * rng.uniform(0.85, 1.1), W / 2)
        )
        parts["Snow"].add([(a, max(b, -0.05), c) for a, b, c in v], f)
    return parts.make(), dict(distance=0.6, floor=0.55)


def spikes(p):
    """A stinger strip: a hinged band of steel teeth, length along x."""
    parts = Parts()
    L, W = p["length"], p["width"]
    parts["Black"].box((0, 0.02, 0), (L, 0.04, W))
    n = p["teeth"]
    for row in (-1, 1):
        for i in range(n):
            x = -L / 2 + L * (i + 0.5) / n + row * L / n / 4
            z = row * W / 4
            base = [
                (x - 0.04, 0.04, z - 0.04),
                (x + 0.04, 0.04, z - 0.04),
                (x + 0.04, 0.04, z + 0.04),
                (x - 0.04, 0.04, z + 0.04),
            ]
            parts["Steel"].add(base + [(x, 0.04 + p["tooth"], z)], [(0, 1, 4), (1, 2, 4), (2, 3, 4), (3, 0, 4)])
    for x in (-L / 2, L / 2):
        parts["Yellow"].box((x, 0.03, 0), (0.08, 0.06, W + 0.02))
    return parts.make(), dict(distance=0.15, floor=0.5)


def lift(p):
    """The lift's frame: four posts and top beams round a deck of deck_w x deck_l."""
    parts = Parts()
    w, l, h = p["deck_w"] / 2 + 0.2, p["deck_l"] / 2 + 0.2, p["height"]
    for sx in (-1, 1):
        for sz in (-1, 1):
            parts["Yellow"].box((sx * w, h / 2, sz * l), (0.3, h, 0.3))
            parts["Black"].box((sx * w, 0.05, sz * l), (0.5, 0.1, 0.5))
            for k in range(int(h / 0.6)):  # hazard bands up the posts
                parts["Black"].box((sx * w, 0.3 + k * 0.6, sz * l), (0.31, 0.14, 0.31))
        parts["Yellow"].box((sx * w, h + 0.15, 0), (0.3, 0.3, 2 * l + 0.3))
    for sz in (-1, 1):
        parts["Yellow"].box((0, h + 0.15, sz * l), (2 * w + 0.3, 0.3, 0.3))
    return parts.make(bevel=0.02), dict(distance=0.8, floor=0.4)


def lift_deck(p):
    """The moving deck; its origin at the bottom centre, so y is the deck's height."""
    parts = Parts()
    w, l, t = p["deck_w"], p["deck_l"], p["thickness"]
    parts["Steel"].box((0, t / 2, 0), (w, t, l))
    n = 10
    for sx in (-1, 1):
        for i in range(n):  # yellow and black edges the driver reads as "the deck"
            z = -l / 2 + l * (i + 0.5) / n
            parts["Yellow" if i % 2 == 0 else "Black"].box((sx * (w / 2 - 0.08), t + 0.01, z), (0.16, 0.02, l / n))
    return parts.make(bevel=0.01, sharp=("Yellow",)), dict(distance=0.5, floor=0.45, ground=False)


def platform(p):
    parts = Parts()
    w, h, length = p["width"], p["height"], p["length"]
    parts["Concrete"].box((0, h / 2, 0), (w, h, length))
    n = 8
    for i in range(n):  # striped skirt round the sides
        t = (i + 0.5) / n
        c = "Red" if i % 2 == 0 else "White"
        parts[c].box((-w / 2 + w * t, h - 0.12, length / 2 + 0.01), (w / n, 0.2, 0.02))
        parts[c].box((-w / 2 + w * t, h - 0.12, -length / 2 - 0.01), (w / n, 0.2, 0.02))
        parts[c].box((w / 2 + 0.01, h - 0.12, -length / 2 + length * t), (0.02, 0.2, length / n))
        parts[c].box((-w / 2 - 0.01, h - 0.12, -length / 2 + length * t), (0.02, 0.2, length / n))
    return parts.make(bevel=0.02, sharp=("Red", "White")), dict(distance=0.8, floor=0.45)


def ramp(p):
    """A wedge rising towards +z, with kerbs on both edges."""
    parts = Parts()
    w, h, length = p["width"], p["height"], p["length"]
    prof = [(-length / 2, 0.0), (length / 2, 0.0), (length / 2, h)]
    parts["Concrete"].prism_x(prof, -w / 2, w / 2)
    for sx in (-1, 1):
        for name, q0, q1 in _stripes(
            parts, (sx * (w / 2 + 0.1), 0.1, -length / 2), (sx * (w / 2 + 0.1), h + 0.1, length / 2), 6
        ):
            parts[name].beam(q0, q1, 0.2, 0.2, up=(0, 1, 0))
    return parts.make(bevel=0.01), dict(distance=0.6, floor=0.45)


def checkpoint(p):
    """An arch over a bay: two posts and a banner, `width` apart."""
    parts = Parts()
    w, h = p["width"] / 2, p["height"]
    for sx in (-1, 1):
        for name, q0, q1 in _stripes(parts, (sx * w, 0, 0), (sx * w, h, 0), 6):
            parts[name].beam(q0, q1, 0.3, 0.3, up=(0, 0, 1))
    parts["Paint"].box((0, h - 0.45, 0), (2 * w + 0.3, 0.9, 0.2))
    n = 12
    for i in range(n):  # chequered strip along the banner's foot
        x = -w + 2 * w * (i + 0.5) / n
        parts["Black" if i % 2 == 0 else "White"].box((x, h - 1.0, 0), (2 * w / n, 0.2, 0.22))
    return parts.make(bevel=0.02, sharp=("White",)), dict(distance=0.6, floor=0.45)


def gate(p):
    """A drift gate: two striped pillars `width` apart, flags on top."""
    parts = Parts()
    w, h = p["width"] / 2, p["height"]
    for sx in (-1, 1):
        parts["Black"].box((sx * w, 0.05, 0), (0.6, 0.1, 0.6))
        for name, q0, q1 in _stripes(parts, (sx * w, 0.1, 0), (sx * w, h, 0), 5):
            parts[name].beam(q0, q1, 0.35, 0.35, up=(0, 0, 1))
        parts["Paint"].add([(sx * w, h, 0), (sx * w, h + 0.6, 0), (sx * (w - 0.7), h + 0.3, 0)], [(0, 1, 2)])
        parts["Paint"].add([(sx * w, h, 0.01), (sx * (w - 0.7), h + 0.3, 0.01), (sx * w, h + 0.6, 0.01)], [(0, 1, 2)])
    return parts.make(), dict(distance=0.5, floor=0.45)


def hurdle(p):
    """A low bar across the way (it moves in arcade levels), width along x."""
    parts = Parts()
    w, h = p["width"] / 2, p["height"]
    for sx in (-1, 1):
        parts["Steel"].box((sx * w, h / 2, 0), (0.12, h, 0.12))
        parts["Black"].box((sx * w, 0.03, 0), (0.4, 0.06, 0.4))
    for name, q0, q1 in _stripes(parts, (-w, h - 0.1, 0), (w, h - 0.1, 0), 8):
        parts[name].beam(q0, q1, 0.12, 0.2, up=(0, 1, 0))
    return parts.make(bevel=0.01), dict(distance=0.3, floor=0.45)


def water(p):
    """A fail-zone surface: a gently rippled sheet at y = 0."""
    parts = Parts()
    s, n = p["size"] / 2, p["grid"]
    verts = []
    for i in range(n + 1):
        for j in range(n + 1):
            x, z = -s + 2 * s * i / n, -s + 2 * s * j / n
            verts.append((x, p["ripple"] * math.sin(x * 1.7 + z * 0.9) * math.cos(z * 1.3), z))
    faces = [
        (i * (n + 1) + j, i * (n + 1) + j + 1, (i + 1) * (n + 1) + j + 1, (i + 1) * (n + 1) + j)
        for i in range(n)
        for j in range(n)
    ]
    parts["Water"].add(verts, faces)
    return parts.make(), dict(distance=0.1, floor=1.0, ground=False)


def road_barrier(p):
    """A road-works A-frame: a striped board on folding legs, an amber lamp on top."""
    parts = Parts()
    L, h = p["length"], p["height"]
    for sx in (-1, 1):
        x = sx * (L / 2 - 0.1)
        for sz in (-1, 1):
            parts["Steel"].beam((x, 0.0, sz * 0.35), (x, h, 0.0), 0.05, 0.04, up=(0, 0, 1))
    for name, q0, q1 in _stripes(parts, (-L / 2, h - 0.15, 0.03), (L / 2, h - 0.15, 0.03), 6):
        parts[name].beam(q0, q1, 0.28, 0.03, up=(0, 0, 1))
    parts["Black"].box((L / 2 - 0.2, h + 0.02, 0.03), (0.08, 0.06, 0.06))
    parts["Amber"].add(*blib.ico((L / 2 - 0.2, h + 0.11, 0.03), 0.07, 1))
    return parts.make(), dict(distance=0.3, floor=0.45)


def roadworks_sign(p):
    """A warning triangle on a post and a weighted foot, facing +z."""
    parts = Parts()
    h, r = p["height"], p["size"] / 2
    parts["Black"].box((0, 0.05, 0), (0.6, 0.1, 0.4))
    parts["Steel"].box((0, h / 2, -0.02), (0.06, h, 0.05))
    cy = h + r * 0.5

    def tri(scale, z, name):
        pts = [
            (0, cy + r * scale, z),
            (-r * 0.87 * scale, cy - r * 0.5 * scale, z),
            (r * 0.87 * scale, cy - r * 0.5 * scale, z),
        ]
        back = [(x, y, z - 0.02) for x, y, _ in pts]
        parts[name].add(pts + back, [(0, 1, 2), (5, 4, 3), (0, 3, 4, 1), (1, 4, 5, 2), (2, 5, 3, 0)])

    tri(1.0, 0.01, "Red")
    tri(0.72, 0.025, "White")
    parts["Black"].box((0, cy - r * 0.05, 0.03), (0.05, r * 0.45, 0.01))
    parts["Black"].box((0, cy - r * 0.38, 0.03), (0.05, 0.05, 0.01))
    return parts.make(), dict(distance=0.3, floor=0.45)


def pit(p):
    """A road-works hole, a fail zone: a near-black floor just above the ground
    inside a raised striped edge (the ground itself stays whole)."""
    parts = Parts()
    w, lz = p["width"] / 2, p["length"] / 2
    parts["Pit"].box((0, 0.015, 0), (2 * w, 0.03, 2 * lz))
    e = 0.15
    for a, b in (
        ((-w, 0.06, -lz), (w, 0.06, -lz)),
        ((w, 0.06, -lz), (w, 0.06, lz)),
        ((w, 0.06, lz), (-w, 0.06, lz)),
        ((-w, 0.06, lz), (-w, 0.06, -lz)),
    ):
        n = max(2, int(abs(a[0] - b[0] + a[2] - b[2]) / 0.5))
        for name, q0, q1 in _stripes(parts, a, b, n, "Yellow", "Black"):
            parts[name].beam(q0, q1, e, 0.12, up=(0, 1, 0))
    return parts.make(), dict(distance=0.3, floor=0.45)


def parking_sign(p):
    """The blue "P" on a post, facing +z: the car park's landmark."""
    parts = Parts()
    h, a = p["height"], p["size"]
    parts["Steel"].lathe_y([(0.0, 0.0), (0.04, 0.0), (0.04, h), (0.0, h)], 8)
    cy, z = h - a / 2, 0.05
    parts["SignBlue"].box((0, cy, z), (a, a, 0.03))
    parts["White"].box((0, cy, z - 0.02), (a + 0.04, a + 0.04, 0.01))  # the white border, behind
    s = a / 10  # the letter, in strokes of a tenth of the panel
    parts["White"].box((-1.5 * s, cy, z + 0.02), (s * 1.2, 6 * s, 0.01))
    for dy in (2.4 * s, 0.0):
        parts["White"].box((0.0, cy + dy, z + 0.02), (3.0 * s, s * 1.2, 0.01))
    parts["White"].box((1.5 * s, cy + 1.2 * s, z + 0.02), (s * 1.2, 3.6 * s, 0.01))
    return parts.make(), dict(distance=0.3, floor=0.5)


def bench(p):
    parts = Parts()
    L = p["length"]
    for sx in (-1, 1):
        parts["Steel"].box((sx * (L / 2 - 0.15), 0.22, 0.0), (0.06, 0.44, 0.45))
        parts["Steel"].box((sx * (L / 2 - 0.15), 0.62, -0.2), (0.06, 0.4, 0.05))
    for k in range(3):
        parts["Wood"].box((0, 0.45, -0.15 + 0.15 * k), (L, 0.04, 0.12))
    for k in range(2):
        parts["Wood"].box((0, 0.6 + 0.15 * k, -0.22), (L, 0.11, 0.04))
    return parts.make(bevel=0.008), dict(distance=0.3, floor=0.45)


def bin_(p):
    parts = Parts()
    parts["Tintable"].lathe_y([(0.0, 0.0), (0.22, 0.0), (0.25, 0.85), (0.0, 0.85)], 12)
    parts["Black"].lathe_y([(0.27, 0.85), (0.27, 0.92), (0.0, 0.95)], 12)
    return parts.make(), dict(distance=0.3, floor=0.45)


def poplar(p):
    parts = Parts()
    rng = random.Random(p["seed"])
    h = p["height"]
    parts["Bark"].lathe_y([(0.0, 0.0), (0.14, 0.0), (0.09, h * 0.4), (0.0, h * 0.4)], 7)
    _crown(parts["Poplar"], rng, (0, h * 0.62, 0), 1.0, squash=(1.1, h * 0.4, 1.1), jitter=0.1)
    return parts.make(), dict(distance=1.0, floor=0.45)


PAINT_Y0, PAINT_Y1 = 0.03, 0.04  # ground paint: above the ground's plane, clear of the bay's lines


def _flat(m, poly, y0=PAINT_Y0, y1=PAINT_Y1):
    """A convex (x, z) outline as a thin slab lying on the ground: paint."""
    n = len(poly)
    m.add(
        [(x, y0, z) for x, z in poly] + [(x, y1, z) for x, z in poly],
        [tuple(reversed(range(n))), tuple(range(n, 2 * n))]
        + [(i, (i + 1) % n, n + (i + 1) % n, n + i) for i in range(n)],
    )


# Seven-segment digits, for painted bay numbers: which of a..g each lights.
SEGMENTS = {1: "bc", 2: "abged", 3: "abgcd", 4: "fgbc", 5: "afgcd", 6: "afgedc", 7: "abc", 8: "abcdefg", 9: "abcdfg"}


def _digit(m, d, cx, cz, w=0.8, h=1.3, t=0.16):
    """A digit painted flat, read from +z (its top towards -z, away from whoever drives in)."""
    x0, x1, zt, zm, zb = cx + w / 2, cx - w / 2, cz - h / 2, cz, cz + h / 2  # x flipped: seen from +z
    segs = {
        "a": ((x0, zt), (x1, zt)),
        "g": ((x0, zm), (x1, zm)),
        "d": ((x0, zb), (x1, zb)),
        "f": ((x0, zt), (x0, zm)),
        "b": ((x1, zt), (x1, zm)),
        "e": ((x0, zm), (x0, zb)),
        "c": ((x1, zm), (x1, zb)),
    }
    for k in SEGMENTS[d]:
        (ax, az), (bx, bz) = segs[k]
        lo_x, hi_x = min(ax, bx) - t / 2, max(ax, bx) + t / 2
        lo_z, hi_z = min(az, bz) - t / 2, max(az, bz) + t / 2
        _flat(m, [(lo_x, lo_z), (hi_x, lo_z), (hi_x, hi_z), (lo_x, hi_z)])


def road_arrow(p):
    """A painted lane arrow pointing to +z."""
    parts = Parts()
    L, W, head = p["length"], p["width"], p["head"]
    sw = W * 0.36
    _flat(parts["White"], [(-sw / 2, -L / 2), (sw / 2, -L / 2), (sw / 2, L / 2 - head), (-sw / 2, L / 2 - head)])
    _flat(parts["White"], [(-W / 2, L / 2 - head), (W / 2, L / 2 - head), (0.0, L / 2)])
    return parts.make(), dict(distance=0.2, floor=0.8)


def bay_row(p):
    """A row of painted bays along x, their open ends towards +z, each numbered at its head."""
    parts = Parts()
    n, w, d, t = p["bays"], p["width"], p["depth"], 0.12
    x0 = -n * w / 2
    for i in range(n + 1):
        x = x0 + i * w
        _flat(parts["White"], [(x - t / 2, -d / 2), (x + t / 2, -d / 2), (x + t / 2, d / 2), (x - t / 2, d / 2)])
    _flat(parts["White"], [(x0, -d / 2 - t), (-x0, -d / 2 - t), (-x0, -d / 2), (x0, -d / 2)])  # the heads' line
    for i in range(n):
        _digit(parts["White"], p["first"] + i, x0 + (i + 0.5) * w, -d / 2 + 1.1)
    return parts.make(), dict(distance=0.2, floor=0.8)


def planter(p):
    """A concrete planter with a shrub, for the pavements round a car park."""
    parts = Parts()
    rng = random.Random(p["seed"])
    s, h = p["size"], p["height"]
    parts["Concrete"].box((0, h / 2, 0), (s, h, s))
    parts["Bark"].box((0, h + 0.01, 0), (s - 0.12, 0.02, s - 0.12))
    _crown(parts["Leaves"], rng, (0, h + s * 0.28, 0), s * 0.42, squash=(1.0, 0.7, 1.0))
    return parts.make(bevel=0.02), dict(distance=0.4, floor=0.45)


def flag(p):
    """A flag on a pole, the cloth light grey for a level to colour, flying towards +x."""
    parts = Parts()
    h, fw, fh = p["height"], p["width"], p["drop"]
    parts["Steel"].lathe_y([(0.0, 0.0), (0.09, 0.0), (0.05, 0.15), (0.04, h), (0.0, h + 0.06)], 8)
    pts = [(0.05, 0.0), (fw * 0.35, 0.10), (fw * 0.7, -0.06), (fw, 0.06)]  # (x, z): a ripple in the cloth
    for (ax, az), (bx, bz) in zip(pts, pts[1:]):
        parts["Tintable"].hull8(
            [
                (ax, h - fh, az - 0.01),
                (bx, h - fh, bz - 0.01),
                (bx, h - fh, bz + 0.01),
                (ax, h - fh, az + 0.01),
                (ax, h - 0.1, az - 0.01),
                (bx, h - 0.1, bz - 0.01),
                (bx, h - 0.1, bz + 0.01),
                (ax, h - 0.1, az + 0.01),
            ]
        )
    return parts.make(), dict(distance=0.3, floor=0.5)


# The props of this file; prop_builders.py joins them with the places' own.
BUILDERS = {
    "cone": cone,
    "barrier": barrier,
    "barrier_post": barrier_post,
    "barrier_arm": barrier_arm,
    "tyre_stack": tyre_stack,
    "tyre_wall": tyre_wall,
    "bollard": bollard,
    "kerb": kerb,
    "kerb_race": kerb,
    "wall": wall,
    "wall_snow": wall,
    "fence": fence,
    "lamp_post": lamp_post,
    "tree": tree,
    "bush": bush,
    "fir": fir,
    "fir_snow": fir,
    "snow_bank": snow_bank,
    "spikes": spikes,
    "lift": lift,
    "lift_deck": lift_deck,
    "platform": platform,
    "ramp": ramp,
    "checkpoint": checkpoint,
    "gate": gate,
    "hurdle": hurdle,
    "water": water,
    "road_barrier": road_barrier,
    "roadworks_sign": roadworks_sign,
    "pit": pit,
    "parking_sign": parking_sign,
    "bench": bench,
    "bin": bin_,
    "tree_b": poplar,
    "road_arrow": road_arrow,
    "bay_row": bay_row,
    "planter": planter,
    "flag": flag,
    "kerb_long": kerb,
}
