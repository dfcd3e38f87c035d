"""Rules every generated level keeps, checked by make_levels.py --check.

- spots: every bay (an object tagged "Finish" with a GroundMarking) has its trigger
  just inside the far line, so only a car that is inside the bay touches it: the
  longest car of the range touching its near face is within the entry line (a solid
  spot: its buffer, on the far line); a
  spot that a mechanism carries the car into (a lift's roof, a ramp's lip) has
  it where only the carried car reaches, and its bay painted on the deck that carries it;
- room beyond the bay: nothing solid stands within BEYOND of a bay's far line, so a
  car that rolls a little past its trigger meets nothing;
- layouts: no two levels, in any mode, are laid out alike (their solid things,
  fail zones and spot, seen from the start, overlap less than LIKE);
- fail zones: every mode has levels with them.
"""
import math
import os

import json

TRIGGER_DEPTH = (0.3, 1.0)  # how deep the trigger may be, metres
FAR_LINE_GAP = (-0.01, 0.6)  # between the trigger's far face and the far line
CARRIED = ("RoofSpot", "RampSpot")
CARRIED_ABOVE = 2.2  # metres over the floor: the lowest a carried spot's trigger reaches
CELL = 1.5  # metres per cell of a layout's footprint
LIKE = 0.6  # footprints sharing more than this are one layout
BEYOND = 0.6  # metres kept clear past a bay's far line


def _yaw(o):
    return float((o.get("rotation") or [0, 0, 0])[1])


def _rot(x, z, yaw):
    c, s = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
    return x * c + z * s, -x * s + z * c


def _components(o, kind):
    return [c for c in o.get("components", []) if c.get("type") == kind]


def longest_car(root):
    """The length of the longest car of the range (data/prefabs/cars/range.json)."""
    doc = _prefab(root, "prefabs/cars/range.json")
    return max(c["length"] for k in doc["children"] for c in k.get("components", []) if "length" in c)


def spot_problems(where, o, car_length=5.1):
    """What is wrong with one spot object, as lines."""
    out = []
    marks = _components(o, "GroundMarking")
    boxes = [c for c in _components(o, "BoxCollider") if c.get("isTrigger")]
    name = o.get("name", "")
    if name.startswith(CARRIED):
        # Its bay is painted on the deck that carries the car; the trigger stands where
        # only the carried car's roof reaches.
        if marks:
            out.append("%s: carried spot '%s' is painted: its bay is the one on the deck" % (where, name))
        for b in boxes[:1]:
            bottom = (
                (o.get("position") or [0, 0, 0])[1] + b.get("center", [0, 0, 0])[1] - b.get("size", [1, 1, 1])[1] / 2
            )
            if bottom < CARRIED_ABOVE:
                out.append(
                    "%s: carried spot '%s': its trigger reaches down to %.2f m, a car on the floor touches it"
                    % (where, name, bottom)
                )
        return out
    if not marks:
        return out
    if boxes:
        b = boxes[0]
    else:  # a solid spot: a buffer on the far line that the car parks by touching
        b = (_components(o, "BoxCollider") or [None])[0]
        if b is None:
            return ["%s: spot '%s' has no trigger" % (where, o.get("name"))]
    m = marks[0]
    depth, width = m.get("depth", 5.2), m.get("width", 2.6)
    cx, cy, cz = b.get("center", [0, 0, 0])
    sx, sy, sz = b.get("size", [1, 1, 1])
    far = cz + sz / 2
    if not (TRIGGER_DEPTH[0] <= sz <= TRIGGER_DEPTH[1]):
        out.append("%s: spot '%s': trigger %.2f m deep, not %.1f to %.1f" % (where, name, sz, *TRIGGER_DEPTH))
    if not (FAR_LINE_GAP[0] <= depth / 2 - far <= FAR_LINE_GAP[1]):
        out.append(
            "%s: spot '%s': trigger's far face %.2f m from the far line, not %.1f to %.1f"
            % (where, name, depth / 2 - far, *FAR_LINE_GAP)
        )
    if cz - sz / 2 < -depth / 2 + car_length - 0.01:
        out.append(
            "%s: spot '%s': a %.2f m car touches its trigger with its tail %.2f m outside the entry line"
            % (where, name, car_length, -depth / 2 + car_length - (cz - sz / 2))
        )
    if abs(cx) + sx / 2 > width / 2 - 0.3:
        out.append("%s: spot '%s': trigger reaches over the side lines" % (where, name))
    return out


def _walk(objs, x0=0.0, z0=0.0, yaw0=0.0):
    """Every object with its position and yaw in the level's frame."""
    for o in objs:
        px, _, pz = o.get("position") or [0, 0, 0]
        dx, dz = _rot(px, pz, yaw0)
        x, z, yaw = x0 + dx, z0 + dz, yaw0 + _yaw(o)
        yield o, x, z, yaw
        yield from _walk(o.get("children", []), x, z, yaw)


def _prefab(root, path, cache={}):
    if path not in cache:
        with open(os.path.join(root, "data", path)) as f:
            cache[path] = json.load(f)
    return cache[path]


