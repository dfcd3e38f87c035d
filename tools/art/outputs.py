"""The list of every generated art file and the hash of what it is made from.

Plain Python so `make_art --check` runs without Blender: an output is up to
date when the hash of its parameters and of the scripts that build it
matches the one recorded in manifest.json when it was last made.
"""
import hashlib
import json
from pathlib import Path

import params

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
MANIFEST = HERE / "manifest.json"

# What the game's collider and handling records read from each car.
CAR_FIELDS = ["name", "length", "width", "height", "wheelbase", "track", "wheelRadius", "wheelWidth"]


def _source_hash(files):
    h = hashlib.sha256()
    for f in files:
        h.update(f.encode())
        h.update((HERE / f).read_bytes())
    return h.hexdigest()


def outputs():
    """[(path relative to the repo, kind, parameters, scripts it is made by)]"""
    out = []
    blender = ["blib.py"]
    for c in params.CARS:
        out.append((f"data/models/cars/{c['name']}.glb", "car", c, blender + ["cars.py"]))
        for lod in params.CAR_LODS:
            out.append(
                (
                    f"data/models/cars/{c['name']}_lod{lod['lod']}.glb",
                    "car_lod",
                    dict(c, lod=lod),
                    blender + ["cars.py"],
                )
            )
    out.append(
        (
            "data/models/cars/cars.json",
            "cars_json",
            [{k: c[k] for k in CAR_FIELDS} for c in params.CARS],
            ["outputs.py"],
        )
    )
    out.append(("data/models/wheels/tyre.glb", "tyre", params.TYRE, blender + ["wheels.py"]))
    for r in params.RIMS:
        out.append((f"data/models/wheels/{r['name']}.glb", "rim", r, blender + ["wheels.py"]))
    prop_sources = blender + ["props.py", "props_places.py", "prop_builders.py"]
    for name, p in params.PROPS.items():
        out.append((f"data/models/props/{name}.glb", "prop", dict(p, name=name), prop_sources))
        if name in params.PROP_LODS["names"]:
            out.append(
                (
                    f"data/models/props/{name}_lod1.glb",
                    "prop_lod",
                    dict(p, name=name, ratio=params.PROP_LODS["ratio"]),
                    prop_sources,
                )
            )
    for name, p in params.TEXTURES.items():
        out.append((f"data/textures/{name}.png", "texture", dict(p, name=name), ["textures.py", "png.py"]))
    return out


def param_hash(kind, p, sources):
    blob = json.dumps({"kind": kind, "params": p}, sort_keys=True).encode()
    return hashlib.sha256(blob + _source_hash(sources).encode()).hexdigest()


def file_hash(path):
    return hashlib.sha256(Path(path).read_bytes()).hexdigest()


def cars_json_text():
    rows = [{k: c[k] for k in CAR_FIELDS} | {"model": f"cars/{c['name']}.glb"} for c in params.CARS]
    return json.dumps({"cars": rows}, indent=2) + "\n"


def load_manifest():
    if MANIFEST.exists():
        return json.loads(MANIFEST.read_text())
    return {}


def save_manifest(m):
    MANIFEST.write_text(json.dumps(dict(sorted(m.items())), indent=1) + "\n")


def record(manifest, path, kind, p, sources, **extra):
    full = ROOT / path
    manifest[path] = {
        "kind": kind,
        "params": param_hash(kind, p, sources),
        "bytes": full.stat().st_size,
        "sha256": file_hash(full),
        **extra,
    }
