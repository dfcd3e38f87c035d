"""Cars from their parameters: a bevelled lower body cut for the wheel arches,
a glass cabin framed by painted pillars and roof, lights, bumpers, mirrors.
The wheels are separate files; the car only marks where they go."""
import math

from mathutils import Vector

import blib
from blib import Mesh, material

SLAB_OUT, SLAB_IN = 0.014, 0.004  # painted frame pieces stand just proud of the glass
SPARE_DEPTH = 0.14


def _arch(zc, r, ra, clearance, steps=10):
    t0 = math.asin(max(-1.0, min(1.0, (clearance - r) / ra)))
    t1 = math.pi - t0
    return [
        (zc + ra * math.cos(t1 + (t0 - t1) * i / steps), r + ra * math.sin(t1 + (t0 - t1) * i / steps))
        for i in range(steps + 1)
    ]


def _ends(c):
    """The body's front and rear faces: the bumpers (and a spare wheel) stand
    proud of them, so the car's whole length is the `length` in cars.json."""
    zf = c["length"] / 2 - 0.045
    zr = -zf + (SPARE_DEPTH if "spare" in c["extras"] else 0.0)
    return zf, zr


def _corner(c, front):
    """The plan's rounded corner at the nose or the tail: (set back across, along)."""
    return tuple(c["corners"][0 if front else 1])


def _plan_w(c, z):
    """Half the body's width at station z: full between the corners, an
    elliptic quarter round each corner, so nose and tail read round from above."""
    zf, zr = _ends(c)
    front = z > (zf + zr) / 2
    cx, cz = _corner(c, front)
    d = zf - z if front else z - zr
    hw = c["width"] / 2
    if d >= cz:
        return hw
    t = (cz - max(d, 0.0)) / cz
    return hw - cx + cx * math.sqrt(max(0.0, 1 - t * t))


def _end_z(c, x, front):
    """Where the nose (or tail) surface is at a distance x from the centre line."""
    zf, zr = _ends(c)
    cx, cz = _corner(c, front)
    s = (abs(x) - c["width"] / 2 + cx) / cx
    d = 0.0 if s <= 0 else cz * (1 - math.sqrt(max(0.0, 1 - min(s, 1.0) ** 2)))
    return zf - d if front else zr + d


def _chaikin(line, n=2):
    """Corner cutting, ends kept: a side view line without kinks."""
    for _ in range(n):
        out = [line[0]]
        for (z0, y0), (z1, y1) in zip(line, line[1:]):
            out += [(0.75 * z0 + 0.25 * z1, 0.75 * y0 + 0.25 * y1), (0.25 * z0 + 0.75 * z1, 0.25 * y0 + 0.75 * y1)]
        out.append(line[-1])
        line = out[:1] + out[2:-2] + out[-1:] if len(out) > 4 else out
    return line


def _lines(c, arch_steps=10):
    """Top and bottom of the lower body in side view, each as (z, y) from rear to front."""
    zf, zr = _ends(c)
    cl, r, wb = c["clearance"], c["wheelRadius"], c["wheelbase"]
    ra = r + 0.06
    top = [(zr, c["deck_y"] - 0.07), (zr + 0.12, c["deck_y"])]
    if "boot" in c["extras"]:
        top += [(c["cabin_rear_z"] - 0.15, c["deck_y"])]
    top += [
        (c["cabin_rear_z"], c["belt_y"]),
        (c["hood_z"], c["belt_y"]),
        (zf - 0.2, c["nose_y"] + 0.06),
        (zf, c["nose_y"]),
    ]
    # A cabin that reaches the tail (hatch, van) leaves no deck: keep z rising.
    top = [pt for i, pt in enumerate(top) if i == 0 or pt[0] > max(q[0] for q in top[:i]) + 1e-3]
    bottom = [(zr, cl + 0.16), (zr + 0.18, cl)]
    bottom += _arch(-wb / 2, r, ra, cl, arch_steps)
    bottom += _arch(wb / 2, r, ra, cl, arch_steps)
    bottom += [(zf - 0.18, cl), (zf, cl + 0.16)]
    return top, bottom


