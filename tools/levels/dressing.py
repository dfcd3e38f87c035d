"""What stands around each level: the mode's place, close enough to be seen.

Every level carries its own surroundings (only the level being played is shown),
set round the ground its things cover with a margin, so nothing stands in a way
the car must take. Big things are solid, small ones are not; none of it costs a
chance, and none of it is part of the level's layout. The scene's environment
prefab (data/prefabs/env/) gives the ground, the sky, the light and the fog.
"""
import math

import levels_lib as lib
import rules

MARGIN = 7.0   # metres between the level's things and its surroundings


def ring(x0, z0, x1, z1, step, offset=0.0):
    """Points every `step` metres round a rectangle, each with the yaw that faces inside."""
    pts = []
    sides = [((x0, z0), (x1, z0), 0), ((x1, z0), (x1, z1), -90), ((x1, z1), (x0, z1), 180), ((x0, z1), (x0, z0), 90)]
    for (ax, az), (bx, bz), yaw in sides:
        length = math.hypot(bx - ax, bz - az)
        n = max(1, int(length // step))
        for i in range(n):
            t = (i + 0.5 + offset) / n
            t = t - int(t)
            pts.append((ax + (bx - ax) * t, az + (bz - az) * t, yaw))
    return pts


def _box(L, x0, z0, x1, z1, m):
    return x0 - m, z0 - m, x1 + m, z1 + m


def easy(L, e):
    """A town car park: lamp posts and trees round the lot, shops and houses beyond."""
    x0, z0, x1, z1 = _box(L, *e, MARGIN)
    for x, z, yaw in ring(x0, z0, x1, z1, 16):
        L.prop("lamp_post", x, z, 0.3, 0.3, 5.1, yaw, solid=False)
    for x, z, yaw in ring(x0 - 2, z0 - 2, x1 + 2, z1 + 2, 12, 0.5):
        L.prop("tree" if int(x + z) % 3 else "bush", x, z, 1.6, 1.6, 4.8 if int(x + z) % 3 else 0.9, yaw, solid=False)
    fronts = ["shop", "shop_b", "house", "house_b"]
    for k, (x, z, yaw) in enumerate(ring(x0 - 9, z0 - 9, x1 + 9, z1 + 9, 13)):
        name = fronts[k % len(fronts)]
        L.prop(name, x, z, 8.5, 8.5, 5, yaw)


def fun(L, e):
    """A port yard: stacked containers round it, cranes over it, bollards on the quay."""
    x0, z0, x1, z1 = _box(L, *e, MARGIN)
    tints = lib.CONTAINERS
    for k, (x, z, yaw) in enumerate(ring(x0 - 2, z0 - 2, x1 + 2, z1 + 2, 7)):
        L.prop("container", x, z, 2.6, 6.2, 2.6, yaw + 90, colour=tints[k % len(tints)])
        if k % 3 == 0:
            L.add(dict(L.children[-1], name=L.name("ContainerTop"), position=[L.children[-1]["position"][0],
                       3.9, L.children[-1]["position"][2]],
                       components=[dict(L.children[-1]["components"][-1], color=tints[(k + 2) % len(tints)])]))
    for x, z, yaw in ring(x0 + 1, z0 + 1, x1 - 1, z1 - 1, 10):
        L.prop("bollard", x, z, 0.2, 0.2, 0.9, yaw, solid=False)
    for x, z, yaw in ring(x0 - 14, z0 - 14, x1 + 14, z1 + 14, 45):
        L.prop("crane", x, z, 15.4, 9.6, 16.3, yaw, solid=False)


def crismis(L, e):
    """The snowy town at dusk: lit houses, street lights, snowy firs."""
    x0, z0, x1, z1 = _box(L, *e, MARGIN)
    for x, z, yaw in ring(x0, z0, x1, z1, 14):
        L.prop("lamp_post", x, z, 0.3, 0.3, 5.1, yaw, solid=False)
    for x, z, yaw in ring(x0 - 2, z0 - 2, x1 + 2, z1 + 2, 9, 0.5):
        L.prop("fir_snow", x, z, 3, 3, 5.7, yaw, solid=False)
    for x, z, yaw in ring(x0 - 10, z0 - 10, x1 + 10, z1 + 10, 11):
        L.prop("house_snow", x, z, 8.7, 8.2, 8.9, yaw)
    L.prop("xmas_tree", (x0 + x1) / 2, z1 + 3, 3.5, 3.5, 7.3, 180, solid=False)


def arcade(L, e):
    """An arena: neon walls round it, tyre stacks at its corners, a stand over it."""
    x0, z0, x1, z1 = _box(L, *e, MARGIN - 2)
    for x, z, yaw in ring(x0, z0, x1, z1, 4.2):
        L.prop("neon_wall", x, z, 4, 0.56, 1.2, yaw)
    for cx, cz in ((x0, z0), (x1, z0), (x1, z1), (x0, z1)):
        for k in range(3):
            L.prop("tyre_stack", cx + (k - 1) * 0.8, cz, 0.7, 0.7, 0.9, 0, solid=False)
    for x, z, yaw in ring(x0 - 6, z0 - 6, x1 + 6, z1 + 6, 30):
        L.prop("stand", x, z, 12.4, 4.8, 4.9, yaw)


def rival(L, e):
    """A course: fences along it, grandstands beside it, checkpoint arches' cousins, trees."""
    x0, z0, x1, z1 = _box(L, *e, MARGIN)
    for x, z, yaw in ring(x0, z0, x1, z1, 2.6):
        L.prop("fence", x, z, 2.5, 0.1, 1.1, yaw + 90, solid=False)
    for x, z, yaw in ring(x0 - 5, z0 - 5, x1 + 5, z1 + 5, 20):
        L.prop("stand", x, z, 12.4, 4.8, 4.9, yaw)
    for x, z, yaw in ring(x0 - 12, z0 - 12, x1 + 12, z1 + 12, 10, 0.5):
        L.prop("tree", x, z, 3, 3, 4.8, yaw, solid=False)


def drift(L, e):
    """A track: tyre walls round it, race kerbs, stands behind."""
    x0, z0, x1, z1 = _box(L, *e, MARGIN - 2)
    for x, z, yaw in ring(x0, z0, x1, z1, 3.4):
        L.prop("tyre_wall", x, z, 3.3, 0.66, 0.5, yaw + 0, solid=False)
    for x, z, yaw in ring(x0 + 1.2, z0 + 1.2, x1 - 1.2, z1 - 1.2, 6):
        L.prop("kerb_race", x, z, 2, 0.6, 0.08, yaw, solid=False)
    for x, z, yaw in ring(x0 - 7, z0 - 7, x1 + 7, z1 + 7, 28):
        L.prop("stand", x, z, 12.4, 4.8, 4.9, yaw)


PLACES = {"easy": easy, "fun": fun, "crismis": crismis, "arcade": arcade, "rival": rival, "drift": drift}


def dress(root, L, mode_key, keep_clear=()):
    """Adds the mode's surroundings to level L. keep_clear: more (x0, z0, x1, z1) the
    scene uses round the start (a rival's lane, the race's bays)."""
    x0, z0, x1, z1 = rules.extent(root, L.children)
    start = next(o for o in L.children if o.get("id") == "start")
    sx, _, sz = start["position"]
    c, s = math.cos(math.radians(start["rotation"][1])), math.sin(math.radians(start["rotation"][1]))
    # Room behind the start for the chase camera, and whatever the scene keeps clear.
    for a, b, cc, d in [(-4, -14, 4, 0)] + list(keep_clear):  # in the start's frame
        for lx, lz in ((a, b), (cc, b), (cc, d), (a, d)):
            x, z = sx + lx * c + lz * s, sz - lx * s + lz * c
            x0, z0, x1, z1 = min(x0, x), min(z0, z), max(x1, x), max(z1, z)
    with L.dressing():
        PLACES[mode_key](L, (x0, z0, x1, z1))
