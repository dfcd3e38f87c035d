"""Building blocks of the level files: one function per kind of thing a level holds.

Every position is in the level's own frame: x to the right of the start, z ahead
of it, metres; yaw in degrees, 90 turns +z toward +x. The level's root carries
its place in the world, so a level moves as a whole by its root's position.
"""
import contextlib
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from jsonout import dumps  # noqa: E402,F401  (the level files' text form; make_levels uses lib.dumps)

ORANGE = [0.95, 0.5, 0.1, 1]
RED = [0.9, 0.2, 0.2, 1]
WHITE = [1, 1, 1, 1]
SNOW = [0.95, 0.96, 1.0, 1]
ICE = [0.8, 0.85, 0.9, 1]
GREY = [0.6, 0.6, 0.65, 1]
DARK = [0.3, 0.3, 0.33, 1]
# The spot: its painted bay, and a thin trigger at the bay's inner end, on its far line
# (local +z). The longest car of the range (5.1 m) touching the trigger's near face has
# its tail on the entry line: a nose, or a tail reversing in, reaches it only when the
# whole car is within the lines.
BAY = (2.8, 5.4)
TRIGGER_SIZE = (1.6, 1.0, 0.3)
TRIGGER_CENTRE = (0, 0.6, BAY[1] / 2 - TRIGGER_SIZE[2] / 2)
# A solid spot's buffer: on the far line, tall enough for the car's body to meet it.
BUFFER_SIZE = (2.0, 1.0, 0.3)
BUFFER_CENTRE = (0, 0.5, BAY[1] / 2 - BUFFER_SIZE[2] / 2)
# Fail zones as each place shows them: water, a drop, a hole in the ice, road works.
FAIL_LOOKS = {
    "pit": [0.8, 0.1, 0.1, 0.5],
    "water": [0.12, 0.32, 0.55, 0.9],
    "harbour": [0.06, 0.2, 0.3, 0.92],
    "ice": [0.05, 0.1, 0.18, 0.95],
    "works": [0.35, 0.25, 0.15, 1],
}
# Parked cars: the garage's shorter models, each with its collider at its own size (w, h, l).
PARKED = [
    ("cars/sedan.glb", (1.8, 1.45, 4.55)),
    ("cars/hatchback.glb", (1.74, 1.48, 3.95)),
    ("cars/suv.glb", (1.88, 1.76, 4.5)),
    ("cars/coupe.glb", (1.82, 1.34, 4.35)),
    ("cars/sports.glb", (1.94, 1.2, 4.35)),
]
CONTAINERS = [[0.85, 0.3, 0.2, 1], [0.2, 0.45, 0.8, 1], [0.95, 0.7, 0.15, 1], [0.25, 0.6, 0.35, 1], [0.9, 0.9, 0.92, 1]]
CAR_COLOURS = [
    [0.3, 0.5, 0.9, 1],
    [0.85, 0.2, 0.2, 1],
    [0.2, 0.6, 0.3, 1],
    [0.9, 0.8, 0.2, 1],
    [0.5, 0.5, 0.55, 1],
    [0.95, 0.95, 0.95, 1],
]


def r(v):
    """Round for the file: three decimals, no -0."""
    v = round(float(v), 3)
    if v == 0:
        v = 0.0
    return int(v) if v == int(v) else v


def vec(*v):
    return [r(a) for a in v]


