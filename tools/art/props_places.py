"""Buildings and the big pieces that make each mode's place: town houses and
shop fronts, the snowy town's lit houses, the port's containers and crane,
the arena's neon walls, the race course's grandstand."""
import math
import random

import blib
import props


def _parts():
    return props.Parts()


def _window(parts, center, size, facing, lit, frame=0.08):
    """A framed window on a wall, three flat panels; `facing` is the wall's outward axis ("z+", "x-", ...)."""
    w, h = size
    sign = 1 if facing[1] == "+" else -1
    n = (0, 0, sign) if facing[0] == "z" else (sign, 0, 0)
    u = (sign * 0.5, 0, 0) if facing[0] == "z" else (0, 0, -sign * 0.5)

    def panel(name, off, ww, hh):
        c = tuple(center[k] + n[k] * off for k in range(3))
        parts[name].quad(c, tuple(x * ww for x in u), (0, hh / 2, 0))

    panel("Frame", 0.01, w + 2 * frame, h + 2 * frame)
    panel("WindowLit" if lit else "Glass", 0.02, w, h)
    panel("Frame", 0.03, 0.06, h)


def _roof(parts, w, d, y0, rise, overhang, name="Roof"):
    """A gable roof with its ridge along x: two slabs and the wall gables under them."""
    for sz in (-1, 1):
        eave = (0, y0 - 0.12, sz * (d / 2 + overhang))
        ridge = (0, y0 + rise, 0)
        parts[name].beam(eave, ridge, w + 2 * overhang, 0.16)


def house(p):
    parts = _parts()
    w, d, h = p["width"], p["depth"], p["wall_h"]
    walls = p["walls"]
    parts[walls].box((0, h / 2, 0), (w, h, d))
    rise = p["roof_rise"]
    for sx in (-1, 1):  # gable ends
        x0, x1 = (sx * w / 2, sx * (w / 2 - 0.3))
        parts[walls].prism_x([(-d / 2, h), (d / 2, h), (0, h + rise)], min(x0, x1), max(x0, x1))
    parts[walls].prism_x([(-d / 2, h), (d / 2, h), (0, h + rise)], -w / 2 + 0.3, w / 2 - 0.3)
    _roof(parts, w, d, h, rise, 0.35)
    lit = p.get("lit", False)
    floors = p["floors"]
    fh = h / floors
    for f in range(floors):
        y = fh * f + fh * 0.55
        for i, x in enumerate((-w * 0.32, 0.0, w * 0.32)):
            if f == 0 and i == 1:
                continue
            _window(parts, (x, y, d / 2), (1.0, 1.1), "z+", lit and (i + f) % 3 != 2)
            _window(parts, (x, y, -d / 2), (1.0, 1.1), "z-", lit and (i + f) % 2 == 0)
        for z in (-d * 0.25, d * 0.25):
            _window(parts, (w / 2, y, z), (0.9, 1.0), "x+", lit and f == 0)
            _window(parts, (-w / 2, y, z), (0.9, 1.0), "x-", lit and f == floors - 1)
    parts["Wood"].box((0, 1.05, d / 2 + 0.03), (1.0, 2.1, 0.06))
    parts["Frame"].box((0, 1.1, d / 2 + 0.01), (1.2, 2.3, 0.03))
    parts["Concrete"].box((0, 0.08, d / 2 + 0.45), (1.6, 0.16, 0.8))  # doorstep
    parts["Brick"].box((w * 0.28, h + rise * 0.75, -d * 0.12), (0.6, rise * 0.9 + 0.6, 0.6))  # chimney
    if p.get("snow"):
        for sz in (-1, 1):
            eave = (0, h - 0.02, sz * (d / 2 + 0.3))
            ridge = (0, h + rise + 0.14, 0)
            parts["Snow"].beam(eave, ridge, w + 0.5, 0.14)
        parts["Snow"].box((w * 0.28, h + rise * 1.2 + 0.35, -d * 0.12), (0.7, 0.12, 0.7))
    return parts.make(bevel=0.02), dict(distance=1.2, floor=0.4)


