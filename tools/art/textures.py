"""Tileable ground and wall textures from numpy noise.

python3 tools/art/textures.py [FILTER ...]   (Debian's python3 with python3-numpy)
"""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
sys.dont_write_bytecode = True

import numpy as np  # noqa: E402

import outputs  # noqa: E402
import png  # noqa: E402


def value_noise(rng, size, cells):
    """Smooth noise that wraps at the edges: a random lattice, interpolated with wrap-around."""
    lat = rng.random((cells, cells))
    t = np.arange(size) * cells / size
    i0 = np.floor(t).astype(int)
    f = t - i0
    f = f * f * (3 - 2 * f)
    i1 = (i0 + 1) % cells
    rows0, rows1 = lat[i0], lat[i1]
    a = rows0[:, i0] * (1 - f) + rows0[:, i1] * f
    b = rows1[:, i0] * (1 - f) + rows1[:, i1] * f
    return a * (1 - f[:, None]) + b * f[:, None]


def fbm(rng, size, base, octaves, falloff=0.5):
    total, amp, norm = np.zeros((size, size)), 1.0, 0.0
    for o in range(octaves):
        cells = base * 2**o
        if cells > size:
            break
        total += amp * value_noise(rng, size, cells)
        norm += amp
        amp *= falloff
    return total / norm


def tint(shade, color):
    return shade[..., None] * np.asarray(color)[None, None, :]


def asphalt(p, rng):
    s = p["size"]
    grain = rng.random((s, s))
    mottle = fbm(rng, s, 4, 4)
    shade = 0.85 + 0.25 * (mottle - 0.5) + 0.22 * (grain - 0.5)
    stones = rng.random((s, s)) > 1 - p["stones"]
    shade = np.where(stones, shade + 0.35, shade)
    if p.get("patches"):
        # Tar repairs and sealed cracks: a lot that has been driven on, not a plain sheet.
        n = fbm(rng, s, 4, 3)
        shade *= 1 - p["patches"] * np.clip((n - 0.6) / 0.04, 0, 1)
        c = fbm(rng, s, 4, 4)
        shade *= 1 - 0.28 * np.clip(1 - np.abs(c - 0.5) / p["cracks"], 0, 1)
    return tint(shade, p["color"])


def track(p, rng):
    """Worn track asphalt: lighter and polished where cars run, with rubber laid down in
    pairs of curved tyre marks (a car's track apart) and the odd straight skid."""
    s = p["size"]
    out = asphalt(p, rng)
    yy, xx = np.mgrid[0:s, 0:s].astype(float) / s
    rubber = np.zeros((s, s))
    gauge = p["gauge"]  # wheel track as a share of the tile
    for _ in range(p["marks"]):
        cx, cy = rng.random(2)
        r = 0.25 + 0.5 * rng.random()
        a0 = rng.random() * 2 * np.pi
        span = 0.5 + 0.9 * rng.random()
        w = 0.02 + 0.01 * rng.random()  # half a tyre's width
        strength = 0.45 + 0.4 * rng.random()
        # A circle on the wrapped tile: nearest of the nine copies of its centre.
        for oy in (-1, 0, 1):
            for ox in (-1, 0, 1):
                dx, dy = xx - (cx + ox), yy - (cy + oy)
                dist = np.hypot(dx, dy)
                ang = (np.arctan2(dy, dx) - a0) % (2 * np.pi)
                along = np.clip(1 - np.abs(ang - span / 2) / (span / 2), 0, 1)
                fade = np.sqrt(along) * (ang < span)
                for rr in (r, r + gauge):
                    rubber = np.maximum(rubber, strength * fade * np.clip(1 - (np.abs(dist - rr) / w) ** 2, 0, 1))
    streak = 0.75 + 0.25 * fbm(rng, s, 16, 3)
    out *= (1 - 0.55 * rubber * streak)[..., None]
    return out


def concrete(p, rng):
    s = p["size"]
    shade = 0.92 + 0.16 * (fbm(rng, s, 4, 5) - 0.5) + 0.08 * (rng.random((s, s)) - 0.5)
    j = p["joint"]
    edge = np.zeros(s, bool)
    edge[:j] = True
    shade[edge, :] *= 0.72
    shade[:, edge] *= 0.72
    return tint(shade, p["color"])


def grass(p, rng):
    s = p["size"]
    blades = rng.random((s, s))
    # blades run roughly one way: smear the fine noise along a column
    blades = (blades + np.roll(blades, 1, 0) + np.roll(blades, 2, 0)) / 3
    patches = fbm(rng, s, 4, 3)
    shade = 0.80 + 0.35 * (blades - 0.5) + 0.25 * (patches - 0.5)
    out = tint(shade, p["color"])
    dry = (patches - 0.5)[..., None] * np.array([0.10, 0.04, -0.02])
    return out + dry


def snow(p, rng):
    s = p["size"]
    shade = 0.93 + 0.08 * (fbm(rng, s, 4, 4) - 0.5) + 0.03 * (rng.random((s, s)) - 0.5)
    out = tint(shade, p["color"])
    sparkle = rng.random((s, s)) > 1 - p["sparkle"]
    out[sparkle] = 1.0
    return out


