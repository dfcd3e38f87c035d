"""How hard each level is, from what the autopilot's drive took and what the level holds.

The score of a level adds up:
- the autopilot's simulated time and the length of its path (par_times.json, written by
  update_pars.py from the level check's "after intro" drive);
- its changes of direction (a reverse into a bay, a three-point turn);
- how narrow the bay is: the free width between what stands either side of it;
- the obstacles and fail zones near the way from the start to the spot.

make_levels.py --check proves that the score rises with the level number in every mode:
the Spearman correlation of the two is at least RISE.
"""
import math

import rules

RISE = 0.7
WEIGHTS = {"time": 1.0, "path": 0.25, "reversals": 8.0, "narrow": 5.0, "near": 1.0}
NEAR = 3.0  # metres from the way that an obstacle counts as near it
OPEN_WIDTH = 6.0  # a bay this free across, or more, is not narrow at all


def _ranks(values):
    order = sorted(range(len(values)), key=lambda i: values[i])
    ranks = [0.0] * len(values)
    i = 0
    while i < len(order):
        j = i
        while j + 1 < len(order) and values[order[j + 1]] == values[order[i]]:
            j += 1
        for k in range(i, j + 1):
            ranks[order[k]] = (i + j) / 2 + 1
        i = j + 1
    return ranks


def spearman(xs, ys):
    """Rank correlation of two equally long lists, -1 to 1 (0 when either is constant)."""
    rx, ry = _ranks(xs), _ranks(ys)
    n = len(xs)
    mx, my = sum(rx) / n, sum(ry) / n
    cov = sum((a - mx) * (b - my) for a, b in zip(rx, ry))
    vx = math.sqrt(sum((a - mx) ** 2 for a in rx))
    vy = math.sqrt(sum((b - my) ** 2 for b in ry))
    return cov / (vx * vy) if vx and vy else 0.0


def _objects(root, objs, x0=0.0, z0=0.0, yaw0=0.0):
    """Every object of the level, in its frame, the prefabs it includes opened."""
    for o, x, z, yaw in rules._walk(objs, x0, z0, yaw0):
        if o.get("name") == "Scenery":
            continue
        yield o, x, z, yaw
        if "include" in o:
            yield from _objects(root, rules._prefab(root, o["include"]).get("children", []), x, z, yaw)


def _spot(root, doc):
    """The level's main spot (the last bay tagged Finish, or painted on a lift's or a ramp's
    deck) as (x, z, yaw, width, depth)."""
    best = None
    for o, x, z, yaw in _objects(root, doc["children"]):
        marks = rules._components(o, "GroundMarking")
        if (o.get("tag") == "Finish" or o.get("name") == "DeckBay") and marks:
            best = (x, z, yaw, marks[0].get("width", 2.8), marks[0].get("depth", 5.4))
    return best


def free_width(solids, spot):
    """Metres free across the bay between the nearest solids either side of it."""
    x, z, yaw, width, depth = spot
    left, right = OPEN_WIDTH / 2 + width / 2, OPEN_WIDTH / 2 + width / 2
    for sx, sz, syaw, w, d in solids:
        for i in range(5):
            for j in range(5):
                px, pz = rules._rot(-w / 2 + w * i / 4, -d / 2 + d * j / 4, syaw)
                lx, lz = rules._rot(sx + px - x, sz + pz - z, -yaw)
                if abs(lz) < depth / 2:
                    if lx > 0:
                        right = min(right, lx)
                    else:
                        left = min(left, -lx)
    return left + right


def _way(doc, spot):
    """The start, the route hints in order, and the spot: the way the level is driven."""
    pts = []
    vias = {}
    for o, x, z, _ in rules._walk(doc["children"]):
        if o.get("id") == "start":
            pts.append((x, z))
        name = o.get("name", "")
        if name.startswith("Via") and name[3:].isdigit():
            vias[int(name[3:])] = (x, z)
    pts += [vias[k] for k in sorted(vias)]
    if spot:
        pts.append((spot[0], spot[1]))
    return pts


def _dist_to_segment(px, pz, a, b):
    ax, az = a
    bx, bz = b
    dx, dz = bx - ax, bz - az
    L = dx * dx + dz * dz
    t = 0.0 if L == 0 else max(0.0, min(1.0, ((px - ax) * dx + (pz - az) * dz) / L))
    return math.hypot(px - ax - t * dx, pz - az - t * dz)


def near_obstacles(root, doc, way):
    """Solids and fail zones within NEAR of the way, counted once each."""
    count = 0
    things = [(x, z) for x, z, _, _, _ in rules._solids(root, doc)]
    for o, x, z, _ in rules._walk(doc["children"]):
        if o.get("tag") == "fail":
            things.append((x, z))
    for x, z in things:
        if any(_dist_to_segment(x, z, a, b) < NEAR for a, b in zip(way, way[1:])):
            count += 1
    return count


def measures(root, doc, drive):
    """The parts of one level's score; `drive` is its par_times.json entry (or None)."""
    spot = _spot(root, doc)
    solids = rules._solids(root, doc)
    drive = drive or {}
    return {
        "time": drive.get("time", 0.0),
        "path": drive.get("path", 0.0),
        "reversals": drive.get("reversals", 0),
        "narrow": max(0.0, OPEN_WIDTH - free_width(solids, spot)) if spot else 0.0,
        "near": near_obstacles(root, doc, _way(doc, spot)),
    }


def score(parts):
    return sum(WEIGHTS[k] * parts[k] for k in WEIGHTS)


def check(root, docs, drives):
    """Problems, one a line: a mode whose scores do not rise with the level number.
    docs: {(mode, n): document}; drives: par_times.json's {mode: {n: drive}}."""
    problems = []
    for mode in sorted({m for m, _ in docs}):
        ns = sorted(n for m, n in docs if m == mode)
        scores = [score(measures(root, docs[(mode, n)], drives.get(mode, {}).get(str(n)))) for n in ns]
        rho = spearman(ns, scores)
        if rho < RISE:
            problems.append(
                "data/levels/%s: difficulty rises too little with the level number "
                "(Spearman %.2f, at least %.1f)" % (mode, rho, RISE)
            )
    return problems


def report(root, docs, drives):
    """{mode: (Spearman, [(n, score)...])} for a look at the order."""
    out = {}
    for mode in sorted({m for m, _ in docs}):
        ns = sorted(n for m, n in docs if m == mode)
        scores = [score(measures(root, docs[(mode, n)], drives.get(mode, {}).get(str(n)))) for n in ns]
        out[mode] = (spearman(ns, scores), list(zip(ns, scores)))
    return out
