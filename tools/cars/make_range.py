#!/usr/bin/env python3
"""Writes data/prefabs/cars/range.json: the seven garage cars' records.

Sizes come from the models' own list (data/models/cars/cars.json), so each
car's collider and wheels match its body; handling is the table below.

    python3 tools/cars/make_range.py          # write range.json
    python3 tools/cars/make_range.py --check  # fail if range.json differs
"""
import json
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
MODELS = os.path.join(ROOT, "data", "models", "cars", "cars.json")
OUT = os.path.join(ROOT, "data", "prefabs", "cars", "range.json")

# The garage's paint, by colour index (the menu's palette buttons show the same).
PAINTS = [
    [0.95, 0.95, 0.95, 1],
    [0.86, 0.1, 0.12, 1],
    [0.1, 0.35, 0.85, 1],
    [0.45, 0.85, 0.15, 1],
    [1.0, 0.5, 0.1, 1],
    [0.08, 0.08, 0.09, 1],
    [0.5, 0.2, 0.75, 1],
]

# Garage order. Acceleration comes from torque over wheel radius and mass,
# the turning circle from wheelbase and steering angle: the spread between
# neighbours is kept wide enough that a drive tells them apart.
HANDLING = [
    # model, shown name, mass kg, top km/h, torque Nm, brake Nm per wheel, steer degrees
    ("hatchback", "Hatchback", 1050, 165, 190, 1300, 40),
    ("sedan", "Sedan", 1350, 195, 280, 1500, 34),
    ("coupe", "Coupe", 1300, 220, 320, 1700, 35),
    ("suv", "SUV", 1800, 180, 330, 1900, 32),
    ("pickup", "Pickup", 2000, 170, 400, 2000, 31),
    ("van", "Van", 1900, 150, 300, 1900, 33),
    ("sports", "Sports", 1350, 260, 480, 2200, 37),
]
SIZES = ["length", "width", "height", "wheelbase", "track", "wheelRadius", "wheelWidth"]


def build():
    with open(MODELS) as f:
        sizes = {c["name"]: c for c in json.load(f)["cars"]}
    lines = [
        "{",
        '  "name": "Range",',
        '  "components": [ { "type": "CarRange", "paints": ' + json.dumps(PAINTS) + " } ],",
        '  "children": [',
    ]
    for i, (model, name, mass, top, torque, brake, steer) in enumerate(HANDLING):
        s = sizes[model]
        rec = {"type": "CarRecord", "name": name, "model": s["model"]}
        rec.update({k: s[k] for k in SIZES})
        rec.update(
            {"mass": mass, "topSpeedKmh": top, "engineTorque": torque, "brakeTorque": brake, "steerAngle": steer}
        )
        comma = "," if i < len(HANDLING) - 1 else ""
        lines.append("    " + json.dumps({"name": f"Car {i + 1}", "components": [rec]}) + comma)
    lines += ["  ]", "}"]
    return "\n".join(lines) + "\n"


def main():
    text = build()
    if "--check" in sys.argv:
        with open(OUT) as f:
            if f.read() != text:
                sys.exit("data/prefabs/cars/range.json: out of date, run tools/cars/make_range.py")
        return
    with open(OUT, "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
