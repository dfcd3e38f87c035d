"""The art check catches each way the committed art can drift from its scripts.

python3 tools/art/test_check.py   (no Blender; runs the check on a copy of the tree)
"""
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent


def run_check(root):
    r = subprocess.run(
        [sys.executable, str(root / "tools/art/check.py"), "--check"],
        capture_output=True,
        text=True,
        env={"PYTHONDONTWRITEBYTECODE": "1", "PATH": "/usr/bin:/bin"},
    )
    return r.returncode, r.stderr


class ArtCheck(unittest.TestCase):
    def setUp(self):
        self.tmp = Path(tempfile.mkdtemp())
        shutil.copytree(HERE, self.tmp / "tools/art", ignore=shutil.ignore_patterns("__pycache__"))
        for d in ("data/models", "data/textures"):
            shutil.copytree(ROOT / d, self.tmp / d)
        (self.tmp / "docs").mkdir()
        shutil.copy(ROOT / "docs/art.md", self.tmp / "docs/art.md")

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def test_committed_art_is_current(self):
        code, err = run_check(self.tmp)
        self.assertEqual((code, err), (0, ""))

    def test_each_drift_is_named(self):
        def edit_param(t):
            p = t / "tools/art/params.py"
            p.write_text(p.read_text().replace("wheelbase=2.50", "wheelbase=2.55", 1))

        def edit_script(t):
            p = t / "tools/art/wheels.py"
            p.write_text(p.read_text().replace("RIM_R = 0.72", "RIM_R = 0.73", 1))

        def edit_file(t):
            p = t / "data/models/props/cone.glb"
            b = bytearray(p.read_bytes())
            b[-1] ^= 1
            p.write_bytes(bytes(b))

        def stray_file(t):
            (t / "data/textures/downloaded.png").write_bytes(b"\x89PNG")

        def lost_file(t):
            (t / "data/models/wheels/rim_3.glb").unlink()

        def fat_far_car(t):
            import json

            p = t / "tools/art/manifest.json"
            m = json.loads(p.read_text())
            m["data/models/cars/van_lod2.glb"]["triangles"] = 900
            p.write_text(json.dumps(m))

        def heavy_prop(t):
            import json

            p = t / "tools/art/manifest.json"
            m = json.loads(p.read_text())
            m["data/models/props/cone.glb"]["triangles"] = 900
            m["data/models/props/showroom.glb"]["triangles"] = 2000
            p.write_text(json.dumps(m))

        # (edit, lines it must print, files it must not blame)
        cases = [
            (edit_param, ["cars/hatchback.glb: out of date", "cars/cars.json: out of date"], ["sedan.glb"]),
            (edit_script, ["wheels/rim_1.glb: out of date", "wheels/tyre.glb: out of date"], ["cars/"]),
            (edit_file, ["props/cone.glb: changed by hand"], ["barrier"]),
            (stray_file, ["data/textures/downloaded.png: not made by tools/art"], []),
            (lost_file, ["wheels/rim_3.glb: missing"], ["rim_2"]),
            (fat_far_car, ["cars/van_lod2.glb: 900 triangles, over a tenth"], ["sedan"]),
            (heavy_prop, ["props/cone.glb: 900 triangles and no lower-detail file"], ["showroom", "house"]),
        ]
        for edit, expected, spared in cases:
            with self.subTest(edit.__name__):
                self.tearDown()
                self.setUp()
                edit(self.tmp)
                code, err = run_check(self.tmp)
                self.assertEqual(code, 1)
                for line in expected:
                    self.assertIn(line, err)
                for name in spared:
                    self.assertNotIn(name, err)


class ArtImports(unittest.TestCase):
    def test_no_builder_imports_one_that_imports_it(self):
        # Imports anywhere in a file, a function's too: a cycle hides there first.
        import ast

        mods = {f.stem: f for f in HERE.glob("*.py")}
        uses = {}
        for name, f in mods.items():
            found = set()
            for node in ast.walk(ast.parse(f.read_text())):
                if isinstance(node, ast.Import):
                    found |= {a.name for a in node.names}
                elif isinstance(node, ast.ImportFrom) and node.module:
                    found.add(node.module)
            uses[name] = found & set(mods)

        def reaches(a, b, seen=()):
            return any(n == b or (n not in seen and reaches(n, b, seen + (n,))) for n in uses[a])

        for name in mods:
            self.assertFalse(reaches(name, name), f"{name}.py imports itself through others")


if __name__ == "__main__":
    unittest.main()