def _interp(line, z):
    for (z0, y0), (z1, y1) in zip(line, line[1:]):
        if z0 <= z <= z1:
            return y0 if z1 - z0 < 1e-9 else y0 + (y1 - y0) * (z - z0) / (z1 - z0)
    return line[0][1] if z < line[0][0] else line[-1][1]


def _shoulder(c, z, yt):
    """The top of the sides: the deck line, swelling smoothly into a fender
    over each wheel where the arch would break through a low bonnet."""
    r = c["wheelRadius"]
    y = yt
    for zc in (c["wheelbase"] / 2, -c["wheelbase"] / 2):
        f = 2 * r + 0.06 + 0.10 - 0.6 * (z - zc) ** 2
        y = (y + f + math.sqrt((y - f) ** 2 + 0.05**2)) / 2  # a soft max: no crease where they meet
    return y


def _section(w, yb, ys, yc):
    """A rounded cross-section, counter-clockwise seen from the front: a tucked
    sill, sides leaning in towards the top, a big shoulder radius and a crowned
    top that runs from shoulder height (ys) at the sides to yc in the middle."""
    h = ys - yb
    rt = min(0.16, 0.42 * h)
    rb = min(0.05, 0.2 * h)
    xs = w - 0.02  # the top of the side, leaning in
    half = [(0.0, yb), (w - 0.12, yb), (w - rb * 0.6, yb + rb * 0.5), (w, yb + 0.38 * h)]
    for a in (0.0, 35.0, 65.0):
        t = math.radians(a)
        half.append((xs - rt + rt * math.cos(t), ys - rt + rt * math.sin(t)))
    half += [(xs - rt, ys), ((xs - rt) * 0.5, yc + (ys - yc) * 0.3), (0.0, yc)]
    return half + [(-x, y) for x, y in reversed(half)][1:-1]


def lower_body(c, step=0.25, arch_steps=6):
    """Lofted from rounded cross-sections along z, so every face is a small
    quad: the baked AO then has vertices to sit on, and the smooth normals
    run round nose, tail and shoulders without a crease."""
    zf, zr = _ends(c)
    top, bottom = _lines(c, arch_steps)
    top = _chaikin(top)
    zs = {round(z, 4) for z, _ in bottom}
    n = max(2, int((zf - zr) / step))
    zs |= {round(zr + (zf - zr) * i / n, 4) for i in range(n + 1)}
    for d in (0.04, 0.12, 0.24, 0.36):  # close stations where the corners turn
        zs |= {round(zf - d, 4), round(zr + d, 4)}
    zs = sorted(zs)
    keep = [zs[0]]
    for z in zs[1:]:
        if z - keep[-1] > 0.03 or z == zs[-1]:
            keep.append(z)
    m = Mesh()
    k = 0
    for i, z in enumerate(keep):
        yb, yt = _interp(bottom, z), _interp(top, z)
        ys = max(_shoulder(c, z, yt), yb + 0.12)
        yc = max(yt + 0.015, yb + 0.1)
        ring = _section(_plan_w(c, z), yb, ys, yc)
        k = len(ring)
        m.verts.extend((x, y, z) for x, y in ring)
    for i in range(len(keep) - 1):
        a, b = i * k, (i + 1) * k
        m.faces.extend([(a + j, a + (j + 1) % k, b + (j + 1) % k, b + j) for j in range(k)])
    m.faces.append(tuple(range(k)))
    last = (len(keep) - 1) * k
    m.faces.append(tuple(range(last + k - 1, last - 1, -1)))
    return m


