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

MARGIN = 7.0  # metres between the level's things and its surroundings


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


def _local(x, z, yaw, lx, lz):
    """A point lx across and lz ahead in the frame of something at (x, z) turned by yaw."""
    c, s = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
    return x + lx * c + lz * s, z - lx * s + lz * c


SNOW = [0.95, 0.97, 1.0, 1]
FLAG_COLOURS = [[0.9, 0.2, 0.15, 1], [0.15, 0.45, 0.9, 1], [1.0, 0.8, 0.1, 1], [0.2, 0.7, 0.35, 1]]


def _parked_row(L, x, z, yaw, k, filled=(0, 2)):
    """Four painted, numbered bays facing the lot, with parked cars in some: solid, but no
    chance is lost on them (they carry no tag), as with everything round a level."""
    L.prop("bay_row", x, z, 10.4, 5.2, 0.05, yaw, solid=False, name="Bays")
    for i in filled:
        model, (w, h, l) = lib.PARKED[(k + i) % len(lib.PARKED)]
        cx, cz = _local(x, z, yaw, -3.9 + 2.6 * i, 0.2)
        L.add(
            {
                "name": L.name("ParkedCar"),
                "position": lib.vec(cx, h / 2, cz),
                "rotation": lib.vec(0, (yaw + 180) % 360, 0),
                "components": [
                    {"type": "BoxCollider", "size": [w, h, l]},
                    {
                        "type": "MeshRenderer",
                        "mesh": "car",
                        "model": model,
                        "size": [w, h, l],
                        "color": lib.CAR_COLOURS[(k + i) % len(lib.CAR_COLOURS)],
                    },
                ],
            }
        )


def _band(L, x0, z0, x1, z1, width, texture, colour):
    """A strip of textured ground round a rectangle, just above the place's own ground."""
    look = "look_" + texture
    L.add(
        {
            "name": texture.title() + "Look",
            "id": look,
            "components": [{"type": "Material", "color": colour, "mainTexture": "textures/%s.png" % texture}],
        }
    )
    for cx, cz, w, d in (
        ((x0 + x1) / 2, z0 - width / 2, x1 - x0 + 2 * width, width),
        ((x0 + x1) / 2, z1 + width / 2, x1 - x0 + 2 * width, width),
        (x0 - width / 2, (z0 + z1) / 2, width, z1 - z0),
        (x1 + width / 2, (z0 + z1) / 2, width, z1 - z0),
    ):
        L.add(
            {
                "name": L.name(texture.title()),
                "position": lib.vec(cx, 0.02, cz),
                "components": [
                    {"type": "MeshRenderer", "mesh": "plane", "size": lib.vec(w, 0.02, d), "material": "#" + look}
                ],
            }
        )


def _arrows(L, x0, z0, x1, z1, step):
    """Painted arrows round the lane between the level and its kerbs."""
    for x, z, yaw in ring(x0, z0, x1, z1, step, 0.25):
        L.prop("road_arrow", x, z, 1.1, 3.2, 0.05, yaw + 90, solid=False, name="Arrow")


def _kerbs(L, x0, z0, x1, z1):
    for x, z, yaw in ring(x0, z0, x1, z1, 4):
        L.prop("kerb_long", x, z, 4, 0.3, 0.15, yaw, solid=False, name="Kerb")


