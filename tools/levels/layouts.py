"""Level layouts: each reads one row of a mode's table and fills a Level.

Common row keys (all optional unless a layout says otherwise):
  spot     [x, z, yaw]   the parking spot; yaw 0 = bay along z, 90 = along x
  start    [x, z, yaw]   the start point (default 0, 0, 0)
  cones    [[x, z], ...] single cones
  lines    [[x0, z0, x1, z1, step], ...] lines of cones
  blocks   [[x, z, w, d, yaw], ...] barrier blocks (snow banks in Crismis)
  walls    [[x0, z0, x1, z1], ...] walls
  cars     [[x, z, yaw], ...] parked cars
  movers   [[x, z, w, d, dx, dz, period], ...] sliding hurdles
  props    [[prefab, x, z, yaw], ...] mechanics prefabs from data/prefabs/mechanics
  vias     [[x, z] or [x, z, y], ...] route hints Via1, Via2, ... in order
  lifts    [[x, z], ...] a lift that takes the car up to the spot on its roof, its bay on the deck
  rampspots [[x, z], ...] the spot at the lip of a ramp prop at (x, z), its bay on the ramp's deck
  solid    true: the spot has a buffer on its far line instead of a trigger
  fails    [[x, z, w, d(, look)], ...] fail zones, drawn as the mode's hazard unless look is given
  containers [[x, z, yaw], ...] shipping containers along z at yaw 0 (solid, no chance lost)
  tyres    [[x, z], ...] stacks of tyres tagged as the mode's "car" obstacles (a crash in drift)
  pointer  [x, z] the arrow that faces the target; destny [x, z] what it faces
"""
import math

import levels_lib as lib

PREFABS = "prefabs/mechanics/%s.json"


def common(L, row):
    sx, sz, syaw = (row.get("start") or [0, 0, 0]) + [0] * (3 - len(row.get("start") or [0, 0, 0]))
    L.start(sx, sz, syaw)
    if "spot" in row:
        x, z, yaw, y = (row["spot"] + [0, 0])[:4]
        L.finish(x, z, yaw, y, solid=row.get("solid", False))
    for sp in row.get("rampspots", []):
        # Up at the lip of a ramp at (x, z, yaw), touched by the roof of a car the ramp tilts up:
        # the bay is the one painted on the ramp's deck, where the car stops.
        x, z, yaw = (sp + [0])[:3]
        L.finish(
            *at(x, z, yaw, 0, 2.7),
            yaw,
            1.8,
            centre=[0, 1.0, 2.6],
            size=[2.4, 1.0, 3.0],
            name=L.name("RampSpot"),
            marked=False,
        )
    for c in row.get("cones", []):
        L.cone(*c)
    for ln in row.get("lines", []):
        L.cones(*ln)
    for b in row.get("blocks", []):
        x, z, w, d = b[:4]
        L.block(x, z, w, d, yaw=b[4] if len(b) > 4 else 0, role="barrier")
    for w in row.get("walls", []):
        L.wall(*w[:4], h=1.2, role="wall")
    for i, c in enumerate(row.get("cars", [])):
        L.car(c[0], c[1], c[2] if len(c) > 2 else 0, i)
    for f in row.get("fails", []):
        L.fail(*f[:4], look=f[4] if len(f) > 4 else L.palette.get("fail", "pit"))
    for c in row.get("containers", []):
        # A shipping container on the quay: solid, costs no chance.
        L.prop(
            "container",
            c[0],
            c[1],
            2.6,
            6.2,
            2.6,
            (c[2] if len(c) > 2 else 0) + 90,
            colour=lib.CONTAINERS[len(L.children) % len(lib.CONTAINERS)],
        )
    for t in row.get("tyres", []):
        # A stack of tyres, counted as a crash where the mode has that tag.
        L.block(
            t[0], t[1], 0.7, 0.7, h=0.9, role="car", colour=[1, 1, 1, 1], base="Tyres", model="props/tyre_stack.glb"
        )
    for m in row.get("movers", []):
        L.mover(*m)
    for p in row.get("props", []):
        name, x, z = p[:3]
        L.include(PREFABS % name, x, z, p[3] if len(p) > 3 else 0)
    for i, v in enumerate(row.get("vias", []), 1):
        L.via(i, v[0], v[1], v[2] if len(v) > 2 else 0.5)
    for k, lf in enumerate(row.get("lifts", []), 1):
        x, z, yaw = (lf + [0])[:3]
        lift(L, "lift%d" % k, x, z, yaw)
    if row.get("pointer"):
        L.include(PREFABS % "pointer", row["pointer"][0], row["pointer"][1], y=3)
    if row.get("destny"):
        L.add({"name": "Destny", "tag": "Destny", "position": lib.vec(row["destny"][0], 0.5, row["destny"][1])})


def at(x, z, yaw, lx, lz):
    """The point (lx, lz) of a thing placed at (x, z) turned by yaw."""
    c, s = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
    return x + lx * c + lz * s, z - lx * s + lz * c