def shop(p):
    """A shop front: glass to the street (+z), a striped awning and a sign board."""
    parts = _parts()
    w, d, h = p["width"], p["depth"], p["height"]
    parts[p["walls"]].box((0, h / 2, 0), (w, h, d))
    parts["Concrete"].box((0, h + 0.15, 0), (w + 0.1, 0.3, d + 0.1))  # parapet
    gh = h * 0.55
    parts["Frame"].box((0, gh / 2 + 0.1, d / 2 + 0.02), (w - 0.6, gh + 0.2, 0.04))
    panes = 4
    for i in range(panes):
        x = -w / 2 + 0.4 + (w - 0.8) * (i + 0.5) / panes
        name = "Wood" if i == 1 else ("WindowLit" if p.get("lit") else "Glass")
        ph = 2.2 if i == 1 else gh - 0.1
        parts[name].box((x, 0.15 + ph / 2, d / 2 + 0.05), ((w - 0.8) / panes - 0.12, ph, 0.03))
    n = 10
    for i in range(n):  # the awning, sloping out over the pavement
        x0 = -w / 2 + 0.2 + (w - 0.4) * i / n
        x1 = x0 + (w - 0.4) / n
        c = "Awning" if i % 2 == 0 else "White"
        parts[c].beam(
            ((x0 + x1) / 2, gh + 0.5, d / 2 + 0.05),
            ((x0 + x1) / 2, gh + 0.05, d / 2 + 1.3),
            x1 - x0,
            0.05,
            up=(0, 1, 0),
        )
    parts["Paint"].box((0, h - 0.55, d / 2 + 0.08), (w * 0.7, 0.7, 0.14))
    parts["White"].box((0, h - 0.55, d / 2 + 0.16), (w * 0.55, 0.34, 0.03))
    for x in (-w * 0.3, w * 0.3):
        _window(parts, (x, h - 1.6, -d / 2), (1.2, 1.0), "z-", False)
    return parts.make(bevel=0.02), dict(distance=1.0, floor=0.4)


def stand(p):
    """A grandstand of `rows` steps facing +z, with a roof on posts."""
    parts = _parts()
    L, rows, sh, sd = p["length"], p["rows"], p["step_h"], p["step_d"]
    depth = rows * sd
    for r in range(rows):
        z = depth / 2 - sd * (r + 0.5)
        y = sh * (r + 1)
        parts["Concrete"].box((0, y / 2, z), (L, y, sd))
        parts["Paint"].box((0, y + 0.2, z - sd * 0.15), (L - 0.3, 0.12, sd * 0.35))  # the seats
        parts["Paint"].box((0, y + 0.4, z - sd * 0.36), (L - 0.3, 0.4, 0.06))
    top = sh * rows
    parts["Concrete"].box((0, (top + 2.6) / 2, -depth / 2 - 0.1), (L, top + 2.6, 0.2))
    for i in range(p["posts"]):
        x = -L / 2 + 0.2 + (L - 0.4) * i / (p["posts"] - 1)
        parts["Steel"].box((x, (top + 2.6) / 2, -depth / 2 + 0.1), (0.18, top + 2.6, 0.18))
    parts["Steel"].beam((0, top + 2.6, -depth / 2 - 0.2), (0, top + 2.2, depth / 2 + 0.3), L + 0.4, 0.12)
    parts["White"].box((0, 0.55, depth / 2 + 0.3), (L, 1.1, 0.1))  # front wall
    # stands line whole courses: only the concrete steps get bevels
    return parts.make(bevel=0.02, sharp=("Paint", "Steel", "White")), dict(distance=1.0, floor=0.4)


