"""Renders a small picture of each model to look at (not shipped).

blender --background --factory-startup --python tools/art/preview.py -- OUTDIR FILE.glb ...
"""
import math
import sys
from pathlib import Path

import bpy
import numpy

# Blender 3.4's glTF importer still says np.bool, gone from Debian's numpy.
if not hasattr(numpy, "bool"):
    numpy.bool = bool
from mathutils import Vector


def show_ao(mat):
    """The game multiplies COLOR_0 into the base colour; do the same here."""
    nt = mat.node_tree
    bsdf = nt.nodes.get("Principled BSDF")
    if bsdf is None:
        return
    base = bsdf.inputs["Base Color"]
    col = tuple(base.default_value)
    attr = nt.nodes.new("ShaderNodeVertexColor")
    mix = nt.nodes.new("ShaderNodeMixRGB")
    mix.blend_type = "MULTIPLY"
    mix.inputs[0].default_value = 1.0
    if base.is_linked:
        nt.links.new(mix.inputs[1], base.links[0].from_socket)
    else:
        mix.inputs[1].default_value = col
    nt.links.new(mix.inputs[2], attr.outputs["Color"])
    nt.links.new(base, mix.outputs[0])


def add_wheels(glb):
    """Put a tyre and a rim on each wheel node, as the game does."""
    import json

    rows = json.loads((glb.parent / "cars.json").read_text())["cars"]
    name = glb.stem.split("_lod")[0] + ".glb"  # a lower-detail file wears its car's wheels
    i, car = next((i, r) for i, r in enumerate(rows) if r["model"].endswith(name))
    wheels = glb.parent.parent / "wheels"
    nodes = [o for o in bpy.context.scene.objects if o.name.startswith("Wheel_")]
    for node in nodes:
        for part in ("tyre.glb", f"rim_{i + 1}.glb"):
            before = set(bpy.context.scene.objects)
            bpy.ops.import_scene.gltf(filepath=str(wheels / part))
            for ob in set(bpy.context.scene.objects) - before:
                if ob.parent is None:
                    ob.location = node.location
                    ob.scale = (car["wheelWidth"], car["wheelRadius"], car["wheelRadius"])
                    if node.location.x < 0:  # the show face outwards on the right
                        ob.rotation_euler = (0, 0, math.pi)


def render(glb, out, view):
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.ops.import_scene.gltf(filepath=str(glb))
    if glb.parent.name == "cars" and "Tyres" not in bpy.data.objects:  # the far file has its own
        add_wheels(glb)
    for m in bpy.data.materials:
        if m.use_nodes:
            show_ao(m)
    lo = Vector((1e9,) * 3)
    hi = Vector((-1e9,) * 3)
    for ob in bpy.context.scene.objects:
        if ob.type == "MESH":
            for c in ob.bound_box:
                w = ob.matrix_world @ Vector(c)
                lo = Vector(map(min, lo, w))
                hi = Vector(map(max, hi, w))
    center = (lo + hi) / 2
    size = max((hi - lo).length, 0.5)
    bpy.ops.mesh.primitive_plane_add(size=size * 8, location=(center.x, center.y, min(lo.z, 0)))
    floor = bpy.context.object
    fm = bpy.data.materials.new("floor")
    fm.diffuse_color = (0.45, 0.47, 0.5, 1)
    fm.use_nodes = True
    fm.node_tree.nodes["Principled BSDF"].inputs["Base Color"].default_value = (0.45, 0.47, 0.5, 1)
    floor.data.materials.append(fm)
    scene = bpy.context.scene
    az, el = view
    d = size * 1.5
    cam_pos = center + Vector((math.cos(az) * math.cos(el), math.sin(az) * math.cos(el), math.sin(el))) * d
    if glb.stem.startswith("backdrop"):  # seen from inside, as a level does
        cam_pos, center = Vector((0, 0, 2)), Vector((0, 100, 8))
    bpy.ops.object.camera_add(location=cam_pos)
    cam = bpy.context.object
    cam.rotation_euler = (center - cam_pos).to_track_quat("-Z", "Y").to_euler()
    cam.data.lens = 45
    cam.data.clip_end = 1000
    scene.camera = cam
    bpy.ops.object.light_add(type="SUN", rotation=(math.radians(40), math.radians(20), math.radians(30)))
    bpy.context.object.data.energy = 3.0
    bpy.context.object.data.angle = math.radians(8)
    scene.world = bpy.data.worlds.new("w")
    scene.world.use_nodes = True
    scene.world.node_tree.nodes["Background"].inputs[0].default_value = (0.55, 0.65, 0.8, 1)
    scene.world.node_tree.nodes["Background"].inputs[1].default_value = 0.8
    scene.render.engine = "CYCLES"
    scene.cycles.samples = 24
    scene.cycles.use_denoising = False
    scene.render.resolution_x, scene.render.resolution_y = 480, 320
    scene.render.filepath = str(out)
    bpy.ops.render.render(write_still=True)


def sheet(pngs, out, cols=4):
    """All previews on one picture, to look at them together."""
    imgs = [bpy.data.images.load(str(p)) for p in pngs]
    w, h = imgs[0].size
    rows = (len(imgs) + cols - 1) // cols
    canvas = numpy.zeros((rows * h, cols * w, 4), dtype=numpy.float32)
    for i, im in enumerate(imgs):
        px = numpy.array(im.pixels[:], dtype=numpy.float32).reshape(h, w, 4)
        r, c = rows - 1 - i // cols, i % cols
        canvas[r * h : (r + 1) * h, c * w : (c + 1) * w] = px
    res = bpy.data.images.new("sheet", cols * w, rows * h, alpha=True)
    res.pixels = canvas.ravel()
    res.filepath_raw = str(out)
    res.file_format = "PNG"
    res.save()


args = sys.argv[sys.argv.index("--") + 1 :]
outdir = Path(args[0])
outdir.mkdir(parents=True, exist_ok=True)
for f in args[1:]:
    p = Path(f)
    # Blender's frame: glTF +z forward is Blender -y; look from the rear-left and the front-right.
    views = (
        ("rear", (math.radians(-60) + math.pi, math.radians(22))),
        ("front", (math.radians(-60), math.radians(22))),
    )
    if p.parent.name == "props":
        views = views[1:]
    if p.parent.name == "wheels":  # show face on +x
        views = (("face", (math.radians(25), math.radians(15))),)
    for tag, view in views:
        render(p, outdir / f"{p.stem}_{tag}.png", view)

sheet(sorted(q for q in outdir.glob("*_*.png") if not q.name.startswith("sheet")), outdir / "sheet.png", cols=6)