def easy(L, e):
    """A town car park: kerbs and painted arrows round the lot, lamp posts, planters, bins
    and benches on the pavement, trees on a grass verge, rows of numbered bays with parked
    cars, flags and shops and houses beyond."""
    x0, z0, x1, z1 = _box(L, *e, MARGIN)
    _arrows(L, x0 + 3.5, z0 + 3.5, x1 - 3.5, z1 - 3.5, 18)
    _kerbs(L, x0, z0, x1, z1)
    for x, z, yaw in ring(x0, z0, x1, z1, 16):
        L.prop("lamp_post", x, z, 0.3, 0.3, 5.1, yaw, solid=False)
    street = ["planter", "bin", "planter", "bench"]
    for k, (x, z, yaw) in enumerate(ring(x0 - 1, z0 - 1, x1 + 1, z1 + 1, 8, 0.5)):
        name = street[k % len(street)]
        size = {"planter": (1.4, 1.4, 1.1), "bin": (0.55, 0.55, 0.95), "bench": (1.8, 0.5, 0.9)}[name]
        L.prop(
            name,
            x,
            z,
            size[0],
            size[1],
            size[2],
            yaw,
            solid=False,
            colour=[0.25, 0.5, 0.3, 1] if name == "bin" else None,
        )
    _band(L, x0 - 1.6, z0 - 1.6, x1 + 1.6, z1 + 1.6, 3.2, "grass", [1, 1, 1, 1])
    for x, z, yaw in ring(x0 - 3.2, z0 - 3.2, x1 + 3.2, z1 + 3.2, 12, 0.5):
        L.prop("tree" if int(x + z) % 3 else "bush", x, z, 1.6, 1.6, 4.8 if int(x + z) % 3 else 0.9, yaw, solid=False)
    # A car costs a draw per material: a few, not a full car park's worth.
    for k, (x, z, yaw) in enumerate(ring(x0 - 8.5, z0 - 8.5, x1 + 8.5, z1 + 8.5, 36, 0.5)):
        _parked_row(L, x, z, yaw, k, filled=((0, 2), (1,), (3,), (0, 3))[k % 4])
    for k, (cx, cz) in enumerate(((x0 - 5, z0 - 5), (x1 + 5, z0 - 5), (x1 + 5, z1 + 5), (x0 - 5, z1 + 5))):
        L.prop("flag", cx, cz, 0.3, 0.3, 6.1, 45 + 90 * k, solid=False, colour=FLAG_COLOURS[k])
        L.prop("parking_sign", cx + 1.2, cz, 0.6, 0.2, 2.6, 45 + 90 * k, solid=False, name="ParkingSign")
    fronts = ["shop", "shop_b", "house", "house_b"]
    for k, (x, z, yaw) in enumerate(ring(x0 - 16, z0 - 16, x1 + 16, z1 + 16, 13)):
        name = fronts[k % len(fronts)]
        L.prop(name, x, z, 8.5, 8.5, 5, yaw)


def fun(L, e):
    """A port yard: hazard-striped quay edges, painted arrows, bollards and lamp posts, stacked
    containers round it, flags and cranes over it."""
    x0, z0, x1, z1 = _box(L, *e, MARGIN)
    _arrows(L, x0 + 3.5, z0 + 3.5, x1 - 3.5, z1 - 3.5, 20)
    _band(L, x0 + 0.2, z0 + 0.2, x1 - 0.2, z1 - 0.2, 0.8, "hazard", [1, 1, 1, 1])
    tints = lib.CONTAINERS
    for k, (x, z, yaw) in enumerate(ring(x0 - 2, z0 - 2, x1 + 2, z1 + 2, 7)):
        L.prop("container", x, z, 2.6, 6.2, 2.6, yaw + 90, colour=tints[k % len(tints)])
        if k % 3 == 0:
            L.add(
                dict(
                    L.children[-1],
                    name=L.name("ContainerTop"),
                    position=[L.children[-1]["position"][0], 3.9, L.children[-1]["position"][2]],
                    components=[dict(L.children[-1]["components"][-1], color=tints[(k + 2) % len(tints)])],
                )
            )
    for x, z, yaw in ring(x0 + 1, z0 + 1, x1 - 1, z1 - 1, 10):
        L.prop("bollard", x, z, 0.2, 0.2, 0.9, yaw, solid=False)
    for k, (x, z, yaw) in enumerate(ring(x0 + 0.6, z0 + 0.6, x1 - 0.6, z1 - 0.6, 22, 0.5)):
        L.prop("lamp_post", x, z, 0.3, 0.3, 5.1, yaw, solid=False)
        L.prop(
            "bin" if k % 2 else "tyre_stack",
            x + 1.0,
            z + 1.0,
            0.6,
            0.6,
            0.95,
            yaw,
            solid=False,
            colour=[0.2, 0.35, 0.75, 1] if k % 2 else None,
        )
    for k, (x, z, yaw) in enumerate(ring(x0 - 6, z0 - 6, x1 + 6, z1 + 6, 24, 0.25)):
        L.prop("flag", x, z, 0.3, 0.3, 6.1, yaw, solid=False, colour=FLAG_COLOURS[k % len(FLAG_COLOURS)])
    for x, z, yaw in ring(x0 - 14, z0 - 14, x1 + 14, z1 + 14, 45):
        L.prop("crane", x, z, 15.4, 9.6, 16.3, yaw, solid=False)