def container(p):
    """A 20 ft shipping container, length along x, light grey so a level's colour paints it."""
    parts = _parts()
    L, W, H = p["length"], p["width"], p["height"]
    parts["Tintable"].box((0, H / 2, 0), (L, H - 0.02, W))
    ribs = p["ribs"]
    for i in range(ribs):
        x = -L / 2 + 0.3 + (L - 0.6) * (i + 0.5) / ribs
        for sz in (-1, 1):
            parts["Tintable"].box((x, H / 2, sz * (W / 2 + 0.02)), (0.12, H - 0.3, 0.04))
    for y in (0.06, H - 0.06):  # steel rails top and bottom
        for sz in (-1, 1):
            parts["Steel"].box((0, y, sz * (W / 2 - 0.04)), (L + 0.02, 0.12, 0.12))
    for sz in (-0.3, 0.3):  # door bars on the end
        parts["Steel"].box((L / 2 + 0.03, H / 2, sz * W), (0.05, H - 0.3, 0.05))
    return parts.make(), dict(distance=0.8, floor=0.4)


def crane(p):
    """A yard gantry crane straddling a lane: legs on tyres, girders, a trolley and its spreader."""
    parts = _parts()
    span, depth, h = p["span"] / 2, p["depth"] / 2, p["height"]
    for sx in (-1, 1):
        for sz in (-1, 1):
            parts["Yellow"].beam((sx * span, 0.9, sz * depth), (sx * span, h, sz * depth * 0.6), 0.7, 0.7, up=(1, 0, 0))
            parts["Black"].box((sx * span, 0.55, sz * depth), (0.9, 1.1, 1.6))
        parts["Yellow"].box((sx * span, 1.1, 0), (0.8, 0.6, 2 * depth + 0.8))  # sill beam
    for sz in (-1, 1):
        parts["Red"].box((0, h + 0.5, sz * depth * 0.6), (2 * span + 1.4, 1.0, 0.8))
    parts["Red"].box((span * 0.3, h + 1.4, 0), (3.0, 1.8, 2 * depth * 0.6 + 1.2))  # trolley and cab
    parts["Glass"].box((span * 0.3 + 1.51, h + 1.5, 0), (0.02, 0.9, 1.6))
    hook_y = h * 0.45
    for dz in (-0.8, 0.8):
        parts["Black"].box((span * 0.3, (h + hook_y) / 2, dz), (0.06, h - hook_y, 0.06))
    parts["Yellow"].box((span * 0.3, hook_y, 0), (6.0, 0.3, 2.4))  # spreader
    return parts.make(bevel=0.03), dict(distance=2.0, floor=0.45)


def neon_wall(p):
    """An arena wall: a concrete block with glowing strips along its face and top."""
    parts = _parts()
    L, H, T = p["length"], p["height"], p["thickness"]
    parts["Concrete"].box((0, H / 2, 0), (L, H, T))
    parts["Neon"].box((0, H - 0.04, 0), (L - 0.1, 0.06, T * 0.5))
    for sz in (-1, 1):
        parts["NeonPink"].box((0, H * 0.45, sz * (T / 2 + 0.015)), (L - 0.3, 0.08, 0.03))
        for i in range(p["chevrons"]):
            x = -L / 2 + L * (i + 0.5) / p["chevrons"]
            parts["Black"].box((x, H * 0.75, sz * (T / 2 + 0.01)), (0.35, 0.25, 0.02))
    return parts.make(bevel=0.02), dict(distance=0.4, floor=0.45)


def xmas_tree(p):
    """The town square's tree: a snowy fir hung with glowing baubles."""
    fir_obs, ao = props.fir(dict(p, snow=True))
    parts = _parts()
    rng = random.Random(p["seed"])
    h, r = p["height"], p["radius"]
    for i in range(p["baubles"]):
        t = rng.uniform(0.2, 0.85)
        y = h * (0.18 + 0.8 * t)
        rr = r * (1.05 - t * 0.95) * 0.85
        a = rng.uniform(0, 2 * math.pi)
        pos = (rr * math.cos(a), y, rr * math.sin(a))
        parts["WindowLit" if i % 3 else "Red"].add(*blib.ico(pos, 0.17, 0))
    parts["WindowLit"].add(*blib.ico((0, h * 1.0 + 0.25, 0), 0.28, 0))  # the star on top
    return fir_obs + parts.make(), ao


