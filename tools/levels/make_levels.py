#!/usr/bin/env python3
"""Writes every level file under data/levels/<mode>/NN.json from the tables below,
and points each mode's scene at them (its level controller's `Levels` array, or
Drift_Mode's lvl1..lvl20, and the scene's "Levels" group of includes).

    python3 tools/levels/make_levels.py          # write the files
    python3 tools/levels/make_levels.py --check  # fail if a file differs from what it would write

Both first check the rules every level keeps (rules.py): each spot's trigger just
inside its far line, no two levels laid out alike, fail zones in every mode; and that
difficulty rises with the level number in every mode (difficulty.py).

Each row of a table is one level; the layout function named by its "kind" reads the
rest of the row. Edit a row and run the script again, or edit a level file by hand
(then copy the change into its row, or the next run puts the row's level back).
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import difficulty  # noqa: E402
import dressing  # noqa: E402
import environments  # noqa: E402
import jsonout  # noqa: E402
import rules  # noqa: E402
import levels_lib as lib  # noqa: E402
import signs  # noqa: E402
from layouts import LAYOUTS  # noqa: E402
from tables import MODES  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))

# Where level n of a mode stands: rows of nine, 40 m apart across and 70 m apart
# ahead; level 1 at the world's origin, 2 and 3 beside it.
COLUMNS = [0, 40, 80, 120, 160, -40, -80, -120, -160]
ROWS = [0, 70, -70, 140, -140]


def slot(n):
    i = n - 1
    return COLUMNS[i % len(COLUMNS)], ROWS[i // len(COLUMNS)]


# The autopilot's time per level (update_pars.py), and the par a player is given for it:
# a quarter more and five seconds, rounded up to five.
PARS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "par_times.json")
TIMES = json.load(open(PARS)) if os.path.exists(PARS) else {}


def par_for(seconds):
    return 5 * math.ceil((seconds * 1.25 + 5) / 5)


def build(mode, n, row):
    origin = (0, 0) if mode["shared_start"] else slot(n)
    L = lib.Level(n, mode["placement"], origin, mode["tags"], mode.get("palette"))
    t = TIMES.get(mode["key"], {}).get(str(n))
    L.par = par_for(t["time"]) if t else None
    LAYOUTS[row["kind"]](L, row, mode)
    # Where the tile's picture looks down from (make_pictures.py): the middle of the level.
    x0, z0, x1, z1 = rules.extent(ROOT, L.children)
    L.add({"name": "Overview%02d" % n, "position": lib.vec((x0 + x1) / 2, 0, (z0 + z1) / 2)})
    dressing.dress(ROOT, L, mode["key"], mode.get("keep_clear", ()))
    return L.document()


def scene_levels(doc):
    """The scene's "Levels" group of includes."""
    for o in doc["objects"]:
        if o.get("name") == "Levels":
            return o
        for c in o.get("children", []):
            if c.get("name") == "Levels":
                return c
    raise SystemExit("no Levels group in the scene")


def find(doc, name):
    """The first object of that name, at any depth."""

    def walk(objs):
        for o in objs:
            if o.get("name") == name:
                return o
            found = walk(o.get("children", []))
            if found:
                return found
        return None

    o = walk(doc["objects"])
    if not o:
        raise SystemExit("no %s in the scene" % name)
    return o


def controller(doc, type_name):
    def walk(objs):
        for o in objs:
            for c in o.get("components", []):
                if c.get("type") == type_name:
                    return c
            found = walk(o.get("children", []))
            if found:
                return found
        return None

    c = walk(doc["objects"])
    if not c:
        raise SystemExit("no %s in the scene" % type_name)
    return c


def outputs(docs=None):
    """Every file this script writes, with its text; `docs` collects the level documents."""
    files = {}
    docs = {} if docs is None else docs
    for key, mode in MODES.items():
        rows = mode["levels"]
        built = [build(mode, n, row) for n, row in enumerate(rows, 1)]
        docs.update({(key, n): level for n, level in enumerate(built, 1)})
        for n, level in enumerate(built, 1):
            files["data/levels/%s/%02d.json" % (key, n)] = lib.dumps(level) + "\n"
        scene_path = "data/scenes/%s.json" % mode["scene"]
        with open(os.path.join(ROOT, scene_path)) as f:
            doc = json.load(f)
        group = scene_levels(doc)
        group["children"] = [
            {"include": "levels/%s/%02d.json" % (key, n), "id": "L%d" % n, "active": False}
            for n in range(1, len(rows) + 1)
        ]
        signs.place(doc, key, built)
        files["data/prefabs/env/%s.json" % key] = lib.dumps(environments.prefab(key)) + "\n"
        env = find(doc, "Environment")
        env["children"] = [{"include": "prefabs/env/%s.json" % key}]
        ctrl = controller(doc, mode["controller"])
        if mode["controller"] == "Drift_Mode":
            for n in range(1, 21):
                ctrl.pop("lvl%d" % n, None)
            for n in range(1, len(rows) + 1):
                ctrl["lvl%d" % n] = "#L%d" % n
        else:
            ctrl["Levels"] = [None] + ["#L%d" % n for n in range(1, len(rows) + 1)]
        files[scene_path] = jsonout.scene_text(doc)
    return files


def main():
    check = "--check" in sys.argv[1:]
    docs = {}
    files = outputs(docs)
    problems = rules.check(ROOT, docs) + difficulty.check(ROOT, docs, TIMES)
    for p in problems:
        print(p)
    if problems:
        return 1
    stale = jsonout.sync(ROOT, files, check)
    # Level files the tables no longer hold.
    for key, mode in MODES.items():
        folder = os.path.join(ROOT, "data/levels", key)
        for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
            rel = "data/levels/%s/%s" % (key, name)
            if rel not in files:
                stale.append(rel)
                if not check:
                    os.remove(os.path.join(ROOT, rel))
    if check and stale:
        print("out of date: " + ", ".join(stale))
        return 1
    print("%d files, %d %s" % (len(files), len(stale), "out of date" if check else "written"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
