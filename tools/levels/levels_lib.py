"""Building blocks of the level files: one function per kind of thing a level holds.

Every position is in the level's own frame: x to the right of the start, z ahead
of it, metres; yaw in degrees, 90 turns +z toward +x. The level's root carries
its place in the world, so a level moves as a whole by its root's position.
"""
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
# The spot: its painted bay, and the trigger just inside the bay's far line (local +z).
# A 4.3 m car touching the trigger's near face has its tail 0.3 m inside the entry line.
BAY = (2.8, 5.4)
TRIGGER_SIZE = (1.6, 1.0, 0.7)
TRIGGER_CENTRE = (0, 0.6, BAY[1] / 2 - 0.2 - TRIGGER_SIZE[2] / 2)
CAR_COLOURS = [[0.3, 0.5, 0.9, 1], [0.85, 0.2, 0.2, 1], [0.2, 0.6, 0.3, 1],
               [0.9, 0.8, 0.2, 1], [0.5, 0.5, 0.55, 1], [0.95, 0.95, 0.95, 1]]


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
        self.placement = placement      # the mode's PlayerPosition* type, or None (drift)
        self.origin = origin            # (x, z) of the root in the world
        self.tags = tags                # the mode's obstacle tags by role
        self.children = []
        self.counts = {}
        self.palette = palette or {}

    def name(self, base):
        self.counts[base] = self.counts.get(base, 0) + 1
        return "%s_%d" % (base, self.counts[base])

    def add(self, obj):
        self.children.append(obj)
        return obj

    # ---- the start, the spot, fail zones -------------------------------------------

    def start(self, x=0, z=0, yaw=0):
        self.add({"name": "Start", "id": "start", "position": vec(x, 0.05, z), "rotation": vec(0, yaw, 0)})

    def finish(self, x, z, yaw=0, y=0, centre=None, size=None, name="ParkingSpot", colour=WHITE):
        """The parking spot: a trigger tagged "Finish" and its marking, painted on the floor at
        height y. yaw turns the bay: at 0 its open end faces -z, the way in. The trigger is a
        thin box just inside the far line, so only a car that is inside the bay touches it."""
        box = {"type": "BoxCollider", "isTrigger": True, "center": vec(*(centre or TRIGGER_CENTRE)),
               "size": vec(*(size or TRIGGER_SIZE))}
        self.add({"name": name, "tag": "Finish", "position": vec(x, y + 0.01, z), "rotation": vec(0, yaw, 0),
                  "components": [box, {"type": "GroundMarking", "width": BAY[0], "depth": BAY[1], "color": colour}]})

    def fail(self, x, z, w, d, yaw=0):
        self.add({"name": self.name("FailZone"), "tag": "fail", "position": vec(x, 0.5, z),
                  "rotation": vec(0, yaw, 0),
                  "components": [
                      {"type": "BoxCollider", "isTrigger": True, "size": vec(w, 1, d)},
                      {"type": "MeshRenderer", "mesh": "plane", "size": vec(w, 1, d), "color": [0.8, 0.1, 0.1, 0.5]}]})

    def via(self, n, x, z, y=0.5):
        """A route hint for the autopilot, visited in number order."""
        self.add({"name": "Via%d" % n, "position": vec(x, y, z)})

    # ---- obstacles ------------------------------------------------------------------

    def cone(self, x, z):
        self.add({"name": self.name("Hurdle"), "tag": "Hurdle", "position": vec(x, 0.5, z),
                  "components": [
                      {"type": "BoxCollider", "size": [0.6, 1.0, 0.6]},
                      {"type": "MeshRenderer", "mesh": "cone", "size": [0.6, 1.0, 0.6], "color": ORANGE}]})

    def cones(self, x0, z0, x1, z1, step):
        """A line of cones from one point to another, about `step` apart."""
        n = max(1, int(round(math.hypot(x1 - x0, z1 - z0) / step)))
        for i in range(n + 1):
            self.cone(x0 + (x1 - x0) * i / n, z0 + (z1 - z0) * i / n)

    def block(self, x, z, w, d, h=1.0, yaw=0, role="barrier", colour=None, mesh="box", base="Block"):
        """A solid box standing on the ground, tagged for its role in this mode."""
        tag = self.tags[role]
        colour = colour or self.palette.get(role, RED)
        o = {"name": self.name(base if tag is None else tag), "position": vec(x, h / 2, z), "rotation": vec(0, yaw, 0),
             "components": [
                 {"type": "BoxCollider", "size": vec(w, h, d)},
                 {"type": "MeshRenderer", "mesh": mesh, "size": vec(w, h, d), "color": colour}]}
        if tag:
            o = {"name": o["name"], "tag": tag, **{k: v for k, v in o.items() if k != "name"}}
        return self.add(o)

    def wall(self, x0, z0, x1, z1, h=1.0, t=0.5, role="wall", colour=None):
        """A straight wall between two points on the ground."""
        L = math.hypot(x1 - x0, z1 - z0)
        yaw = math.degrees(math.atan2(x1 - x0, z1 - z0))
        return self.block((x0 + x1) / 2, (z0 + z1) / 2, t, L + t, h, yaw, role, colour, base="Wall")

    def car(self, x, z, yaw=0, colour_index=0):
        """A parked car: a solid obstacle of a car's size."""
        colour = CAR_COLOURS[colour_index % len(CAR_COLOURS)]
        tag = self.tags["car"]
        self.add({"name": self.name(tag), "tag": tag, "position": vec(x, 0.7, z), "rotation": vec(0, yaw, 0),
                  "components": [
                      {"type": "BoxCollider", "size": [1.8, 1.4, 4.3]},
                      {"type": "MeshRenderer", "mesh": "car", "size": [1.8, 1.4, 4.3], "color": colour}]})

    def mover(self, x, z, w, d, dx, dz, period, h=1.0, role="barrier"):
        """A hurdle that slides to and fro by (dx, dz) and back, once per `period` seconds."""
        tag = self.tags[role]
        self.add({"name": self.name("Moving" + tag), "tag": tag, "position": vec(x, h / 2, z),
                  "components": [
                      {"type": "RigidBody", "kinematic": True, "useGravity": False},
                      {"type": "BoxCollider", "size": vec(w, h, d)},
                      {"type": "MeshRenderer", "mesh": "box", "size": vec(w, h, d), "color": [1, 0.6, 0, 1]},
                      {"type": "Animation", "loop": True, "times": vec(0, period / 2, period),
                       "positions": [[0, 0, 0], vec(dx, 0, dz), [0, 0, 0]]}]})

    # ---- props without collision ----------------------------------------------------

    def decor(self, name, x, z, w, d, h, colour, mesh="box", y=None, yaw=0):
        self.add({"name": self.name(name), "position": vec(x, h / 2 if y is None else y, z),
                  "rotation": vec(0, yaw, 0),
                  "components": [{"type": "MeshRenderer", "mesh": mesh, "size": vec(w, h, d), "color": colour}]})

    def ground(self, x, z, w, d, colour, name="Ground"):
        self.add({"name": name, "position": vec(x, 0.01, z),
                  "components": [{"type": "MeshRenderer", "mesh": "plane", "size": vec(w, 0.02, d), "color": colour}]})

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
        root["children"] = self.children
        return root
