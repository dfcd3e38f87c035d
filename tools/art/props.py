"""Props, each at its natural size with its origin on the ground at its centre.
Materials are named for what they are, so a level can tint or swap them."""
import blib
from blib import Mesh, material


def cone(p):
    orange = material("Orange", p["color"], roughness=0.5)
    white = material("White", (0.95, 0.95, 0.95), roughness=0.3)
    base = material("Base", (0.05, 0.05, 0.05), roughness=0.8)
    h, r, rt = p["height"], p["radius"], p["top"]
    foot = Mesh().box((0, 0.015, 0), (p["base"], 0.03, p["base"])).make("Base", base, bevel=0.01, segments=1)

    def radius(y):
        return r + (rt - r) * (y - 0.03) / (h - 0.03)

    body = Mesh().lathe_y([(0.0, 0.03), (r, 0.03), (rt, h), (0.0, h)], 16).make("Cone", orange, smooth=50)
    bands = Mesh()
    for y0, y1 in p["bands"]:
        bands.lathe_y([(radius(y0) + 0.004, y0), (radius(y1) + 0.004, y1)], 16)
    band_ob = bands.make("Bands", white, smooth=50)
    return [foot, body, band_ob], dict(distance=0.2, floor=0.4)


BUILDERS = {
    "cone": cone,
}


def build(name, p):
    blib.reset()
    obs, ao = BUILDERS[name](p)
    meshes = [o for o in obs if o.type == "MESH"]
    blib.bake_ao(meshes, **ao)
    return obs, blib.triangles(meshes)