def crismis(L, e):
    """The snowy town at dusk: brick garden walls with snow on their coping,
    street lights, benches and bins, snowy firs, lit houses and the town's tree."""
    x0, z0, x1, z1 = _box(L, *e, MARGIN)
    for x, z, yaw in ring(x0, z0, x1, z1, 14):
        L.prop("lamp_post", x, z, 0.3, 0.3, 5.1, yaw, solid=False)
    for k, (x, z, yaw) in enumerate(ring(x0 + 1, z0 + 1, x1 - 1, z1 - 1, 14, 0.5)):
        L.prop(
            "bench" if k % 2 else "bin",
            x,
            z,
            1.8 if k % 2 else 0.55,
            0.5,
            0.95,
            yaw,
            solid=False,
            colour=None if k % 2 else [0.55, 0.12, 0.1, 1],
        )
    for x, z, yaw in ring(x0 - 1, z0 - 1, x1 + 1, z1 + 1, 4.0):
        L.prop("wall_snow", x, z, 4.0, 0.45, 1.2, yaw, solid=False, name="GardenWall")
    for x, z, yaw in ring(x0 - 2.5, z0 - 2.5, x1 + 2.5, z1 + 2.5, 9, 0.5):
        L.prop("fir_snow", x, z, 3, 3, 5.7, yaw, solid=False)
    for x, z, yaw in ring(x0 - 10, z0 - 10, x1 + 10, z1 + 10, 11):
        L.prop("house_snow", x, z, 8.7, 8.2, 8.9, yaw)
    L.prop("xmas_tree", (x0 + x1) / 2, z1 + 3, 3.5, 3.5, 7.3, 180, solid=False)


def _start_arrows(L, layout, sx, sz, yaw):
    """Painted arrows on the way ahead of the start, where nothing of the level stands
    and well short of the spot, so the first view is not a plain sheet of asphalt."""
    for lz in (5.5, 11.0):
        x, z = _local(sx, sz, yaw, 0, lz)
        near = min((math.hypot(o["position"][0] - x, o["position"][2] - z) for o in layout), default=99)
        spot = min(
            (
                math.hypot(o["position"][0] - x, o["position"][2] - z)
                for o in layout
                if any(c.get("type") == "GroundMarking" for c in o.get("components", []))
            ),
            default=99,
        )
        if near >= 2.5 and spot >= 7:
            L.prop("road_arrow", x, z, 1.1, 3.2, 0.05, yaw, solid=False, name="Arrow")


def _houses(objects):
    """The level's own houses: plain blocks three metres tall."""
    for o in objects:
        look = next((c for c in o.get("components", []) if c.get("type") == "MeshRenderer"), None)
        if look and look.get("mesh") == "box" and "model" not in look and look["size"][1] == 3.0:
            yield o, look


def _hurdles(objects):
    """The layout's red walls and blocks that cost a chance (plain boxes)."""
    for o in objects:
        look = next((c for c in o.get("components", []) if c.get("type") == "MeshRenderer"), None)
        if (
            o.get("tag") in ("Hurdle", "hurdl")
            and look
            and look.get("mesh") == "box"
            and "model" not in look
            and look.get("color") == lib.RED
        ):
            yield look


