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
    return [(zc + ra * math.cos(t1 + (t0 - t1) * i / steps), r + ra * math.sin(t1 + (t0 - t1) * i / steps))
            for i in range(steps + 1)]


def _ends(c):
    """The body's front and rear faces: the bumpers (and a spare wheel) stand
    proud of them, so the car's whole length is the `length` in cars.json."""
    zf = c["length"] / 2 - 0.045
    zr = -zf + (SPARE_DEPTH if "spare" in c["extras"] else 0.0)
    return zf, zr


def _lines(c):
    """Top and bottom of the lower body in side view, each as (z, y) from rear to front."""
    zf, zr = _ends(c)
    cl, r, wb = c["clearance"], c["wheelRadius"], c["wheelbase"]
    ra = r + 0.06
    top = [(zr, c["deck_y"] - 0.07), (zr + 0.12, c["deck_y"])]
    if "boot" in c["extras"]:
        top += [(c["cabin_rear_z"] - 0.15, c["deck_y"])]
    top += [(c["cabin_rear_z"], c["belt_y"]), (c["hood_z"], c["belt_y"]), (zf - 0.2, c["nose_y"] + 0.06),
            (zf, c["nose_y"])]
    # A cabin that reaches the tail (hatch, van) leaves no deck: keep z rising.
    top = [pt for i, pt in enumerate(top) if i == 0 or pt[0] > max(q[0] for q in top[:i]) + 1e-3]
    bottom = [(zr, cl + 0.16), (zr + 0.18, cl)]
    bottom += _arch(-wb / 2, r, ra, cl)
    bottom += _arch(wb / 2, r, ra, cl)
    bottom += [(zf - 0.18, cl), (zf, cl + 0.16)]
    return top, bottom


def _interp(line, z):
    for (z0, y0), (z1, y1) in zip(line, line[1:]):
        if z0 <= z <= z1:
            return y0 if z1 - z0 < 1e-9 else y0 + (y1 - y0) * (z - z0) / (z1 - z0)
    return line[0][1] if z < line[0][0] else line[-1][1]


def lower_body(c, rows=3, cols=3):
    """Lofted from cross-sections along z, so every face is a small quad:
    the baked AO then has vertices to sit on, and nose and tail round off in plan."""
    (zf, zr), hw = _ends(c), c["width"] / 2
    top, bottom = _lines(c)
    zs = {round(z, 4) for z, _ in top + bottom}
    n = int(c["length"] / 0.2)
    zs |= {round(zr + (zf - zr) * i / n, 4) for i in range(n + 1)}
    zs = sorted(zs)
    m = Mesh()
    rings = []
    for z in zs:
        yb, yt = _interp(bottom, z), _interp(top, z)
        end = max(0.0, 0.35 - min(zf - z, z - zr)) / 0.35  # 0 mid-car, 1 at the bumper line
        w = hw - 0.07 * end * end
        # Where an arch rises above a low hood, the sides bulge into fenders
        # and the floor between the wheels stays under the hood.
        ys = max(yt, yb + 0.1)
        yf = min(yb, yt - 0.08)
        ring = [(-w + 2 * w * i / cols, yb if i == 0 else yf) for i in range(cols)]
        ring += [(w, yb + (ys - yb) * j / rows) for j in range(rows)]
        ring += [(w - 2 * w * i / cols, ys if i == 0 else yt) for i in range(cols)]
        ring += [(-w, ys - (ys - yb) * j / rows) for j in range(rows)]
        rings.append([(x, y, z) for x, y in ring])
    k = len(rings[0])
    for i, ring in enumerate(rings):
        m.verts.extend(ring)
    for i in range(len(rings) - 1):
        a, b = i * k, (i + 1) * k
        m.faces.extend([(a + j, a + (j + 1) % k, b + (j + 1) % k, b + j) for j in range(k)])
    m.faces.append(tuple(range(k)))
    last = (len(rings) - 1) * k
    m.faces.append(tuple(range(last + k - 1, last - 1, -1)))
    return m


class Cabin:
    """The greenhouse: a tapered hull between the belt line and the roof."""

    def __init__(self, c):
        wb = c["width"] - 0.10
        wr = c["width"] - 2 * c["roof_inset"]
        yb, yt = c["belt_y"] - 0.03, c["height"] - 0.05
        self.c = c
        self.yt = yt
        # bottom ring then top ring, counter-clockwise from above: rear-left, front-left, front-right, rear-right
        self.bottom = [Vector((wb / 2, yb, c["cabin_rear_z"])), Vector((wb / 2, yb, c["hood_z"])),
                       Vector((-wb / 2, yb, c["hood_z"])), Vector((-wb / 2, yb, c["cabin_rear_z"]))]
        self.top = [Vector((wr / 2, yt, c["roof_rear_z"])), Vector((wr / 2, yt, c["roof_front_z"])),
                    Vector((-wr / 2, yt, c["roof_front_z"])), Vector((-wr / 2, yt, c["roof_rear_z"]))]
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


