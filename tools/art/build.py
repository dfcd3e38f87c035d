"""Blender entry: builds the models named on the command line (all when none)
and records them in the manifest.

blender --background --factory-startup --python tools/art/build.py -- [FILTER ...]
"""
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import blib  # noqa: E402
import cars  # noqa: E402
import outputs  # noqa: E402
import prop_builders  # noqa: E402
import wheels  # noqa: E402

BUILD = {
    "car": cars.build,
    "tyre": wheels.build_tyre,
    "rim": wheels.build_rim,
    "car_lod": cars.build_lod,
    "prop": lambda p: prop_builders.build(p["name"], p),
    "prop_lod": lambda p: _prop_lod(p),
}


def _prop_lod(p):
    obs, _ = prop_builders.build(p["name"], p)
    meshes = [o for o in obs if o.type == "MESH"]
    blib.decimate(meshes, p["ratio"], keep_under=40)
    return obs, blib.triangles(meshes)


def main(filters):
    manifest = outputs.load_manifest()
    failed = 0
    for path, kind, p, sources in outputs.outputs():
        if kind not in BUILD or (filters and not any(f in path for f in filters)):
            continue
        start = time.time()
        try:
            obs, tris = BUILD[kind](p)
            full = outputs.ROOT / path
            full.parent.mkdir(parents=True, exist_ok=True)
            blib.export(full, obs)
        except Exception as e:  # keep going so one bad model does not hide the rest
            print(f"{path}: {e}", file=sys.stderr)
            failed += 1
            continue
        outputs.record(manifest, path, kind, p, sources, triangles=tris)
        outputs.save_manifest(manifest)
        print(f"made {path}: {tris} triangles, {full.stat().st_size} bytes, {time.time() - start:.1f} s")
    return failed


argv = sys.argv[sys.argv.index("--") + 1 :] if "--" in sys.argv else []
sys.exit(1 if main(argv) else 0)