def _hurdle_stripes(L, looks):
    """Red and white barrier stripes on the walls that cost a chance, so they read as barriers."""
    L.add(
        {
            "name": "HurdleLook",
            "id": "look_hurdle",
            "components": [{"type": "Material", "color": [1, 1, 1, 1], "mainTexture": "textures/hurdle_stripes.png"}],
        }
    )
    for look in looks:
        look.pop("color", None)
        look["material"] = "#look_hurdle"


def _brick_look(L):
    if not any(c.get("id") == "look_brick" for c in L.children):
        L.add(
            {
                "name": "BrickLook",
                "id": "look_brick",
                "components": [{"type": "Material", "color": [1, 1, 1, 1], "mainTexture": "textures/brick.png"}],
            }
        )


def _snowy_walls(L, walls):
    """The snowy town's walls in the layout: brick, with snow lying along the top."""
    _brick_look(L)
    for o, look in walls:
        look.pop("color", None)
        look["material"] = "#look_brick"
        (x, y, z), (w, h, d) = o["position"], look["size"]
        L.add(
            {
                "name": L.name("WallSnow"),
                "position": lib.vec(x, y + h / 2 + 0.05, z),
                "rotation": o.get("rotation", [0, 0, 0]),
                "components": [
                    {"type": "MeshRenderer", "mesh": "box", "size": lib.vec(w + 0.1, 0.1, d + 0.1), "color": SNOW}
                ],
            }
        )


def _house_fronts(L, house):
    """Brick walls, and lit windows with snow on their sills on each face of a house."""
    _brick_look(L)
    o, look = house
    look.pop("color", None)
    look["material"] = "#look_brick"
    (x, _, z), yaw = o["position"], o.get("rotation", [0, 0, 0])[1]
    w, _, d = look["size"]
    for lx, lz, turn, width in ((0, d / 2, 0, w), (0, -d / 2, 180, w), (w / 2, 0, 90, d), (-w / 2, 0, -90, d)):
        if width < 4:
            continue
        fx, fz = _local(x, z, yaw, lx, lz)
        L.prop("facade_snow", fx, fz, 5, 0.2, 2.3, (yaw + turn) % 360, solid=False, name="HouseFront")


def arcade(L, e):
    """An arena: neon walls round it on a hazard-striped apron, painted arrows, tyre stacks
    at its corners, flags and a stand over it."""
    x0, z0, x1, z1 = _box(L, *e, MARGIN - 2)
    _arrows(L, x0 + 2.5, z0 + 2.5, x1 - 2.5, z1 - 2.5, 16)
    _band(L, x0 + 0.5, z0 + 0.5, x1 - 0.5, z1 - 0.5, 1.0, "hazard", [1, 1, 1, 1])
    for x, z, yaw in ring(x0, z0, x1, z1, 4.2):
        L.prop("neon_wall", x, z, 4, 0.56, 1.2, yaw)
    for cx, cz in ((x0, z0), (x1, z0), (x1, z1), (x0, z1)):
        for k in range(3):
            L.prop("tyre_stack", cx + (k - 1) * 0.8, cz, 0.7, 0.7, 0.9, 0, solid=False)
    for k, (x, z, yaw) in enumerate(ring(x0 - 2.5, z0 - 2.5, x1 + 2.5, z1 + 2.5, 16, 0.5)):
        L.prop("flag", x, z, 0.3, 0.3, 6.1, yaw, solid=False, colour=FLAG_COLOURS[k % len(FLAG_COLOURS)])
    for x, z, yaw in ring(x0 - 6, z0 - 6, x1 + 6, z1 + 6, 30):
        L.prop("stand", x, z, 12.4, 4.8, 4.9, yaw)