def _bumper(c, front, y0, y1, reach=0.55, out=0.03):
    """A bumper that wraps round the end's rounded corners: a band lofted
    along the plan outline, from one side round the end to the other."""
    zf, zr = _ends(c)
    s = 1 if front else -1
    z_end = zf if front else zr
    path = []
    for d in (reach, 0.32, 0.2, 0.1, 0.03):  # down the left side to the corner
        z = z_end - s * d
        path.append((_plan_w(c, z), z))
    x_end = _plan_w(c, z_end)
    path += [(x_end, z_end), (x_end * 0.5, z_end), (-x_end * 0.5, z_end), (-x_end, z_end)]
    for d in (0.03, 0.1, 0.2, 0.32, reach):
        z = z_end - s * d
        path.append((-_plan_w(c, z), z))
    verts, faces = [], []
    prof = [(-0.05, y0), (out, y0 + 0.04), (out, y1 - 0.04), (-0.05, y1)]
    for i, (x, z) in enumerate(path):
        a = path[max(i - 1, 0)]
        b = path[min(i + 1, len(path) - 1)]
        tx, tz = b[0] - a[0], b[1] - a[1]
        L = math.hypot(tx, tz) or 1.0
        nx, nz = tz / L, -tx / L  # outward for this winding
        if nx * x + nz * (z - (zf + zr) / 2) < 0:
            nx, nz = -nx, -nz
        verts += [(x + nx * o, y, z + nz * o) for o, y in prof]
    for i in range(len(path) - 1):  # a closed tube, so its normals can be worked out
        a, b = i * 4, (i + 1) * 4
        faces += [(a + j, a + (j + 1) % 4, b + (j + 1) % 4, b + j) for j in range(4)]
    last = (len(path) - 1) * 4
    faces += [(0, 1, 2, 3), (last + 3, last + 2, last + 1, last)]
    return verts, faces


def _end_light(mesh, c, front, x0, x1, y, h, depth=0.06, pieces=2):
    """A light set into the rounded end between x0 and x1: chords that follow the curve."""
    xs = [x0 + (x1 - x0) * i / pieces for i in range(pieces + 1)]
    s = 1 if front else -1
    for a, b in zip(xs, xs[1:]):
        za, zb = _end_z(c, a, front), _end_z(c, b, front)
        # A chord of a convex end runs inside it: stand it out by how far the curve bows.
        sag = abs(_end_z(c, (a + b) / 2, front) - (za + zb) / 2)
        pa = (a, y, za + s * (0.012 + sag))
        pb = (b, y, zb + s * (0.012 + sag))
        mesh.beam(pa, pb, depth, h)


class Cabin:
    """The greenhouse: a tapered hull between the belt line and the roof."""

    def __init__(self, c):
        # The foot sits inside the body's rounded shoulder, and inside its
        # plan where the cabin reaches a rounded tail.
        wb = min(c["width"] - 0.18, 2 * _plan_w(c, c["cabin_rear_z"]) - 0.12)
        wr = min(c["width"] - 2 * c["roof_inset"], wb - 0.02)
        yb, yt = c["belt_y"] - 0.05, c["height"] - 0.05
        self.c = c
        self.yt = yt
        # bottom ring then top ring, counter-clockwise from above: rear-left, front-left, front-right, rear-right
        self.bottom = [
            Vector((wb / 2, yb, c["cabin_rear_z"])),
            Vector((wb / 2, yb, c["hood_z"])),
            Vector((-wb / 2, yb, c["hood_z"])),
            Vector((-wb / 2, yb, c["cabin_rear_z"])),
        ]
        self.top = [
            Vector((wr / 2, yt, c["roof_rear_z"])),
            Vector((wr / 2, yt, c["roof_front_z"])),
            Vector((-wr / 2, yt, c["roof_front_z"])),
            Vector((-wr / 2, yt, c["roof_rear_z"])),
        ]
        self.center = sum(self.bottom + self.top, Vector()) / 8

    def glass(self):
        return Mesh().hull8([tuple(v) for v in self.bottom + self.top])

    def face(self, i, j):
        """A side of the hull as corners (u0v0, u1v0, u0v1, u1v1)."""
        return self.bottom[i], self.bottom[j], self.top[i], self.top[j]

    def patch(self, mesh, quad, u0, u1, v0, v1):
        b0, b1, t0, t1 = quad

        def at(u, v):
            return (b0.lerp(b1, u)).lerp(t0.lerp(t1, u), v)

        n = (b1 - b0).cross(t0 - b0).normalized()
        if n.dot(at(0.5, 0.5) - self.center) < 0:
            n = -n
        corners = [at(u0, v0), at(u1, v0), at(u1, v1), at(u0, v1)]
        pts = [tuple(p - n * SLAB_IN) for p in corners] + [tuple(p + n * SLAB_OUT) for p in corners]
        mesh.hull8(pts)