def footprint(root, doc):
    """The cells, in the start's frame, that the level's solids, fail zones and spots
    cover. Scenery (the "Scenery" group) is not part of a layout."""
    start = next((o for o in doc["children"] if o.get("id") == "start"), None)
    sx, _, sz = start["position"] if start else (0, 0, 0)
    syaw = _yaw(start) if start else 0
    cells = set()

    def cover(kind, x, z, yaw, w, d):
        nx, nz = max(1, int(w / CELL)), max(1, int(d / CELL))
        for i in range(nx + 1):
            for j in range(nz + 1):
                lx, lz = -w / 2 + w * i / nx, -d / 2 + d * j / nz
                ox, oz = _rot(lx, lz, yaw)
                rx, rz = _rot(x + ox - sx, z + oz - sz, -syaw)
                cells.add((kind, int(math.floor(rx / CELL)), int(math.floor(rz / CELL))))

    def visit(objs, x0=0.0, z0=0.0, yaw0=0.0):
        for o, x, z, yaw in _walk(objs, x0, z0, yaw0):
            if o.get("name") == "Scenery":
                continue
            if "include" in o:
                visit(_prefab(root, o["include"]).get("children", []), x, z, yaw)
            # A spot's bay; the bay on a lift's or a ramp's deck is the spot of its level.
            for m in _components(o, "GroundMarking") if o.get("tag") == "Finish" or o.get("name") == "DeckBay" else []:
                for k in range(3):  # where the spot is weighs more than any one obstacle
                    cover("spot%d" % k, x, z, yaw, m.get("width", 2.6), m.get("depth", 5.2))
            for b in _components(o, "BoxCollider"):
                w, _, d = b.get("size", [1, 1, 1])
                kind = "fail" if o.get("tag") == "fail" else None if b.get("isTrigger") else "solid"
                if kind:
                    cover(kind, x, z, yaw, w, d)

    visit([c for c in doc["children"] if c.get("name") != "Scenery"])
    return cells


def _solids(root, doc):
    """Every solid box of the level (not its scenery) as (x, z, yaw, w, d) in its frame."""
    out = []

    def visit(objs, x0=0.0, z0=0.0, yaw0=0.0):
        for o, x, z, yaw in _walk(objs, x0, z0, yaw0):
            if "include" in o:
                visit(_prefab(root, o["include"]).get("children", []), x, z, yaw)
            for b in _components(o, "BoxCollider"):
                if b.get("isTrigger") or o.get("tag") == "Finish":
                    continue
                w, _, d = b.get("size", [1, 1, 1])
                cx, _, cz = b.get("center", [0, 0, 0])
                ox, oz = _rot(cx, cz, yaw)
                out.append((x + ox, z + oz, yaw, w, d))

    visit([c for c in doc["children"] if c.get("name") != "Scenery"])
    return out


def room_problems(where, doc, solids):
    """Solids standing within BEYOND past the far line of a floor bay."""
    out = []
    for o, x, z, yaw in _walk(doc["children"]):
        if o.get("tag") != "Finish" or o.get("name", "").startswith(CARRIED) or not _components(o, "GroundMarking"):
            continue
        if o.get("position", [0, 0, 0])[1] > 0.3:
            continue
        m = _components(o, "GroundMarking")[0]
        half_w, far = m.get("width", 2.6) / 2, m.get("depth", 5.2) / 2
        for sx, sz, syaw, w, d in solids:
            hit = False
            for i in range(5):
                for j in range(5):
                    px, pz = _rot(-w / 2 + w * i / 4, -d / 2 + d * j / 4, syaw)
                    lx, lz = _rot(sx + px - x, sz + pz - z, -yaw)
                    if abs(lx) < half_w - 0.2 and far < lz < far + BEYOND:
                        hit = True
            if hit:
                out.append(
                    "%s: spot '%s': a solid at (%.1f, %.1f) stands within %.1f m past its far line"
                    % (where, o.get("name"), sx, sz, BEYOND)
                )
    return out


def alike(a, b):
    if not a or not b:
        return 0.0
    return len(a & b) / len(a | b)


def check(root, docs):
    """docs: {(mode, n): level document}. Returns a list of problems, one a line."""
    problems = []
    prints = {}
    fails = {}
    car_length = longest_car(root)
    for (mode, n), doc in docs.items():
        where = "data/levels/%s/%02d.json" % (mode, n)
        for o, _, _, _ in _walk(doc["children"]):
            if o.get("tag") == "Finish":
                problems += spot_problems(where, o, car_length)
            if o.get("tag") == "fail":
                fails[mode] = fails.get(mode, 0) + 1
        prints[(mode, n)] = footprint(root, doc)
        problems += room_problems(where, doc, _solids(root, doc))
    keys = sorted(prints)
    for i, a in enumerate(keys):
        for b in keys[i + 1 :]:
            like = alike(prints[a], prints[b])
            if like > LIKE:
                problems.append(
                    "data/levels/%s/%02d.json and data/levels/%s/%02d.json: laid out alike (%.0f%%)"
                    % (a[0], a[1], b[0], b[1], like * 100)
                )
    for mode in sorted({m for m, _ in docs}):
        if not fails.get(mode):
            problems.append("data/levels/%s: no level of the mode has a fail zone" % mode)
    return problems


def extent(root, children):
    """The ground a level's things cover, in its own frame: (x0, z0, x1, z1)."""
    xs, zs = [0.0], [0.0]

    def visit(objs, x0=0.0, z0=0.0, yaw0=0.0):
        for o, x, z, yaw in _walk(objs, x0, z0, yaw0):
            if "include" in o:
                visit(_prefab(root, o["include"]).get("children", []), x, z, yaw)
            r = 0.0
            for c in o.get("components", []):
                size = c.get("size") if c.get("type") in ("BoxCollider", "MeshRenderer") else None
                if size:
                    r = max(r, math.hypot(size[0], size[2]) / 2)
            xs.extend([x - r, x + r])
            zs.extend([z - r, z + r])

    visit(children)
    return min(xs), min(zs), max(xs), max(zs)