def backdrop(p):
    """A ring round a level that hides the world's edge: rolling hills, snowy
    ones with firs, or a city skyline, `radius` from the centre, facing in."""
    parts = _parts()
    rng = random.Random(p["seed"])
    R, n, h = p["radius"], p["segments"], p["height"]
    ground = "Snow" if p["style"] == "snow" else "Leaves"
    if p["style"] in ("hills", "snow"):
        # two rows of peaks; the phases differ so the ridges do not line up
        rows = [(R, h, 0.0), (R * 1.15, h * 1.6, 1.3)]
        for r0, hh, ph in rows:
            tops = [
                hh * (0.55 + 0.45 * math.sin(3 * math.pi * i / n * 2 + ph) ** 2) * rng.uniform(0.7, 1.0)
                for i in range(n)
            ]
            verts, faces = [], []
            for i in range(n):
                a = 2 * math.pi * i / n
                ca, sa = math.cos(a), math.sin(a)
                verts += [
                    (r0 * ca, -0.5, r0 * sa),
                    (r0 * 1.05 * ca, tops[i], r0 * 1.05 * sa),
                    (r0 * 1.2 * ca, -0.5, r0 * 1.2 * sa),
                ]
            for i in range(n):
                j = (i + 1) % n
                faces += [(3 * i, 3 * j, 3 * j + 1, 3 * i + 1), (3 * i + 1, 3 * j + 1, 3 * j + 2, 3 * i + 2)]
            parts[ground if r0 == R else ("Snow" if p["style"] == "snow" else "Needles")].add(verts, faces)
        for i in range(p["trees"]):
            a = rng.uniform(0, 2 * math.pi)
            r = R * rng.uniform(0.93, 0.99)
            th = rng.uniform(8, 14)
            x, z = r * math.cos(a), r * math.sin(a)
            parts["Needles"].lathe_y([(0.0, 0.0), (th * 0.3, 0.5), (0.0, th)], 5, phase=a)
            m = parts["Needles"]
            m.verts[-15:] = [(vx + x, vy, vz + z) for vx, vy, vz in m.verts[-15:]]
    else:
        for i in range(n):
            a0, a1 = 2 * math.pi * i / n, 2 * math.pi * (i + 0.8) / n
            bh = h * rng.uniform(0.4, 1.0)
            r0, r1 = R, R * 1.06
            pts = [
                (r0 * math.cos(a0), 0, r0 * math.sin(a0)),
                (r0 * math.cos(a1), 0, r0 * math.sin(a1)),
                (r1 * math.cos(a1), 0, r1 * math.sin(a1)),
                (r1 * math.cos(a0), 0, r1 * math.sin(a0)),
            ]
            parts[("Plaster", "Concrete", "Brick")[i % 3]].hull8(pts + [(x, bh, z) for x, _, z in pts])
            # a column of windows on the side that faces the centre
            am = (a0 + a1) / 2
            for k in range(int(bh / 4)):
                y = 2.5 + 4 * k
                if y + 1.5 > bh:
                    break
                cx, cz = R * 0.998 * math.cos(am), R * 0.998 * math.sin(am)
                tx, tz = -math.sin(am) * 1.2, math.cos(am) * 1.2
                quad = [
                    (cx - tx, y - 0.8, cz - tz),
                    (cx + tx, y - 0.8, cz + tz),
                    (cx + tx, y + 0.8, cz + tz),
                    (cx - tx, y + 0.8, cz - tz),
                ]
                parts["WindowLit" if p.get("lit") and rng.random() < 0.5 else "Glass"].add(
                    quad, [(0, 1, 2, 3)], fixed=True
                )
    return parts.make(), dict(distance=2.0, floor=0.6, ground=False)


def facade_snow(p):
    """What makes a plain block a snowy town house from the street: lit windows with snow on
    their sills and a door, for the face of a wall towards +z (the origin on that face)."""
    parts = _parts()
    w = p["width"]
    for x in (-w * 0.27, w * 0.27):
        _window(parts, (x, 1.75, 0.0), (0.9, 1.0), "z+", lit=True)
        parts["Snow"].box((x, 1.2, 0.08), (1.15, 0.1, 0.16))
    parts["Wood"].box((0, 1.0, 0.03), (0.95, 2.0, 0.06))
    parts["Frame"].box((0, 2.08, 0.05), (1.15, 0.14, 0.1))
    parts["Snow"].box((0, 2.2, 0.1), (1.25, 0.1, 0.2))
    return parts.make(), dict(distance=0.3, floor=0.6, ground=False)


