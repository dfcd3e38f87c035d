"""Writing the generated JSON files: one text form per kind, and a write-or-check pass.

Generators build every file's text first, then hand the lot to sync(), so
`--check` compares exactly what a write would put on disk.
"""
import json
import os


def scene_text(doc):
    """A scene file as the scene generators have always written it."""
    return json.dumps(doc, indent=1) + "\n"


def _flat(v):
    if isinstance(v, list):
        return "[" + ", ".join(_flat(a) for a in v) + "]"
    if isinstance(v, dict):
        return "{" + ", ".join(json.dumps(k) + ": " + _flat(a) for k, a in v.items()) + "}"
    return json.dumps(v)


def dumps(v, indent=0, width=110):
    """JSON with one object a line where it fits, nested objects indented."""
    pad = "  " * indent
    flat = _flat(v)
    if (
        len(flat) + len(pad) <= width
        or not isinstance(v, (list, dict))
        or (isinstance(v, list) and all(not isinstance(a, (list, dict)) for a in v))
    ):
        return flat
    inner = "  " * (indent + 1)
    if isinstance(v, list):
        return "[\n" + ",\n".join(inner + dumps(a, indent + 1, width) for a in v) + "\n" + pad + "]"
    items = [inner + json.dumps(k) + ": " + dumps(a, indent + 1, width) for k, a in v.items()]
    return "{\n" + ",\n".join(items) + "\n" + pad + "}"


def sync(root, files, check):
    """Writes each {relative path: text} under root, or with check only lists them.

    Returns the relative paths whose text on disk differs (or is missing).
    """
    stale = []
    for rel, text in files.items():
        path = os.path.join(root, rel)
        old = None
        if os.path.exists(path):
            with open(path) as f:
                old = f.read()
        if old == text:
            continue
        stale.append(rel)
        if not check:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
    return stale
