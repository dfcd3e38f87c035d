"""Without Blender: writes the plain-data outputs (cars.json), or checks that
every art file exists, is the one recorded, and is made from the parameters
and scripts as they stand now.

python3 tools/art/check.py --check     exit 1 and one line per problem
python3 tools/art/check.py --write     (re)make cars.json and record it
"""
import sys
from pathlib import Path

import outputs

ART_DIRS = ["data/models", "data/textures"]
DOC = outputs.ROOT / "docs/art.md"
BEGIN, END = "<!-- art files: made by tools/art/check.py --write -->", "<!-- end of art files -->"


def files_table(m):
    import params

    lines = ["| file | what | size | triangles / pixels |", "|---|---|---|---|"]
    for path, kind, p, sources in outputs.outputs():
        e = m.get(path, {})
        stem = Path(path).stem
        what = params.WHAT.get(stem, "")
        if kind.endswith("_lod"):
            base, lod = stem.rsplit("_lod", 1)
            what = f"{base} at detail level {lod}, for far away"
        detail = e.get("triangles", f"{e['pixels']}x{e['pixels']}" if "pixels" in e else "")
        lines.append(f"| `{path}` | {what} | {e.get('bytes', 0) / 1024:.0f} KB | {detail} |")
    total = sum(e.get("bytes", 0) for e in m.values())
    lines.append(f"\nAll together {total / 1024 / 1024:.1f} MB.")
    return "\n".join(lines)


def doc_with_table(m):
    text = DOC.read_text()
    if BEGIN not in text or END not in text:
        return None
    head, rest = text.split(BEGIN, 1)
    tail = rest.split(END, 1)[1]
    return f"{head}{BEGIN}\n{files_table(m)}\n{END}{tail}"


def write():
    m = outputs.load_manifest()
    for path, kind, p, sources in outputs.outputs():
        if kind == "cars_json":
            full = outputs.ROOT / path
            full.parent.mkdir(parents=True, exist_ok=True)
            full.write_text(outputs.cars_json_text())
            outputs.record(m, path, kind, p, sources)
            print(f"made {path}")
    outputs.save_manifest(m)
    text = doc_with_table(m)
    if text is not None:
        DOC.write_text(text)


def far_budget(m):
    """A car drawn under 60 px costs at most a tenth of the near one with its cheapest wheels."""
    tris = {path: e.get("triangles") for path, e in m.items()}
    rims = [t for path, t in tris.items() if path.startswith("data/models/wheels/rim_") and t]
    tyre = tris.get("data/models/wheels/tyre.glb")
    if not rims or not tyre:
        return
    for path, t in tris.items():
        near = path.replace("_lod2.glb", ".glb")
        if path.endswith("_lod2.glb") and t and tris.get(near):
            limit = (tris[near] + 4 * (tyre + min(rims))) // 10
            if t > limit:
                yield f"{path}: {t} triangles, over a tenth of the near car with wheels ({limit})"


def prop_lods(m):
    """Every larger prop has a lower-detail file, but those kept at one size."""
    import params

    lods = params.PROP_LODS
    for path, e in m.items():
        name = Path(path).stem
        if not path.startswith("data/models/props/") or "_lod" in name or name in lods["kept"]:
            continue
        if e.get("triangles", 0) > lods["over"] and name not in lods["names"]:
            yield (
                f"{path}: {e['triangles']} triangles and no lower-detail file"
                f" (over {lods['over']}: add it to PROP_LODS in tools/art/params.py)"
            )


def problems():
    m = outputs.load_manifest()
    known = set()
    for path, kind, p, sources in outputs.outputs():
        known.add(path)
        full = outputs.ROOT / path
        entry = m.get(path)
        if not full.exists():
            yield f"{path}: missing (run tools/art/make_art)"
        elif entry is None:
            yield f"{path}: not in tools/art/manifest.json (run tools/art/make_art)"
        elif entry["params"] != outputs.param_hash(kind, p, sources):
            yield f"{path}: out of date with its parameters or scripts (run tools/art/make_art)"
        elif entry["sha256"] != outputs.file_hash(full):
            yield f"{path}: changed by hand since it was made (run tools/art/make_art)"
    yield from far_budget(m)
    yield from prop_lods(m)
    text = doc_with_table(m)
    if text is not None and text != DOC.read_text():
        yield "docs/art.md: its list of files is out of date (run tools/art/check.py --write)"
    for path in sorted(set(m) - known):
        yield f"{path}: in the manifest but no script makes it"
    for d in ART_DIRS:
        for f in sorted((outputs.ROOT / d).rglob("*")):
            rel = f.relative_to(outputs.ROOT).as_posix()
            if f.is_file() and rel not in known:
                yield f"{rel}: not made by tools/art (add it to tools/art/params.py or remove it)"


def main(argv):
    if argv == ["--write"]:
        write()
        return 0
    if argv == ["--check"]:
        found = list(problems())
        for line in found:
            print(line, file=sys.stderr)
        if not found:
            print(f"art: {len(outputs.outputs())} files up to date")
        return 1 if found else 0
    print("usage: check.py --check | --write", file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.path.insert(0, str(Path(__file__).resolve().parent))
    sys.exit(main(sys.argv[1:]))
