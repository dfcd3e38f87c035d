"""The level sign at each level's start: a roadside board with the level
number, one per level, under one scene object whose level-indexed markers
show the sign of the level being played (the others stay off). The signs
stand on their own, not in the level objects, since some modes play a copy of
their level.

It stands beside the way ahead, left of the car, low enough to sit below the
HUD's level number in the chase view. No collider: it never blocks the car.
"""
import math

# Which marker classes show a mode's signs (rival parking plays LevelNo too,
# kept equal to Multi_levelno).
MARKERS = {
    "easy": ["EasyPArkingAnalytics"],
    "fun": ["completeanalyticsfun"],
    "crismis": ["Crimismodelevelcomp"],
    "arcade": ["ArcadeCompAnalytics"],
    "rival": ["completeanalyticsmulti", "Levelcompleteanalytics"],
}

BOARD = {
    "easy": [0.10, 0.33, 0.78, 1],
    "fun": [0.72, 0.16, 0.62, 1],
    "crismis": [0.70, 0.08, 0.10, 1],
    "arcade": [0.92, 0.14, 0.62, 1],  # neon pink: the near-black one read dark in the arena light
    "rival": [0.08, 0.52, 0.26, 1],
}
DIGIT = [1.0, 0.97, 0.86, 1]
POST = [0.55, 0.57, 0.6, 1]

AHEAD = 8.0  # metres in front of the start
SIDE = -3.8  # metres to the car's right (negative: left of the way)
HEIGHT = 2.3  # board centre above the ground

# Seven segments of a digit cell 0.44 wide and 0.76 tall: (x, y, horizontal).
SEGMENTS = {
    "a": (0, 0.38, True),
    "b": (0.22, 0.19, False),
    "c": (0.22, -0.19, False),
    "d": (0, -0.38, True),
    "e": (-0.22, -0.19, False),
    "f": (-0.22, 0.19, False),
    "g": (0, 0, True),
}
DIGITS = {
    "0": "abcdef",
    "1": "bc",
    "2": "abged",
    "3": "abgcd",
    "4": "fgbc",
    "5": "afgcd",
    "6": "afgedc",
    "7": "abc",
    "8": "abcdefg",
    "9": "abcfgd",
}


def box(name, pos, size, color):
    return {
        "name": name,
        "position": [round(v, 3) for v in pos],
        "components": [{"type": "MeshRenderer", "mesh": "box", "size": [round(v, 3) for v in size], "color": color}],
    }


def number(n):
    """The segment boxes of `n`, on the board's face towards the car (-Z)."""
    text = str(n)
    pitch = 0.62
    out = []
    for i, ch in enumerate(text):
        cx = (i - (len(text) - 1) / 2) * pitch
        for seg in DIGITS[ch]:
            x, y, horizontal = SEGMENTS[seg]
            size = [0.36, 0.09, 0.04] if horizontal else [0.09, 0.34, 0.04]
            out.append(box("Segment", [cx + x, HEIGHT + y, -0.2], size, DIGIT))
    return out


def start_pose(level):
    for c in level.get("children", []):
        if c.get("name") == "Start":
            p = c.get("position", [0, 0, 0])
            yaw = (c.get("rotation") or [0, 0, 0])[1]
            return p, yaw
    return [0, 0, 0], 0


def sign(mode_key, n, level):
    """The sign of level `n`, where the level stands in the world."""
    p, yaw = start_pose(level)
    o = level.get("position", [0, 0, 0])
    a = math.radians(yaw)
    fx, fz = math.sin(a), math.cos(a)  # the start's forward
    rx, rz = math.cos(a), -math.sin(a)  # and its right
    return {
        "name": "LevelSign",
        "id": "S%d" % n,
        "active": False,
        "position": [round(o[0] + p[0] + fx * AHEAD + rx * SIDE, 3), 0, round(o[2] + p[2] + fz * AHEAD + rz * SIDE, 3)],
        "rotation": [0, yaw, 0],
        "children": [
            box("Post", [0, (HEIGHT - 0.5) / 2, 0.1], [0.14, HEIGHT - 0.5, 0.14], POST),
            box("Board", [0, HEIGHT, 0], [1.5, 1.0, 0.3], BOARD[mode_key]),
        ]
        + number(n),
    }


def place(doc, mode_key, levels):
    """Puts the scene's signs and their markers in `doc`, in place of any before."""
    doc["objects"] = [o for o in doc["objects"] if o.get("name") != "LevelSigns"]
    if mode_key not in MARKERS:
        return
    refs = ["#S%d" % n for n in range(1, len(levels) + 1)]
    doc["objects"].append(
        {
            "name": "LevelSigns",
            "components": [{"type": t, "levels": refs} for t in MARKERS[mode_key]],
            "children": [sign(mode_key, n, level) for n, level in enumerate(levels, 1)],
        }
    )