class Level:
    """One level object: its start point and what stands around it."""

    def __init__(self, number, placement, origin, tags, palette=None):
        self.number = number
        self.placement = placement  # the mode's PlayerPosition* type, or None (drift)
        self.origin = origin  # (x, z) of the root in the world
        self.tags = tags  # the mode's obstacle tags by role
        self.children = []
        self.scenery = []  # what stands around the level: not part of its layout
        self.par = None  # seconds a good drive takes (LevelInfo.parTime)
        self.counts = {}
        self.palette = palette or {}

    def name(self, base):
        self.counts[base] = self.counts.get(base, 0) + 1
        return "%s_%d" % (base, self.counts[base])

    def add(self, obj):
        self.children.append(obj)
        return obj

    @contextlib.contextmanager
    def dressing(self):
        """What is added inside goes into the level's "Scenery" group."""
        kept, self.children = self.children, self.scenery
        try:
            yield
        finally:
            self.children = kept

    # ---- the start, the spot, fail zones -------------------------------------------

    def start(self, x=0, z=0, yaw=0):
        self.add({"name": "Start", "id": "start", "position": vec(x, 0.05, z), "rotation": vec(0, yaw, 0)})

    def finish(
        self, x, z, yaw=0, y=0, centre=None, size=None, name="ParkingSpot", colour=None, solid=False, marked=True
    ):
        """The parking spot: a trigger tagged "Finish" and its marking, painted on the floor at
        height y. yaw turns the bay: at 0 its open end faces -z, the way in. The trigger is a
        thin box just inside the far line, so only a car that is inside the bay touches it.
        A solid spot has a buffer there instead, which the car parks by touching. An unmarked
        spot is one a lift or a ramp carries the car into: its bay is painted on their deck."""
        colour = colour or self.palette.get("spot", WHITE)
        if solid:
            box = {"type": "BoxCollider", "center": vec(*BUFFER_CENTRE), "size": vec(*BUFFER_SIZE)}
        else:
            box = {
                "type": "BoxCollider",
                "isTrigger": True,
                "center": vec(*(centre or TRIGGER_CENTRE)),
                "size": vec(*(size or TRIGGER_SIZE)),
            }
        o = {
            "name": name,
            "tag": "Finish",
            "position": vec(x, y + 0.01, z),
            "rotation": vec(0, yaw, 0),
            "components": [box]
            + ([{"type": "GroundMarking", "width": BAY[0], "depth": BAY[1], "color": colour}] if marked else []),
        }
        if solid:
            o["children"] = [
                {
                    "name": "Buffer",
                    "position": vec(*BUFFER_CENTRE),
                    "components": [
                        {"type": "MeshRenderer", "mesh": "box", "size": vec(*BUFFER_SIZE), "color": [0.95, 0.8, 0.1, 1]}
                    ],
                }
            ]
        self.add(o)

    def fail(self, x, z, w, d, yaw=0, look="pit"):
        """A fail zone: entering it loses the level 2 s later. Drawn as the place's hazard."""
        self.add(
            {
                "name": self.name("FailZone"),
                "tag": "fail",
                "position": vec(x, 0.5, z),
                "rotation": vec(0, yaw, 0),
                "components": [
                    {"type": "BoxCollider", "isTrigger": True, "size": vec(w, 1, d)},
                    {"type": "MeshRenderer", "mesh": "plane", "size": vec(w, 1, d), "color": FAIL_LOOKS[look]},
                ],
            }
        )

    def via(self, n, x, z, y=0.5):
        """A route hint for the autopilot, visited in number order."""
        self.add({"name": "Via%d" % n, "position": vec(x, y, z)})

    # ---- obstacles ------------------------------------------------------------------

    def cone(self, x, z):
        self.add(
            {
                "name": self.name("Hurdle"),
                "tag": "Hurdle",
                "position": vec(x, 0.5, z),
                "components": [
                    {"type": "BoxCollider", "size": [0.6, 1.0, 0.6]},
                    {"type": "MeshRenderer", "mesh": "cone", "size": [0.6, 1.0, 0.6], "color": ORANGE},
                ],
            }
        )

    def cones(self, x0, z0, x1, z1, step):
        """A line of cones from one point to another, about `step` apart."""
        n = max(1, int(round(math.hypot(x1 - x0, z1 - z0) / step)))
        for i in range(n + 1):
            self.cone(x0 + (x1 - x0) * i / n, z0 + (z1 - z0) * i / n)

    def block(self, x, z, w, d, h=1.0, yaw=0, role="barrier", colour=None, mesh="box", base="Block", model=None):
        """A solid box standing on the ground, tagged for its role in this mode."""
        tag = self.tags[role]
        colour = colour or self.palette.get(role, RED)
        look = {"type": "MeshRenderer", "mesh": mesh, "size": vec(w, h, d), "color": colour}
        if model:
            look["model"] = model
        o = {
            "name": self.name(base if tag is None else tag),
            "position": vec(x, h / 2, z),
            "rotation": vec(0, yaw, 0),
            "components": [{"type": "BoxCollider", "size": vec(w, h, d)}, look],
        }
        if tag:
            o = {"name": o["name"], "tag": tag, **{k: v for k, v in o.items() if k != "name"}}
        return self.add(o)

    def wall(self, x0, z0, x1, z1, h=1.0, t=0.5, role="wall", colour=None):
        """A straight wall between two points on the ground."""
        L = math.hypot(x1 - x0, z1 - z0)
        yaw = math.degrees(math.atan2(x1 - x0, z1 - z0))
        return self.block((x0 + x1) / 2, (z0 + z1) / 2, t, L + t, h, yaw, role, colour, base="Wall")

    def car(self, x, z, yaw=0, colour_index=0):
        """A parked car: one of the garage's models, solid at its own size."""
        colour = CAR_COLOURS[colour_index % len(CAR_COLOURS)]
        model, (w, h, l) = PARKED[(colour_index + self.number) % len(PARKED)]
        tag = self.tags["car"]
        self.add(
            {
                "name": self.name(tag),
                "tag": tag,
                "position": vec(x, h / 2, z),
                "rotation": vec(0, yaw, 0),
                "components": [
                    {"type": "BoxCollider", "size": vec(w, h, l)},
                    {"type": "MeshRenderer", "mesh": "car", "model": model, "size": vec(w, h, l), "color": colour},
                ],
            }
        )

    def prop(self, model, x, z, w, d, h, yaw=0, solid=True, colour=None, name=None):
        """A model at its natural size; solid ones stand in the way but cost no chance."""
        look = {
            "type": "MeshRenderer",
            "mesh": "box",
            "model": "props/%s.glb" % model,
            "size": vec(w, h, d),
            "color": colour or [1, 1, 1, 1],
        }
        comps = ([{"type": "BoxCollider", "size": vec(w, h, d)}] if solid else []) + [look]
        return self.add(
            {
                "name": self.name(name or model.title().replace("_", "")),
                "position": vec(x, h / 2, z),
                "rotation": vec(0, yaw, 0),
                "components": comps,
            }
        )

    def mover(self, x, z, w, d, dx, dz, period, h=1.0, role="barrier"):
        """A hurdle that slides to and fro by (dx, dz) and back, once per `period` seconds."""
        tag = self.tags[role]
        self.add(
            {
                "name": self.name("Moving" + tag),
                "tag": tag,
                "position": vec(x, h / 2, z),
                "components": [
                    {"type": "RigidBody", "kinematic": True, "useGravity": False},
                    {"type": "BoxCollider", "size": vec(w, h, d)},
                    {"type": "MeshRenderer", "mesh": "box", "size": vec(w, h, d), "color": [1, 0.6, 0, 1]},
                    {
                        "type": "Animation",
                        "loop": True,
                        "times": vec(0, period / 2, period),
                        "positions": [[0, 0, 0], vec(dx, 0, dz), [0, 0, 0]],
                    },
                ],
            }
        )

    # ---- props without collision ----------------------------------------------------

    def decor(self, name, x, z, w, d, h, colour, mesh="box", y=None, yaw=0):
        self.add(
            {
                "name": self.name(name),
                "position": vec(x, h / 2 if y is None else y, z),
                "rotation": vec(0, yaw, 0),
                "components": [{"type": "MeshRenderer", "mesh": mesh, "size": vec(w, h, d), "color": colour}],
            }
        )

    def ground(self, x, z, w, d, colour, name="Ground"):
        self.add(
            {
                "name": name,
                "position": vec(x, 0.01, z),
                "components": [{"type": "MeshRenderer", "mesh": "plane", "size": vec(w, 0.02, d), "color": colour}],
            }
        )

    def include(self, path, x, z, yaw=0, y=0, **extra):
        o = {"include": path, "position": vec(x, y, z)}
        if yaw:
            o["rotation"] = vec(0, yaw, 0)
        o.update(extra)
        self.add(o)

    # ---- the file --------------------------------------------------------------------

    def document(self):
        root = {"name": "Level%02d" % self.number, "position": vec(self.origin[0], 0, self.origin[1])}
        root["components"] = [{"type": self.placement, "playerPosition": "#start"}] if self.placement else []
        if self.par:
            root["components"].append({"type": "LevelInfo", "parTime": self.par})
        root["children"] = self.children + ([{"name": "Scenery", "children": self.scenery}] if self.scenery else [])
        return root