def _glass_shade(ob, y0, y1):
    """The glass's vertex colours grade from a dark foot to a bright top: the
    sky it reflects, in what the renderer already multiplies into the colour."""
    data = ob.data
    attr = data.color_attributes["AO"].data
    for v, col in zip(data.vertices, attr):
        t = max(0.0, min(1.0, (v.co.z - y0) / (y1 - y0)))  # Blender z is up
        g = 0.30 + 0.70 * t**1.6
        col.color = (g, g, g, 1.0)


def build_lod(c):
    """A lower-detail file: the car built again without what its level leaves
    out, then decimated. The far one wears plain wheels of its own."""
    lod = c["lod"]
    obs, _ = build(c, far=lod["far"])
    meshes = [o for o in obs if o.type == "MESH"]
    if lod.get("counts"):  # some meshes to counts of their own, curves first (see CAR_LODS)
        for ob in meshes:
            if ob.name in lod["counts"]:
                blib.decimate_to(ob, lod["counts"][ob.name], lod["planar"])
        blib.decimate([o for o in meshes if o.name not in lod["counts"]], lod["ratio"], keep_under=60)
    else:
        blib.decimate(meshes, lod["ratio"], keep_under=60)
    if lod.get("wheel_segments"):
        wheels = _plain_wheels(c, lod["wheel_segments"])
        obs.append(wheels)
        meshes.append(wheels)
    return obs, blib.triangles(meshes)


def _plain_wheels(c, seg):
    """Four tyres with a rim-grey face outwards, one mesh: all a wheel is at a few pixels."""
    m = Mesh()
    w, r = c["wheelWidth"], c["wheelRadius"]
    for sx in (1, -1):
        for sz in (1, -1):
            x, z = sx * c["track"] / 2, sz * c["wheelbase"] / 2
            prof = [(x - w / 2, 0.0), (x - w / 2, r), (x + w / 2, r), (x + w / 2, 0.0)]
            pts = Mesh().lathe_x(prof, seg)
            m.add([(px, py + r, pz + z) for px, py, pz in pts.verts], pts.faces)
    ob = m.make("Tyres", material("Tyre", (0.06, 0.06, 0.07), roughness=0.9), smooth=0)
    ob.data.color_attributes.new("AO", "FLOAT_COLOR", "POINT")
    for col in ob.data.color_attributes["AO"].data:
        col.color = (1.0, 1.0, 1.0, 1.0)
    return ob


