#!/usr/bin/env python3
"""Writes po/parking.pot, the template of every text a player reads.

The texts come from the shipped data (what Text widgets show, the quiz's sign
descriptions, the cars' names) and from the C++ sources (literals marked
N_("...")). A text holding numbers goes in by its shape, each number as %d (a
whole number) or %s (one with a point or colon), as the game looks it up
(src/platform/engine/catalogue.h), so "LEVEL 5" and "LEVEL 6" are one entry,
"LEVEL %d". Texts without a letter (numbers, arrows) are left out.

    python3 tools/lang/extract.py          # write po/parking.pot
    python3 tools/lang/extract.py --check  # fail if it differs from what it would write
"""
import glob
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
POT = os.path.join(ROOT, "po", "parking.pot")

# Component fields that hold words a player reads: type -> (field, is a list).
FIELDS = {
    "Text": [("text", False)],
    "drivingscript": [("des", True)],
    "CarRecord": [("name", False)],
    "CarsSelection": [("name", False)],
}
MAX_REFS = 4  # places named per entry: enough to find it, not a page of level files

NUMBER = re.compile(r"[0-9]+(?:[.:,][0-9]+)*")
LETTER = re.compile(r"[^\W\d_]")
MARKED = re.compile(r'\bN_\(\s*((?:"(?:[^"\\\n]|\\.)*"\s*)+)\)')
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
PLACEHOLDER = re.compile(r"%(?:[0-9]+\$)?[ds]")


def shape(text):
    """The text as the catalogue holds it (see TextShape in catalogue.cpp)."""
    if not NUMBER.search(text):
        return text
    out, at = [], 0
    for m in NUMBER.finditer(text):
        out.append(text[at : m.start()].replace("%", "%%"))
        out.append("%d" if m.group().isdigit() else "%s")
        at = m.end()
    out.append(text[at:].replace("%", "%%"))
    return "".join(out)


def unescape(c_text):
    return bytes(c_text, "utf-8").decode("unicode_escape").encode("latin-1").decode("utf-8")


class Entries:
    def __init__(self):
        self.refs = {}  # msgid -> places, in the order first met

    def add(self, text, where):
        """Adds a text as shown in English, under its shape."""
        if not text or not LETTER.search(text):
            return
        places = self.refs.setdefault(shape(text), [])
        if where not in places:
            places.append(where)


def walk_data(node, where, out):
    if isinstance(node, dict):
        for field, is_list in FIELDS.get(node.get("type"), []):
            value = node.get(field)
            for v in value if is_list and isinstance(value, list) else [value]:
                if isinstance(v, str):
                    out.add(v, where)
        for key, value in (node.get("set") or {}).items():
            kind, _, field = key.partition(".")
            if isinstance(value, str) and (field, False) in FIELDS.get(kind, []):
                out.add(value, where)
        for v in node.values():
            walk_data(v, where, out)
    elif isinstance(node, list):
        for v in node:
            walk_data(v, where, out)


def collect():
    out = Entries()
    for path in sorted(glob.glob(os.path.join(ROOT, "src", "**", "*.*"), recursive=True)):
        if not path.endswith((".cpp", ".h")):
            continue
        rel = os.path.relpath(path, ROOT)
        with open(path, encoding="utf-8") as f:
            src = f.read()
        for m in MARKED.finditer(src):
            if rel.endswith("catalogue.h"):
                continue  # the marker's own definition
            text = "".join(unescape(lit) for lit in LITERAL.findall(m.group(1)))
            # Marked by hand, so kept even without a letter ("%d%%"): already its shape.
            out.refs.setdefault(text, [])
            if rel not in out.refs[text]:
                out.refs[text].append(rel)
    for path in sorted(glob.glob(os.path.join(ROOT, "data", "**", "*.json"), recursive=True)):
        rel = os.path.relpath(path, ROOT)
        if rel == os.path.join("data", "settings.json"):
            continue
        with open(path, encoding="utf-8") as f:
            walk_data(json.load(f), rel, out)
    return out


def quote(text):
    body = text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n").replace("\t", "\\t")
    return '"%s"' % body


def pot_text(entries):
    lines = [
        "# The texts a player reads, made by tools/lang/extract.py: edit the game, not this file.",
        "# A number in a text stands as %d (whole) or %s (with a point or colon); keep each one",
        "# (reorder them as %1$d, %2$s), and keep a text about as long as the English: it must fit its box.",
        "#",
        'msgid ""',
        'msgstr ""',
        '"Project-Id-Version: parking\\n"',
        '"Language: \\n"',
        '"MIME-Version: 1.0\\n"',
        '"Content-Type: text/plain; charset=UTF-8\\n"',
        '"Content-Transfer-Encoding: 8bit\\n"',
        "",
    ]
    for text, places in entries.refs.items():
        if len(places) > MAX_REFS:
            lines.append("#. also in %d more files" % (len(places) - MAX_REFS))
        lines.append("#: " + " ".join(places[:MAX_REFS]))
        if PLACEHOLDER.search(text) or "%%" in text:
            lines.append("#, c-format")
        lines.append("msgid " + quote(text))
        lines.append('msgstr ""')
        lines.append("")
    return "\n".join(lines)


def main():
    check = "--check" in sys.argv[1:]
    text = pot_text(collect())
    old = None
    if os.path.exists(POT):
        with open(POT, encoding="utf-8") as f:
            old = f.read()
    if check:
        if old != text:
            ids = re.compile(r'^msgid (".*")$', re.M)
            before, after = set(ids.findall(old or "")), set(ids.findall(text))
            said = ["new " + m for m in sorted(after - before)] + ["gone " + m for m in sorted(before - after)]
            print(
                "po/parking.pot: out of date with the game's texts (%s); run python3 tools/lang/extract.py"
                % (", ".join(said[:5]) + (", ..." if len(said) > 5 else "") if said else "places moved")
            )
            return 1
        return 0
    if old != text:
        os.makedirs(os.path.dirname(POT), exist_ok=True)
        with open(POT, "w", encoding="utf-8") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