def lift(L, ident, x, z, yaw=0):
    """A lift at (x, z) that takes the car up to its roof.

    The bay is painted on the lift's deck: a car stopped in it touches the deck's freeze
    point, and the lift starts. The spot up top is touched by the roof of the car only as
    the deck arrives there; the car is rated on where it stands in the deck's bay.
    """
    L.include(PREFABS % "lift", x, z, yaw, id=ident)
    L.finish(
        *at(x, z, yaw, 0, 3), yaw, 3.0, centre=[0, 1.45, 0], size=[2.4, 1.0, 3.0], name=L.name("RoofSpot"), marked=False
    )
    # The slope behind the tower is not the way up.
    L.wall(*at(x, z, yaw, -3.5, 23), *at(x, z, yaw, 3.5, 23), h=1.2, role="wall")
    # A chute that brings the car onto the deck straight.
    for side in (-2.45, 2.45):
        L.wall(*at(x, z, yaw, side, -7), *at(x, z, yaw, side, -0.4), h=1.0, t=0.3, role="wall")


def bay_row(L, row, spot_x, spot_z, side, gap, count, along="z", skip=()):
    """Parked cars on both sides of a perpendicular bay: `count` each way, `gap` metres
    of free space between the bay's two neighbours, each car in a bay as wide."""
    pitch = gap + 1.8
    yaw = 90 if along == "z" else 0
    k = 0
    for sgn in (-1, 1):
        for i in range(count):
            off = sgn * (gap / 2 + 0.9 + i * pitch)
            if (sgn, i) in skip:
                continue
            if along == "z":
                L.car(spot_x, spot_z + off, yaw, k)
            else:
                L.car(spot_x + off, spot_z, yaw, k)
            k += 1


def lot(L, row, mode):
    """A lot: the spot with its neighbours, walls, cones and whatever else the row holds.
    Extra keys: bay {"gap": m, "count": n, "skip": [[side, i], ...]}: parked cars beside the spot,
    backstop [x, z, width]: a low wall across the end."""
    common(L, row)
    if "bay" in row and "spot" in row:
        b = row["bay"]
        x, z, yaw = (row["spot"] + [0])[:3]
        along = "z" if yaw % 180 == 90 else "x"
        bay_row(L, row, x, z, 1, b["gap"], b.get("count", 1), along, [tuple(s) for s in b.get("skip", [])])
    if row.get("backstop"):
        # Across the end of the bay, turned with it.
        x, z, w = row["backstop"]
        yaw = (row.get("spot") or [0, 0, 0] + [0])[2] if len(row.get("spot") or []) > 2 else 0
        L.block(x, z, w, 0.6, yaw=yaw % 180, role="wall")


def winter(L, row, mode):
    """A Crismis street: a lot dressed as a snowy town, with houses as walls."""
    lot(L, row, mode)  # on the place's snow (data/prefabs/env/crismis.json)
    for h in row.get("houses", []):
        house(L, *h)
    with L.dressing():  # the houses along the street, behind its banks
        for h in row.get("homes", []):
            house(L, *h)
    for t in row.get("trees", []):
        tree(L, *t)
    for s in row.get("snowmen", []):
        snowman(L, *s)
    for b in row.get("banks", []):
        x0, z0, x1, z1 = b
        length = math.hypot(x1 - x0, z1 - z0)
        yaw = math.degrees(math.atan2(x1 - x0, z1 - z0))
        L.block(
            (x0 + x1) / 2, (z0 + z1) / 2, 1.2, length, h=0.9, yaw=yaw, role="barrier", colour=lib.SNOW, base="SnowBank"
        )


HOUSE_WALLS = [[0.92, 0.9, 0.88, 1], [0.75, 0.75, 0.78, 1], [0.85, 0.85, 0.9, 1], [0.6, 0.62, 0.66, 1]]


def house(L, x, z, w, d, yaw=0):
    """A house: solid walls and a snowy roof above them."""
    colour = HOUSE_WALLS[len(L.children) % len(HOUSE_WALLS)]
    L.block(x, z, w, d, h=3.0, yaw=yaw, role="wall", colour=colour, base="House")
    L.decor("Roof", x, z, w + 0.6, d + 0.6, 0.5, lib.WHITE, y=3.25, yaw=yaw)
    L.decor("Chimney", x + w / 4, z, 0.5, 0.5, 1.0, [0.45, 0.45, 0.5, 1], y=3.8, yaw=yaw)


def tree(L, x, z):
    """A fir in the snow: a trunk to bump into and white-tipped branches."""
    L.block(x, z, 0.4, 0.4, h=1.2, role="barrier", colour=[0.35, 0.25, 0.2, 1], base="Tree")
    L.decor("Fir", x, z, 1.8, 1.8, 2.4, [0.2, 0.45, 0.3, 1], mesh="cone", y=2.4)
    L.decor("FirSnow", x, z, 1.0, 1.0, 1.0, lib.WHITE, mesh="cone", y=3.4)


def snowman(L, x, z):
    L.decor("Snowman", x, z, 1.0, 1.0, 1.0, lib.WHITE, mesh="sphere", y=0.5)
    L.decor("SnowmanHead", x, z, 0.6, 0.6, 0.6, lib.WHITE, mesh="sphere", y=1.25)


def gates(L, row, mode):
    """A drift course: pairs of cones `width` apart at each [x, z, yaw] gate, then the spot."""
    common(L, row)
    for g in row.get("gates", []):
        x, z, yaw = (g + [0])[:3]
        w = row.get("width", 10) / 2
        c, s = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
        for sgn in (-1, 1):
            L.cone(x + sgn * w * c, z - sgn * w * s)
    if row.get("edge"):
        # Tyre walls along the outside of the course.
        for e in row["edge"]:
            L.wall(*e, h=0.8, role="barrier")


LAYOUTS = {"lot": lot, "winter": winter, "gates": gates}
