#!/usr/bin/env python3
"""Draws the picture of every level for its tile in the level grid: the game's own
renderer looks straight down on the level (the scripted window, under Xvfb when
there is no display, the fog pushed back), and the middle of the view, clear of the HUD, is scaled to
160 x 90 with the spot ringed. Writes data/pictures/levels/<mode>_NN.png.

    python3 tools/levels/make_pictures.py BUILD_DIR [mode[:n[-m]] ...]   e.g. easy:1-3 fun

Run it after a level changes; the pictures are committed.
"""
import concurrent.futures
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import make_levels  # noqa: E402
import rules  # noqa: E402
from tables import MODES  # noqa: E402

ROOT = make_levels.ROOT
OUT = os.path.join(ROOT, "data", "pictures", "levels")
SIZE = (1280, 720)
FOV = 90.0  # degrees, vertical, while the picture is taken
CROP = (510, 287, 260, 146)  # x, y, w, h: the middle of the window, clear of the HUD
# Pixels per metre on the ground at height h are ZOOM * (SIZE[1] / 2) / (h * tan(FOV / 2)):
# measured on the ground from a picture of a known level.
ZOOM = 1.29
PICTURE = (160, 90)
RING = (255, 210, 40)

SCENES = {
    "easy": (2, "LevelNo"),
    "fun": (3, "LevelNo"),
    "crismis": (4, "LevelNo"),
    "arcade": (5, "LevelNo"),
    "rival": (6, "LevelNo"),
    "drift": (7, "drift_levelno"),
}


def read_png(path):
    data = open(path, "rb").read()
    pos, idat, w = 8, b"", 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos : pos + 8])
        body = data[pos + 8 : pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour not in (2, 6):
                raise SystemExit("%s: not an 8-bit RGB(A) picture" % path)
            bpp = 4 if colour == 6 else 3
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1 : (y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * bpp : x * bpp + 3]) for x in range(w)])
        prev = line
    return rows


def write_png(path, rows):
    h, w = len(rows), len(rows[0])
    raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(
            b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b"")
        )


def shrink(rows, box, size):
    """The box of the picture, averaged down to size."""
    x0, y0, bw, bh = box
    out = []
    for j in range(size[1]):
        ya, yb = y0 + j * bh // size[1], y0 + (j + 1) * bh // size[1]
        line = []
        for i in range(size[0]):
            xa, xb = x0 + i * bw // size[0], x0 + (i + 1) * bw // size[0]
            px = [rows[y][x] for y in range(ya, max(yb, ya + 1)) for x in range(xa, max(xb, xa + 1))]
            line.append(tuple(sum(p[k] for p in px) // len(px) for k in range(3)))
        out.append(line)
    return out


def ring(rows, cx, cy, r):
    for a in range(0, 360, 6):
        for rr in (r, r + 0.7):
            x, y = int(round(cx + rr * math.cos(math.radians(a)))), int(round(cy + rr * math.sin(math.radians(a))))
            if 0 <= y < len(rows) and 0 <= x < len(rows[0]):
                rows[y][x] = RING


def view(doc):
    """Where the camera looks (level frame), how high it stands, and the spot's place."""
    x0, z0, x1, z1 = rules.extent(ROOT, [c for c in doc["children"] if c.get("name") != "Scenery"])
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    t = math.tan(math.radians(FOV / 2)) / ZOOM
    height = max((x1 - x0 + 6) * (SIZE[1] / 2) / (CROP[2] * t), (z1 - z0 + 6) * (SIZE[1] / 2) / (CROP[3] * t), 20)
    spot = next(((x, z) for o, x, z, _ in rules._walk(doc["children"]) if o.get("tag") == "Finish"), (cx, cz))
    return cx, cz, height, spot


def shoot(mode, n, build):
    doc = make_levels.build(MODES[mode], n, MODES[mode]["levels"][n - 1])
    cx, cz, height, (sx, sz) = view(doc)
    scene, number = SCENES[mode]
    with tempfile.TemporaryDirectory() as d:
        shot = os.path.join(d, "shot.png")
        lines = ["pref CarSelect 1", "pref RivalSelection 3"]
        if mode == "drift":
            lines += ["pref Modesel 6", "set DrivingScene.route 1"]
        lines += [
            "set MainMenu.%s %d" % (number, n),
            "scene %d" % scene,
            "wait 6",
            "set Sky.fogStart 500",
            "set Sky.fogEnd 900",
            "set Camera.fov %g" % FOV,
            "set ChaseCamera.target Overview%02d" % n,
            "set ChaseCamera.distance 0.05",
            "set ChaseCamera.height %.1f" % height,
            "set ChaseCamera.orbitY 0",
            "set ChaseCamera.pitch 0",
            "step 3",
            "screenshot " + shot,
        ]
        with open(os.path.join(d, "run.cfg"), "w") as f:
            f.write("\n".join(lines) + "\n")
        cmd = [
            os.path.join(build, "src", "parking"),
            "--size",
            "%dx%d" % SIZE,
            "--data-dir",
            d,
            "--exec",
            os.path.join(d, "run.cfg"),
        ]
        if not os.environ.get("DISPLAY"):
            cmd = ["xvfb-run", "-a", "-s", "-screen 0 %dx%dx24" % SIZE] + cmd
        p = subprocess.run(cmd, capture_output=True, text=True, timeout=300)
        if not os.path.exists(shot):
            return "%s %02d: no picture: %s" % (mode, n, (p.stdout + p.stderr).strip().splitlines()[-1:])
        rows = shrink(read_png(shot), CROP, PICTURE)
    # The spot, from above: +x to the right, +z up the picture.
    per_m = ZOOM * (SIZE[1] / 2) / (height * math.tan(math.radians(FOV / 2))) * PICTURE[0] / CROP[2]
    ring(rows, PICTURE[0] / 2 + (sx - cx) * per_m, PICTURE[1] / 2 - (sz - cz) * per_m, max(4, 3.2 * per_m))
    os.makedirs(OUT, exist_ok=True)
    write_png(os.path.join(OUT, "%s_%02d.png" % (mode, n)), rows)
    return None


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip().splitlines()[-3].strip())
        return 2
    if not os.environ.get("DISPLAY") and not shutil.which("xvfb-run"):
        print("no display and no xvfb-run")
        return 1
    build, wanted = sys.argv[1], sys.argv[2:] or list(MODES)
    jobs = []
    for w in wanted:
        mode, _, rng = w.partition(":")
        lo, hi = 1, len(MODES[mode]["levels"])
        if rng:
            a, _, b = rng.partition("-")
            lo, hi = int(a), int(b or a)
        jobs += [(mode, n) for n in range(lo, hi + 1)]
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        problems = [p for p in pool.map(lambda j: shoot(j[0], j[1], build), jobs) if p]
    for p in problems:
        print(p)
    print("%d pictures" % (len(jobs) - len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
