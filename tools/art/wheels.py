"""The tyre and the rims, all in one frame: axle along x, centred at the
origin, tyre radius 1 and width 1 (the game scales them per car). A rim's
show face looks along +x; the game turns the right-hand wheels round."""
import math

import blib
from blib import Mesh, material

RIM_R = 0.72  # where the rim meets the tyre bead: big rims that show
BARREL_R = 0.68
HALF_W = 0.42  # half the rim's width inside the tyre


def build_tyre(t):
    blib.reset()
    rubber = material("Tyre", (0.035, 0.035, 0.04), roughness=0.9)
    wall = material("Sidewall", (0.11, 0.11, 0.12), roughness=0.8)
    s = t["shoulder"]
    seat = t["rim_seat"]
    # The section from the bead on -x round the tread to the bead on +x: a
    # rounded shoulder, no groove (smooth normals carry the round).
    half = [
        (-0.46, seat - 0.02),
        (-0.50, seat + 0.05),
        (-0.50, 0.88),
        (-0.5 + s * 0.5, 1.0 - s * 0.5),
        (-0.5 + s * 1.5, 1.0),
    ]
    outline = half + [(-x, r) for x, r in reversed(half)]
    tyre = Mesh().lathe_x(outline, t["segments"], closed=True).make("Tyre", rubber, smooth=50)
    r0, r1 = t["sidewall_ring"]
    ring = Mesh()
    for sx in (1, -1):  # a raised lettering band so the sidewall reads as one
        ring.lathe_x([(sx * 0.508, r0), (sx * 0.508, r1)], t["segments"])
    ring_ob = ring.make("Sidewall", wall, smooth=50)
    obs = [tyre, ring_ob]
    blib.bake_ao(obs, distance=0.15, floor=0.55, ground=False)
    return obs, blib.triangles(obs)


def _spoke(mesh, a0, a1, r0, r1, w0, w1, x0, x1, depth):
    """A spoke from the hub (radius r0, angle a0) to the barrel (r1, a1)."""

    def ring(a, r, w, x):
        ca, sa = math.cos(a), math.sin(a)
        # tangent direction in the wheel plane
        tx, ty = -sa, ca
        c = (r * ca, r * sa)
        pts = []
        for dx, dw in (
            (x - depth / 2, -w / 2),
            (x - depth / 2, w / 2),
            (x + depth / 2, w / 2),
            (x + depth / 2, -w / 2),
        ):
            pts.append((dx, c[0] + tx * dw, c[1] + ty * dw))
        return pts

    p = ring(a0, r0, w0, x0) + ring(a1, r1, w1, x1)
    mesh.add(p, [(0, 1, 2, 3), (7, 6, 5, 4), (0, 4, 5, 1), (1, 5, 6, 2), (2, 6, 7, 3), (3, 7, 4, 0)])


def build_rim(r):
    """A rim from its parameters. What tells the seven apart at a glance is the
    pattern of the face (count, width, fork, sweep, disc, lattice) and the
    finish, so those are bold; the barrel and hub are as plain as they can be."""
    blib.reset()
    metal = material("Rim", r["color"], metallic=r.get("metallic", 1.0), roughness=r.get("roughness", 0.22))
    dark = material("RimDark", (0.10, 0.10, 0.11), metallic=0.6, roughness=0.5)
    face_x = HALF_W - r["dish"]  # where the spokes meet the hub
    seg = r.get("segments", 20)
    # The barrel, open (both faces are drawn), with a lip standing proud on the show face.
    barrel = [(-HALF_W, BARREL_R), (HALF_W - 0.05, BARREL_R), (HALF_W, RIM_R + 0.015), (HALF_W + 0.01, RIM_R - 0.03)]
    m = Mesh().lathe_x(barrel, seg)
    hub_r = r.get("hub", 0.17)
    m.lathe_x(
        [(face_x - 0.04, hub_r), (face_x + 0.04, hub_r), (face_x + 0.07, hub_r * 0.55), (face_x + 0.075, 0.0)], 10
    )
    n = r["spokes"]
    holes = None
    if r.get("holes"):
        # pressed steel: a dished disc with round windows, the windows made dark
        disc = [(face_x, hub_r - 0.01), (face_x - 0.01, 0.36), (face_x - 0.05, 0.52), (HALF_W - 0.06, BARREL_R)]
        m.lathe_x(disc, seg)
        h = Mesh()
        for i in range(r["holes"]):
            a = 2 * math.pi * (i + 0.5) / r["holes"]
            h.add(*_disc_points(a, 0.44, 0.075, face_x - 0.008, seg=8))
        holes = h.make("_holes", dark, smooth=0)
    for i in range(n):
        a = 2 * math.pi * i / n
        w_in, w_out = r["width"], r["width"] * 0.8
        if r.get("star"):
            w_in, w_out = r["width"] * 1.6, r["width"] * 0.35
        depth = r.get("depth", 0.08)
        if r.get("cross"):  # a lattice: each spoke swept both ways
            for tw in (r["twist"], -r["twist"]):
                _spoke(m, a, a + tw, hub_r * 0.9, BARREL_R - 0.01, w_in, w_out, face_x, HALF_W - 0.05, depth)
        elif r["split"] > 0:
            for d in (-r["split"] / 2, r["split"] / 2):
                _spoke(
                    m,
                    a + d * 0.2,
                    a + d + r["twist"],
                    hub_r * 0.9,
                    BARREL_R - 0.01,
                    w_in,
                    w_out,
                    face_x,
                    HALF_W - 0.05,
                    depth,
                )
        else:
            _spoke(m, a, a + r["twist"], hub_r * 0.9, BARREL_R - 0.01, w_in, w_out, face_x, HALF_W - 0.05, depth)
    rim = m.make("Rim", metal, smooth=35)
    # A dark brake disc behind the spokes keeps the gaps from showing the far side.
    back = Mesh().lathe_x([(-0.08, 0.0), (-0.08, BARREL_R - 0.02)], 12)
    back_ob = back.make("RimDark", dark, smooth=0)
    obs = [rim, back_ob]
    if holes:
        obs = [blib.join("RimDark", [back_ob, holes]), rim]
    blib.bake_ao(obs, distance=0.12, floor=0.45, ground=False)
    return obs, blib.triangles(obs)


def _disc_points(a, r, radius, x, seg=10):
    cy, cz = r * math.cos(a), r * math.sin(a)
    pts = [(x, cy, cz)] + [
        (x, cy + radius * math.cos(2 * math.pi * k / seg), cz + radius * math.sin(2 * math.pi * k / seg))
        for k in range(seg)
    ]
    faces = [(0, 1 + k, 1 + (k + 1) % seg) for k in range(seg)]
    return pts, faces