def rival(L, e):
    """A course: fences along it on a grass verge, flags, grandstands beside it, trees."""
    x0, z0, x1, z1 = _box(L, *e, MARGIN)
    _band(L, x0 - 1.5, z0 - 1.5, x1 + 1.5, z1 + 1.5, 3.0, "grass", [1, 1, 1, 1])
    for x, z, yaw in ring(x0, z0, x1, z1, 2.6):
        L.prop("fence", x, z, 2.5, 0.1, 1.1, yaw + 90, solid=False)
    for k, (x, z, yaw) in enumerate(ring(x0 - 2.5, z0 - 2.5, x1 + 2.5, z1 + 2.5, 14, 0.5)):
        L.prop("flag", x, z, 0.3, 0.3, 6.1, yaw, solid=False, colour=FLAG_COLOURS[k % len(FLAG_COLOURS)])
    for x, z, yaw in ring(x0 - 5, z0 - 5, x1 + 5, z1 + 5, 20):
        L.prop("stand", x, z, 12.4, 4.8, 4.9, yaw)
    for x, z, yaw in ring(x0 - 12, z0 - 12, x1 + 12, z1 + 12, 10, 0.5):
        L.prop("tree", x, z, 3, 3, 4.8, yaw, solid=False)


def drift(L, e):
    """A track: gravel run-off inside tyre walls, race kerbs, flags, stands behind."""
    x0, z0, x1, z1 = _box(L, *e, MARGIN - 2)
    _band(L, x0 + 0.6, z0 + 0.6, x1 - 0.6, z1 - 0.6, 2.4, "gravel", [1, 1, 1, 1])
    for x, z, yaw in ring(x0, z0, x1, z1, 3.4):
        L.prop("tyre_wall", x, z, 3.3, 0.66, 0.5, yaw + 0, solid=False)
    for x, z, yaw in ring(x0 + 1.2, z0 + 1.2, x1 - 1.2, z1 - 1.2, 6):
        L.prop("kerb_race", x, z, 2, 0.6, 0.08, yaw, solid=False)
    for k, (x, z, yaw) in enumerate(ring(x0 - 3, z0 - 3, x1 + 3, z1 + 3, 18, 0.5)):
        L.prop("flag", x, z, 0.3, 0.3, 6.1, yaw, solid=False, colour=FLAG_COLOURS[k % len(FLAG_COLOURS)])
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
    # The snowy town's own houses, in the layout or round it, get brick and lit windows.
    houses = list(_houses(L.children)) + list(_houses(L.scenery)) if mode_key == "crismis" else []
    layout = [o for o in L.children if o.get("id") != "start" and "position" in o]
    hurdles = list(_hurdles(L.children))
    walls = []
    if mode_key == "crismis" and L.palette.get("wall"):
        for o in L.children:
            look = next((c for c in o.get("components", []) if c.get("type") == "MeshRenderer"), None)
            if look and look.get("mesh") == "box" and "model" not in look and look.get("color") == L.palette["wall"]:
                walls.append((o, look))
    with L.dressing():
        PLACES[mode_key](L, (x0, z0, x1, z1))
        if hurdles:
            _hurdle_stripes(L, hurdles)
        for house in houses:
            _house_fronts(L, house)
        if walls:
            _snowy_walls(L, walls)
        if mode_key in ("easy", "fun", "arcade"):
            _start_arrows(L, layout, sx, sz, start["rotation"][1])
        if mode_key in ("rival", "drift"):  # a chequered start line just ahead of the car
            L.add(
                {
                    "name": "CheckerLook",
                    "id": "look_checker",
                    "components": [{"type": "Material", "color": [1, 1, 1, 1], "mainTexture": "textures/checker.png"}],
                }
            )
            yaw = start["rotation"][1]
            lx, lz = _local(sx, sz, yaw, 0, 3.4)
            L.add(
                {
                    "name": "StartLine",
                    "position": lib.vec(lx, 0.02, lz),
                    "rotation": lib.vec(0, yaw, 0),
                    "components": [
                        {
                            "type": "MeshRenderer",
                            "mesh": "plane",
                            "size": lib.vec(6, 0.02, 1),
                            "material": "#look_checker",
                        }
                    ],
                }
            )