def turntable(p):
    """The garage's turntable: a low disc with a bright steel rim and a ring of lights."""
    parts = _parts()
    r, h, n = p["radius"], p["height"], 48
    parts["Concrete"].lathe_y([(0.0, h), (r - 0.25, h), (r - 0.25, h - 0.02), (0.0, h - 0.02)], n)
    parts["Steel"].lathe_y([(r - 0.25, h), (r, h - 0.03), (r + 0.05, 0.0)], n)
    parts["Neon"].lathe_y([(r - 0.32, h + 0.005), (r - 0.27, h + 0.005)], n)
    return parts.make(), dict(distance=0.3, floor=0.6)


def showroom(p):
    """The garage's hall round the turntable: a ring of wall panels with light
    strips between them and a glowing cornice, facing the centre: the camera
    circles inside it."""
    parts = _parts()
    R, h, n = p["radius"], p["height"], p["panels"]
    for i in range(n):
        a0 = 2 * math.pi * i / n
        a1 = 2 * math.pi * (i + 0.93) / n
        pts = [
            (R * math.cos(a0), 0, R * math.sin(a0)),
            (R * math.cos(a1), 0, R * math.sin(a1)),
            ((R + 0.3) * math.cos(a1), 0, (R + 0.3) * math.sin(a1)),
            ((R + 0.3) * math.cos(a0), 0, (R + 0.3) * math.sin(a0)),
        ]
        parts["Concrete" if i % 2 else "Steel"].hull8(pts + [(x, h, z) for x, _, z in pts])
        b0, b1 = 2 * math.pi * i / n, 2 * math.pi * (i + 1) / n  # the cornice, overhanging, lit underneath
        top = [
            ((R - 0.9) * math.cos(b0), h, (R - 0.9) * math.sin(b0)),
            ((R - 0.9) * math.cos(b1), h, (R - 0.9) * math.sin(b1)),
            ((R + 0.3) * math.cos(b1), h, (R + 0.3) * math.sin(b1)),
            ((R + 0.3) * math.cos(b0), h, (R + 0.3) * math.sin(b0)),
        ]
        parts["Black"].hull8(top + [(x, h + 0.5, z) for x, _, z in top])
        parts["Lamp"].hull8(
            [(x, h - 0.08, z) for x, _, z in top[:2]]
            + [
                ((R - 0.05) * math.cos(b1), h - 0.08, (R - 0.05) * math.sin(b1)),
                ((R - 0.05) * math.cos(b0), h - 0.08, (R - 0.05) * math.sin(b0)),
            ]
            + [(x, h, z) for x, _, z in top[:2]]
            + [
                ((R - 0.05) * math.cos(b1), h, (R - 0.05) * math.sin(b1)),
                ((R - 0.05) * math.cos(b0), h, (R - 0.05) * math.sin(b0)),
            ]
        )
        am = 2 * math.pi * (i + 0.965) / n
        x, z = (R - 0.02) * math.cos(am), (R - 0.02) * math.sin(am)
        parts["Neon"].box((x, h / 2, z), (0.10, h - 0.8, 0.10))
    return parts.make(), dict(distance=1.0, floor=0.5, ground=True)


PLACES = {
    "house": house,
    "house_b": house,
    "house_snow": house,
    "shop": shop,
    "shop_b": shop,
    "stand": stand,
    "container": container,
    "crane": crane,
    "neon_wall": neon_wall,
    "xmas_tree": xmas_tree,
    "turntable": turntable,
    "showroom": showroom,
    "facade_snow": facade_snow,
    "backdrop_hills": backdrop,
    "backdrop_snow": backdrop,
    "backdrop_city": backdrop,
}