def build(c, far=False):
    """The car; `far` leaves out what nobody sees from afar (seams, handles,
    wheel wells, plates) and keeps the big shapes for the low-detail files."""
    blib.reset()
    paint = material("Paint", c["paint"], metallic=0.3, roughness=0.3)
    # Light and glossy: with the graded vertex colours it reads as sky over dark glass.
    glass = material("Glass", (0.62, 0.74, 0.88), metallic=0.5, roughness=0.05)
    head = material("HeadLights", (0.95, 0.95, 0.90), roughness=0.15, emission=(0.25, 0.25, 0.22))
    tail = material("TailLights", (0.80, 0.04, 0.04), roughness=0.2, emission=(0.25, 0.0, 0.0))
    trim = material("Trim", (0.06, 0.06, 0.07), roughness=0.7)

    hw = c["width"] / 2
    zf, zr = _ends(c)
    lower = lower_body(c, step=0.25 if not far else 0.5, arch_steps=6 if not far else 3).make("Body", paint, smooth=60)

    cab = Cabin(c)
    glass_mesh = cab.glass()
    if "sunroof" in c["extras"]:  # what the chase camera sees most is the roof
        span = c["roof_front_z"] - c["roof_rear_z"]
        glass_mesh.box(
            (0, c["height"] + 0.004, c["roof_front_z"] - span * 0.32), (cab.top[0].x * 1.1, 0.012, span * 0.34)
        )
    glass_ob = glass_mesh.make("Glass", glass, bevel=0.06 if not far else 0.0, segments=2, smooth=50)

    # Roof slab and window frames, all painted with the body.
    frame = Mesh()
    out = [Vector((math.copysign(0.025, v.x), 0, math.copysign(0.025, v.z - cab.center.z))) for v in cab.top]
    roof_bottom = [v + o - Vector((0, 0.02, 0)) for v, o in zip(cab.top, out)]
    roof_top = [Vector((v.x * 0.88, c["height"], v.z * 0.96 + cab.center.z * 0.04)) for v in cab.top]
    roof = Mesh().hull8([tuple(v) for v in roof_bottom + roof_top])
    # Far off, one bevel segment still rounds the roof's edges: a flat slab reads as a box.
    roof_ob = roof.make("_roof", paint, bevel=0.08, segments=3 if not far else 1, angle=20, smooth=50)
    p = c["pillars"]
    left, right = cab.face(0, 1), cab.face(3, 2)
    for side in (left, right):
        cab.patch(frame, side, 1 - p["a"], 1, 0, 1)
        cab.patch(frame, side, 0, p["c"], 0, 1)
        cab.patch(frame, side, 0, 1, 0.90, 1)
        if p["b"] is not None:
            cab.patch(frame, side, p["b"] - 0.035, p["b"] + 0.035, 0, 1)
        if "cargo" in c["extras"]:
            cab.patch(frame, side, 0, p["b"] - 0.03, 0, 1)
    front, rear = cab.face(1, 2), cab.face(0, 3)
    cab.patch(frame, front, 0, 1, 0.92, 1)
    cab.patch(frame, rear, 0, p["rear"], 0, 1)
    cab.patch(frame, rear, 1 - p["rear"], 1, 0, 1)
    cab.patch(frame, rear, 0, 1, 0.88, 1)
    cab.patch(frame, rear, 0, 1, 0, 0.06)
    if "cargo" in c["extras"]:
        cab.patch(frame, rear, 0.47, 0.53, 0, 1)
        cab.patch(frame, rear, 0, 1, 0, 0.45)
    if "bed" in c["extras"]:
        bed_z0, bed_z1 = zr + 0.04, c["cabin_rear_z"] - 0.04
        for s in (1, -1):
            frame.box((s * (hw - 0.05), c["belt_y"] + 0.05, (bed_z0 + bed_z1) / 2), (0.10, 0.12, bed_z1 - bed_z0))
        frame.box((0, c["belt_y"] + 0.05, bed_z0 + 0.04), (c["width"] - 0.12, 0.12, 0.08))
    # Thin slabs: a bevel on them would cost more triangles than the whole lower body.
    frame_ob = frame.make("_frame", paint, smooth=0)
    body = blib.join("Body", [lower, roof_ob, frame_ob])

    # Lights are set into the rounded nose and tail, following their curve.
    lights = Mesh()
    hy = c["nose_y"] - 0.09
    for s in (1, -1):
        _end_light(lights, c, True, s * (hw - 0.46), s * (hw - 0.08), hy, 0.12, pieces=1 if far else 2)
    head_ob = lights.make("HeadLights", head, smooth=0)
    # Each car's tail lights have their own shape: the rear is what a player follows.
    tails = Mesh()
    ty = c["deck_y"] - 0.20
    style = c.get("tail", "pair")
    for s in (1, -1):
        if style == "quad":
            for dx in (0.10, 0.30):
                _end_light(tails, c, False, s * (hw - dx - 0.13), s * (hw - dx + 0.02), ty, 0.14, pieces=1)
        elif style == "tall":
            top = c["deck_y"] - 0.08  # on the tail face, not standing off the glass above it
            _end_light(
                tails, c, False, s * (hw - 0.20), s * (hw - 0.03), (ty - 0.12 + top) / 2, top - ty + 0.12, pieces=1
            )
        else:
            _end_light(tails, c, False, s * (hw - 0.38), s * (hw - 0.05), ty, 0.15, pieces=1 if far else 2)
    if style == "bar":
        tails.box((0, ty + 0.02, _end_z(c, 0, False) - 0.01), (c["width"] - 0.7, 0.06, 0.07))
    tail_ob = tails.make("TailLights", tail, smooth=0)

    t = Mesh()
    bump_y = c["clearance"] + 0.13
    for front_end in (True, False):
        t.add(*_bumper(c, front_end, bump_y - 0.11, bump_y + 0.11), fixed=False)
    t.box((0, c["nose_y"] - 0.24, zf - 0.015), (c["width"] - 0.95, 0.13, 0.06))  # grille
    for s in (1, -1):  # mirrors on short arms ahead of the side glass
        mz = c["hood_z"] - 0.12
        my = c["belt_y"] + 0.10
        t.beam((s * (hw - 0.12), my - 0.03, mz), (s * (hw + 0.05), my, mz), 0.07, 0.05)
        t.box((s * (hw + 0.07), my + 0.02, mz), (0.08, 0.12, 0.17))
    top_line, bottom_line = _lines(c)

    def station(u):  # a fraction along the cabin's foot, 0 at its rear
        return c["cabin_rear_z"] + (c["hood_z"] - c["cabin_rear_z"]) * u

    plate = Mesh()
    if not far:
        # Door seams and handles: thin dark lines that make the sides read as a car's.
        seams = [c["hood_z"] - 0.04]
        if p["b"] is not None:
            seams += [station(p["b"]), station(p["c"] + 0.02)]
        else:
            seams += [station(p["c"] + 0.05)]
        if "cargo" in c["extras"]:
            seams = seams[:2]
        for s in (1, -1):
            for z in seams:
                y0 = _interp(bottom_line, z) + 0.06
                y1 = c["belt_y"] - 0.06
                if y1 - y0 > 0.1:
                    t.box((s * (hw + 0.001), (y0 + y1) / 2, z), (0.01, y1 - y0, 0.012))
            for z0, z1 in zip(seams[1:], seams[:-1]):  # handle near the rear edge of each door
                t.box((s * (hw + 0.006), c["belt_y"] - 0.14, z0 + 0.14), (0.02, 0.035, 0.14))
        for z in (zf + 0.036, zr - 0.036):  # on the bumpers' faces
            plate.box((0, c["clearance"] + 0.13, z), (0.50, 0.11, 0.012))
        t.beam((hw - 0.40, c["clearance"] + 0.06, zr + 0.1), (hw - 0.40, c["clearance"] + 0.06, zr - 0.035), 0.07, 0.07)
    # Dark wheel wells: a liner under each arch, so the arch shows a well, not paint.
    ra = c["wheelRadius"] + 0.055
    for zc in (c["wheelbase"] / 2, -c["wheelbase"] / 2):
        arc = _arch(zc, c["wheelRadius"], ra, c["clearance"], steps=8 if not far else 3)
        for xa, xb in ((hw - 0.40, hw - 0.01), (-hw + 0.01, -hw + 0.40)):
            verts, faces = [], []
            for k, (z, y) in enumerate(arc):
                verts += [(xa, y, z), (xb, y, z)]
            for k in range(len(arc) - 1):
                faces.append((2 * k, 2 * k + 1, 2 * k + 3, 2 * k + 2))  # faces the axle
            t.add(verts, faces, fixed=True)
    if "spare" in c["extras"]:  # a spare wheel on the tailgate
        r = c["wheelRadius"] * 0.9
        d = SPARE_DEPTH + 0.03
        sp = Mesh().lathe_x([(0.0, 0.0), (0.0, r), (d * 0.5, r), (d, r * 0.9), (d, 0.0)], 14 if not far else 8)
        y0 = (c["deck_y"] + c["clearance"]) / 2 + 0.12
        t.add([(b, cc + y0, zr - a + 0.02) for a, b, cc in sp.verts], sp.faces)
    if "roof_lip" in c["extras"]:  # a small spoiler over the hatch
        t.box((0, c["height"] - 0.01, c["roof_rear_z"] - 0.05), (cab.top[0].x * 2 - 0.3, 0.035, 0.16))
    if "roof_rails" in c["extras"]:
        for s in (1, -1):
            x = s * (cab.top[0].x - 0.10)
            t.box(
                (x, c["height"] + 0.035, (c["roof_front_z"] + c["roof_rear_z"]) / 2),
                (0.05, 0.05, (c["roof_front_z"] - c["roof_rear_z"]) - 0.15),
            )
    if "cladding" in c["extras"]:
        for s in (1, -1):
            t.box(
                (s * (hw + 0.005), c["clearance"] + 0.08, 0), (0.03, 0.14, c["wheelbase"] - 2 * c["wheelRadius"] - 0.2)
            )
    if "spoiler" in c["extras"]:
        wz = zr + 0.16
        t.box((0, c["deck_y"] + 0.16, wz), (c["width"] - 0.16, 0.04, 0.26))
        for s in (1, -1):
            t.box((s * (hw - 0.35), c["deck_y"] + 0.07, wz + 0.02), (0.05, 0.16, 0.10))
    if "lip" in c["extras"]:
        t.box((0, c["clearance"] + 0.015, zf - 0.12), (c["width"] - 0.40, 0.03, 0.26))
    if "bed" in c["extras"]:
        bed_z0, bed_z1 = zr + 0.08, c["cabin_rear_z"] - 0.08
        t.box((0, c["belt_y"] + 0.01, (bed_z0 + bed_z1) / 2), (c["width"] - 0.22, 0.02, bed_z1 - bed_z0))
    trim_ob = t.make("Trim", trim, smooth=40)
    meshes = [body, glass_ob, head_ob, tail_ob, trim_ob]
    if plate.faces:
        meshes.append(plate.make("Plates", material("Plate", (0.92, 0.92, 0.86), roughness=0.4), smooth=0))

    wheels = []
    for name, sx, sz in (("Wheel_FL", 1, 1), ("Wheel_FR", -1, 1), ("Wheel_RL", 1, -1), ("Wheel_RR", -1, -1)):
        wheels.append(blib.empty(name, (sx * c["track"] / 2, c["wheelRadius"], sz * c["wheelbase"] / 2)))

    # Stand-in wheels so the arches and the underside darken where the tyres sit.
    stand = Mesh()
    for w in wheels:
        x, y, z = w.location.x, w.location.z, -w.location.y
        stand.lathe_x(
            [
                (x - c["wheelWidth"] / 2, 0.0),
                (x - c["wheelWidth"] / 2, c["wheelRadius"]),
                (x + c["wheelWidth"] / 2, c["wheelRadius"]),
                (x + c["wheelWidth"] / 2, 0.0),
            ],
            16,
        )
        stand.verts[-64:] = [(vx, vy + y, vz + z) for vx, vy, vz in stand.verts[-64:]]
    stand_ob = stand.make("_wheels", trim)
    # Enough samples that a big smooth panel (a bonnet) comes out even, not mottled.
    blib.bake_ao(meshes, occluders=[stand_ob], distance=0.6, floor=0.30, samples=96, flat=("Glass",))
    _glass_shade(glass_ob, c["belt_y"] - 0.05, c["height"] - 0.05)
    return meshes + wheels, blib.triangles(meshes)