def build(c):
    blib.reset()
    paint = material("Paint", c["paint"], metallic=0.3, roughness=0.35)
    glass = material("Glass", (0.12, 0.16, 0.22), metallic=0.2, roughness=0.08)
    head = material("HeadLights", (0.95, 0.95, 0.90), roughness=0.15, emission=(0.25, 0.25, 0.22))
    tail = material("TailLights", (0.80, 0.04, 0.04), roughness=0.2, emission=(0.25, 0.0, 0.0))
    trim = material("Trim", (0.06, 0.06, 0.07), roughness=0.7)

    hw = c["width"] / 2
    zf, zr = _ends(c)
    lower = lower_body(c).make("Body", paint, bevel=0.05, segments=2, smooth=35)

    cab = Cabin(c)
    glass_mesh = cab.glass()
    if "sunroof" in c["extras"]:  # what the chase camera sees most is the roof
        span = c["roof_front_z"] - c["roof_rear_z"]
        glass_mesh.box((0, c["height"] + 0.004, c["roof_front_z"] - span * 0.32),
                       (cab.top[0].x * 1.1, 0.012, span * 0.34))
    glass_ob = glass_mesh.make("Glass", glass, bevel=0.015, segments=1, smooth=0)

    # Roof slab and window frames, all painted with the body.
    frame = Mesh()
    out = [Vector((math.copysign(0.025, v.x), 0, math.copysign(0.025, v.z - cab.center.z))) for v in cab.top]
    roof_bottom = [v + o - Vector((0, 0.02, 0)) for v, o in zip(cab.top, out)]
    roof_top = [Vector((v.x * 0.96, c["height"], v.z * 0.98 + cab.center.z * 0.02)) for v in cab.top]
    frame.hull8([tuple(v) for v in roof_bottom + roof_top])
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
        frame.box((0, c["belt_y"] + 0.05, bed_z0 + 0.04), (c["width"] - 0.02, 0.12, 0.08))
    frame_ob = frame.make("_frame", paint, bevel=0.012, segments=1, smooth=0)
    body = blib.join("Body", [lower, frame_ob])

    # Lights sit on the nose and tail faces.
    lights = Mesh()
    hy = c["nose_y"] - 0.09
    for s in (1, -1):
        lights.box((s * (hw - 0.27), hy, zf - 0.02), (0.36, 0.12, 0.07))
    head_ob = lights.make("HeadLights", head, bevel=0.015, segments=1, smooth=0)
    # Each car's tail lights have their own shape: the rear is what a player follows.
    tails = Mesh()
    ty = c["deck_y"] - 0.20
    z = zr + 0.02
    style = c.get("tail", "pair")
    for s in (1, -1):
        if style == "quad":
            for dx in (0.12, 0.32):
                tails.box((s * (hw - dx - 0.04), ty, z), (0.15, 0.14, 0.07))
        elif style == "tall":
            top = c["deck_y"] - 0.08  # on the tail face, not standing off the glass above it
            tails.box((s * (hw - 0.10), (ty - 0.12 + top) / 2, z), (0.16, top - ty + 0.12, 0.07))
        else:
            tails.box((s * (hw - 0.19), ty, z), (0.32, 0.15, 0.07))
    if style == "bar":
        tails.box((0, ty + 0.02, z - 0.005), (c["width"] - 0.5, 0.06, 0.07))
    tail_ob = tails.make("TailLights", tail, bevel=0.015, segments=1, smooth=0)

    t = Mesh()
    bump_y = c["clearance"] + 0.13
    for z in (zf - 0.07, zr + 0.07):
        t.box((0, bump_y, z), (c["width"] + 0.03, 0.22, 0.22))
    t.box((0, c["nose_y"] - 0.24, zf - 0.015), (c["width"] - 0.95, 0.13, 0.06))  # grille
    for s in (1, -1):  # mirrors on short arms ahead of the side glass
        mz = c["hood_z"] - 0.12
        my = c["belt_y"] + 0.10
        t.beam((s * (hw - 0.08), my - 0.03, mz), (s * (hw + 0.05), my, mz), 0.07, 0.05)
        t.box((s * (hw + 0.07), my + 0.02, mz), (0.08, 0.12, 0.17))
    # Door seams and handles: thin dark lines that make the sides read as a car's.
    top_line, bottom_line = _lines(c)

    def station(u):  # a fraction along the cabin's foot, 0 at its rear
        return c["cabin_rear_z"] + (c["hood_z"] - c["cabin_rear_z"]) * u

    seams = [c["hood_z"] - 0.04]
    if p["b"] is not None:
        seams += [station(p["b"]), station(p["c"] + 0.02)]
    else:
        seams += [station(p["c"] + 0.05)]
    if "cargo" in c["extras"]:
        seams = seams[:2]
    for s in (1, -1):
        for z in seams:
            y0 = _interp(bottom_line, z) + 0.04
            y1 = c["belt_y"] - 0.04
            if y1 - y0 > 0.1:
                t.box((s * (hw + 0.001), (y0 + y1) / 2, z), (0.01, y1 - y0, 0.012))
        for z0, z1 in zip(seams[1:], seams[:-1]):  # handle near the rear edge of each door
            t.box((s * (hw + 0.006), c["belt_y"] - 0.12, z0 + 0.14), (0.02, 0.035, 0.14))
    plate = Mesh()
    for z in (zf + 0.041, zr - 0.041):  # on the bumpers' faces
        plate.box((0, c["clearance"] + 0.13, z), (0.50, 0.11, 0.012))
    t.beam((hw - 0.35, c["clearance"] + 0.06, zr + 0.1), (hw - 0.35, c["clearance"] + 0.06, zr - 0.035), 0.07, 0.07)
    # Dark wheel wells: a liner under each arch, so the arch shows a well, not paint.
    ra = c["wheelRadius"] + 0.055
    for zc in (c["wheelbase"] / 2, -c["wheelbase"] / 2):
        arc = _arch(zc, c["wheelRadius"], ra, c["clearance"], steps=10)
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
        sp = Mesh().lathe_x([(0.0, 0.0), (0.0, r), (d * 0.5, r), (d, r * 0.9), (d, 0.0)], 14)
        y0 = (c["deck_y"] + c["clearance"]) / 2 + 0.12
        t.add([(b, cc + y0, zr - a + 0.02) for a, b, cc in sp.verts], sp.faces)
    if "roof_lip" in c["extras"]:  # a small spoiler over the hatch
        t.box((0, c["height"] - 0.02, c["roof_rear_z"] - 0.06), (cab.top[0].x * 2 - 0.05, 0.05, 0.22))
    if "roof_rails" in c["extras"]:
        for s in (1, -1):
            x = s * (cab.top[0].x - 0.10)
            t.box((x, c["height"] + 0.035, (c["roof_front_z"] + c["roof_rear_z"]) / 2),
                  (0.05, 0.05, (c["roof_front_z"] - c["roof_rear_z"]) - 0.15))
    if "cladding" in c["extras"]:
        for s in (1, -1):
            t.box((s * (hw + 0.005), c["clearance"] + 0.08, 0), (0.03, 0.14, c["wheelbase"] - 2 * c["wheelRadius"] - 0.2))
    if "spoiler" in c["extras"]:
        wz = zr + 0.16
        t.box((0, c["deck_y"] + 0.16, wz), (c["width"] - 0.16, 0.04, 0.26))
        for s in (1, -1):
            t.box((s * (hw - 0.35), c["deck_y"] + 0.07, wz + 0.02), (0.05, 0.16, 0.10))
    if "lip" in c["extras"]:
        t.box((0, c["clearance"] + 0.015, zf - 0.10), (c["width"] - 0.10, 0.03, 0.26))
    if "bed" in c["extras"]:
        bed_z0, bed_z1 = zr + 0.08, c["cabin_rear_z"] - 0.08
        t.box((0, c["belt_y"] + 0.01, (bed_z0 + bed_z1) / 2), (c["width"] - 0.22, 0.02, bed_z1 - bed_z0))
    trim_ob = t.make("Trim", trim, bevel=0.025, segments=1, smooth=0)
    plate_ob = plate.make("Plates", material("Plate", (0.92, 0.92, 0.86), roughness=0.4), smooth=0)

    wheels = []
    for name, sx, sz in (("Wheel_FL", 1, 1), ("Wheel_FR", -1, 1), ("Wheel_RL", 1, -1), ("Wheel_RR", -1, -1)):
        wheels.append(blib.empty(name, (sx * c["track"] / 2, c["wheelRadius"], sz * c["wheelbase"] / 2)))

    meshes = [body, glass_ob, head_ob, tail_ob, trim_ob, plate_ob]
    # Stand-in wheels so the arches and the underside darken where the tyres sit.
    stand = Mesh()
    for w in wheels:
        x, y, z = w.location.x, w.location.z, -w.location.y
        stand.lathe_x([(x - c["wheelWidth"] / 2, 0.0), (x - c["wheelWidth"] / 2, c["wheelRadius"]),
                       (x + c["wheelWidth"] / 2, c["wheelRadius"]), (x + c["wheelWidth"] / 2, 0.0)], 16)
        stand.verts[-64:] = [(vx, vy + y, vz + z) for vx, vy, vz in stand.verts[-64:]]
    stand_ob = stand.make("_wheels", trim)
    blib.bake_ao(meshes, occluders=[stand_ob], distance=0.6, floor=0.30, flat=("Glass",))
    return meshes + wheels, blib.triangles(meshes)