def brick(p, rng):
    s = p["size"]
    courses, per_row = p["courses"], p["bricks"]
    y = np.arange(s)[:, None] * courses / s
    row = np.floor(y).astype(int)
    x = np.arange(s)[None, :] * per_row / s + 0.5 * (row % 2)
    col = np.floor(x).astype(int) % per_row
    fy, fx = y - row, x - np.floor(x)
    m = p["mortar"]
    mortar = (fy < m * courses) | (fx < m * per_row)
    rng_b = rng.random((courses, per_row))
    base = 0.78 + 0.28 * rng_b[row % courses, col]
    shade = base * (0.92 + 0.16 * (fbm(rng, s, 8, 4) - 0.5)) + 0.06 * (rng.random((s, s)) - 0.5)
    out = tint(shade, p["color"])
    out[mortar] = np.asarray(p["mortar_color"]) * (0.95 + 0.1 * rng.random((mortar.sum(), 1)))
    return out


def gravel(p, rng):
    s = p["size"]
    n = p["stones"]
    pts = rng.random((n, 2)) * s
    yy, xx = np.mgrid[0:s, 0:s].astype(float)
    best = np.full((s, s), 1e9)
    second = np.full((s, s), 1e9)
    owner = np.zeros((s, s), int)
    for i, (py, px) in enumerate(pts):
        dy = np.abs(yy - py)
        dx = np.abs(xx - px)
        d = np.minimum(dy, s - dy) ** 2 + np.minimum(dx, s - dx) ** 2
        closer = d < best
        second = np.where(closer, best, np.minimum(second, d))
        owner = np.where(closer, i, owner)
        best = np.where(closer, d, best)
    edge = np.sqrt(second) - np.sqrt(best)  # distance to the stone's border
    shade_stone = 0.75 + 0.45 * rng.random(n)[owner]
    dome = np.sqrt(np.clip(edge / 5.0, 0, 1))  # rounded pebbles, dark gaps between
    shade = shade_stone * (0.35 + 0.65 * dome) + 0.08 * (rng.random((s, s)) - 0.5)
    warm = rng.random(n)[owner][..., None] * np.array([0.06, 0.03, 0.0])
    return tint(shade, p["color"]) + warm


def painted_metal(p, rng):
    s = p["size"]
    brush = fbm(rng, s, 4, 3)
    streak = rng.random((1, s)) * np.ones((s, 1))
    streak = (streak + np.roll(streak, 1, 1)) / 2
    shade = 0.95 + 0.05 * (brush - 0.5) + 0.04 * (streak - 0.5)
    chips = fbm(rng, s, 16, 3) > 1 - p["wear"]
    out = tint(shade, p["color"])
    out[chips] = out[chips] * 0.55 + 0.25
    return out


def _coverage(inside, s, aa=4):
    """Anti-aliased coverage of a shape given as inside(x, y) on 0..1 squares."""
    o = (np.arange(aa) + 0.5) / aa
    yy, xx = np.mgrid[0:s, 0:s].astype(float)
    cov = np.zeros((s, s))
    for dy in o:
        for dx in o:
            cov += inside((xx + dx) / s, (yy + dy) / s)
    return cov / (aa * aa)


def hazard(p, rng):
    """Diagonal warning stripes, tileable, for road works and drop edges."""
    s = p["size"]
    n = p["stripes"]
    a = _coverage(lambda x, y: (np.floor((x + y) * n) % 2 == 0).astype(float), s)
    c0, c1 = np.asarray(p["color"]), np.asarray(p["color2"])
    shade = 0.92 + 0.08 * fbm(rng, s, 8, 3)
    return (c0 * a[..., None] + c1 * (1 - a[..., None])) * shade[..., None]


def checker(p, rng):
    """A chequered band for start and finish lines, tileable."""
    s = p["size"]
    n = p["squares"]
    a = _coverage(lambda x, y: ((np.floor(x * n) + np.floor(y * n)) % 2 == 0).astype(float), s)
    shade = 0.94 + 0.06 * fbm(rng, s, 8, 3)
    return (0.92 * a[..., None] + 0.06 * (1 - a[..., None])) * shade[..., None] * np.ones(3)


MAKERS = {
    "hazard": hazard,
    "checker": checker,
    "asphalt": asphalt,
    "track": track,
    "concrete": concrete,
    "grass": grass,
    "snow": snow,
    "brick": brick,
    "gravel": gravel,
    "painted_metal": painted_metal,
}


def main(filters):
    manifest = outputs.load_manifest()
    for path, kind, p, sources in outputs.outputs():
        if kind != "texture" or (filters and not any(f in path for f in filters)):
            continue
        rng = np.random.default_rng(p["seed"])
        rgb = MAKERS[p["maker"]](p, rng)
        full = outputs.ROOT / path
        full.parent.mkdir(parents=True, exist_ok=True)
        png.write(full, np.clip(rgb, 0, 1))
        outputs.record(manifest, path, kind, p, sources, pixels=p["size"])
        outputs.save_manifest(manifest)
        print(f"made {path}: {p['size']}x{p['size']}, {full.stat().st_size} bytes")


if __name__ == "__main__":
    main(sys.argv[1:])
