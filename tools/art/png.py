"""A small PNG writer (8-bit RGB or RGBA), so the textures need only numpy."""
import struct
import zlib

import numpy as np


def _chunk(tag, data):
    return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)


def write(path, rgb):
    """rgb: float array (h, w, 3 or 4) in 0..1, colour already in sRGB."""
    img = np.clip(np.round(rgb * 255.0), 0, 255).astype(np.uint8)
    h, w, ch = img.shape
    # "Up" filter on every row: smooth textures compress far better.
    up = img.astype(np.int16)
    up[1:] -= img[:-1].astype(np.int16)
    rows = np.concatenate([np.full((h, 1), 2, np.uint8), (up % 256).astype(np.uint8).reshape(h, w * ch)], axis=1)
    rows[0, 0] = 0
    rows[0, 1:] = img[0].reshape(-1)
    raw = zlib.compress(rows.tobytes(), 9)
    head = struct.pack(">IIBBBBB", w, h, 8, 6 if ch == 4 else 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", head) + _chunk(b"IDAT", raw) + _chunk(b"IEND", b""))
