"""Blender helpers shared by the model builders.

Builders think in game coordinates (x left, y up, z forward, metres); the
helpers turn them into Blender's z-up frame, which the glTF exporter turns
back into y-up on export.
"""
import math

import bmesh
import bpy
from mathutils import Vector


def to_b(p):
    x, y, z = p
    return Vector((x, -z, y))


def reset():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    for block in (bpy.data.meshes, bpy.data.materials, bpy.data.objects, bpy.data.images):
        for item in list(block):
            block.remove(item)


def srgb_to_linear(c):
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def material(name, color, metallic=0.0, roughness=0.6, emission=None):
    """One material per name in a file, so the game can find parts by material.
    Colours here are written as one picks them (sRGB); glTF stores them linear."""
    color = tuple(srgb_to_linear(c) for c in color)
    if emission:
        emission = tuple(srgb_to_linear(c) for c in emission)
    mat = bpy.data.materials.get(name)
    if mat is None:
        mat = bpy.data.materials.new(name)
    mat.use_nodes = True
    bsdf = mat.node_tree.nodes["Principled BSDF"]
    bsdf.inputs["Base Color"].default_value = (*color, 1.0)
    bsdf.inputs["Metallic"].default_value = metallic
    bsdf.inputs["Roughness"].default_value = roughness
    if emission:
        bsdf.inputs["Emission"].default_value = (*emission, 1.0)
        bsdf.inputs["Emission Strength"].default_value = 1.0
    mat.diffuse_color = (*color, 1.0)
    return mat


class Mesh:
    """Accumulates faces in game coordinates, then becomes one Blender object."""

    def __init__(self):
        self.verts = []
        self.faces = []
        self.fixed = set()  # faces whose winding is given, not worked out

    def add(self, verts, faces, fixed=False):
        base = len(self.verts)
        if fixed:
            self.fixed.update(range(len(self.faces), len(self.faces) + len(faces)))
        self.verts.extend(verts)
        self.faces.extend([tuple(i + base for i in f) for f in faces])
        return self

    def quad(self, center, u, v):
        """A single face facing u x v, `u` and `v` its half extents: a cheap panel on a wall.
        Closed shapes get their normals worked out; a lone face cannot, so it keeps this winding."""
        c, u, v = Vector(center), Vector(u), Vector(v)
        return self.add(
            [tuple(c - u - v), tuple(c + u - v), tuple(c + u + v), tuple(c - u + v)], [(0, 1, 2, 3)], fixed=True
        )

    def hull8(self, pts):
        """Eight corners: bottom ring (4, counter-clockwise seen from above) then top ring."""
        faces = [(0, 3, 2, 1), (4, 5, 6, 7), (0, 1, 5, 4), (1, 2, 6, 5), (2, 3, 7, 6), (3, 0, 4, 7)]
        return self.add(pts, faces)

    def box(self, center, size):
        cx, cy, cz = center
        sx, sy, sz = (s / 2 for s in size)
        ring = [(-sx, -sz), (sx, -sz), (sx, sz), (-sx, sz)]
        pts = [(cx + a, cy - sy, cz + b) for a, b in ring] + [(cx + a, cy + sy, cz + b) for a, b in ring]
        return self.hull8(pts)

    def beam(self, p0, p1, width, depth, up=(0.0, 1.0, 0.0)):
        """A box from p0 to p1 with the given cross-section, `depth` measured along `up`."""
        a, b = Vector(p0), Vector(p1)
        axis = (b - a).normalized()
        u = Vector(up)
        side = axis.cross(u)
        if side.length < 1e-6:
            side = axis.cross(Vector((1.0, 0.0, 0.0)))
        side.normalize()
        up2 = side.cross(axis).normalized()
        hw, hd = side * (width / 2), up2 * (depth / 2)
        ring = [-hw - hd, hw - hd, hw + hd, -hw + hd]
        pts = [tuple(a + r) for r in ring] + [tuple(b + r) for r in ring]
        faces = [(0, 1, 2, 3), (7, 6, 5, 4), (0, 4, 5, 1), (1, 5, 6, 2), (2, 6, 7, 3), (3, 7, 4, 0)]
        return self.add(pts, faces)

    def prism_x(self, profile, x0, x1):
        """Extrude a (z, y) outline, counter-clockwise seen from +x, between x0 and x1."""
        n = len(profile)
        pts = [(x0, y, z) for z, y in profile] + [(x1, y, z) for z, y in profile]
        faces = [tuple(reversed(range(n))), tuple(range(n, 2 * n))]
        faces += [(i, (i + 1) % n, n + (i + 1) % n, n + i) for i in range(n)]
        return self.add(pts, faces)

    def lathe_x(self, profile, segments, closed=False, phase=0.0):
        """Revolve an (x, r) outline around the x axis."""
        n = len(profile)
        pts = []
        for s in range(segments):
            a = 2 * math.pi * s / segments + phase
            ca, sa = math.cos(a), math.sin(a)
            pts += [(x, r * ca, r * sa) for x, r in profile]
        faces = []
        last = n if closed else n - 1
        for s in range(segments):
            t = (s + 1) % segments
            for i in range(last):
                j = (i + 1) % n
                faces.append((s * n + i, s * n + j, t * n + j, t * n + i))
        return self.add(pts, faces)

    def lathe_y(self, profile, segments, phase=0.0):
        """Revolve an (r, y) outline around the vertical axis; r = 0 points close the shape."""
        n = len(profile)
        pts, faces = [], []
        for s in range(segments):
            a = 2 * math.pi * s / segments + phase
            pts += [(r * math.sin(a), y, r * math.cos(a)) for r, y in profile]
        for s in range(segments):
            t = (s + 1) % segments
            for i in range(n - 1):
                faces.append((s * n + i, t * n + i, t * n + i + 1, s * n + i + 1))
        return self.add(pts, faces)

    def make(self, name, mat, bevel=0.0, segments=2, angle=40.0, smooth=30.0):
        me = bpy.data.meshes.new(name)
        me.from_pydata([tuple(to_b(v)) for v in self.verts], [], self.faces)
        me.validate()
        bm = bmesh.new()
        bm.from_mesh(me)
        bm.faces.ensure_lookup_table()
        for f in bm.faces:
            f.tag = f.index in self.fixed
        bmesh.ops.remove_doubles(bm, verts=bm.verts, dist=1e-5)
        bmesh.ops.recalc_face_normals(bm, faces=[f for f in bm.faces if not f.tag])
        box_uv(bm)
        bm.to_mesh(me)
        bm.free()
        ob = bpy.data.objects.new(name, me)
        bpy.context.scene.collection.objects.link(ob)
        me.materials.append(mat)
        if bevel > 0:
            mod = ob.modifiers.new("bevel", "BEVEL")
            mod.width = bevel
            mod.segments = segments
            mod.limit_method = "ANGLE"
            mod.angle_limit = math.radians(angle)
            mod.harden_normals = False
            apply_modifiers(ob)
        shade(ob, smooth)
        return ob


def box_uv(bm):
    """UVs in metres, projected along each face's main axis, so a tiling
    texture can go on any surface at its real scale."""
    uv = bm.loops.layers.uv.verify()
    for f in bm.faces:
        n = f.normal
        ax = max(range(3), key=lambda i: abs(n[i]))
        for loop in f.loops:
            co = loop.vert.co
            if ax == 2:  # Blender z is game up: top faces map x, z(game)
                loop[uv].uv = (co.x, co.y)
            elif ax == 0:
                loop[uv].uv = (co.y, co.z)
            else:
                loop[uv].uv = (co.x, co.z)


def ico(center, radius, subdiv=1, jitter=0.0, rng=None, squash=(1.0, 1.0, 1.0)):
    """A low-poly blob (icosphere), optionally jittered for foliage and snow."""
    bm = bmesh.new()
    bmesh.ops.create_icosphere(bm, subdivisions=subdiv, radius=1.0)
    verts, index = [], {}
    for i, v in enumerate(bm.verts):
        index[v] = i
        k = 1.0 + (rng.uniform(-jitter, jitter) if rng else 0.0)
        verts.append(tuple(center[a] + v.co[a] * radius * k * squash[a] for a in range(3)))
    faces = [tuple(index[v] for v in f.verts) for f in bm.faces]
    bm.free()
    return verts, faces


def apply_modifiers(ob):
    bpy.context.view_layer.objects.active = ob
    for mod in list(ob.modifiers):
        bpy.ops.object.modifier_apply(modifier=mod.name)


def shade(ob, angle):
    me = ob.data
    for p in me.polygons:
        p.use_smooth = angle > 0
    me.use_auto_smooth = angle > 0
    me.auto_smooth_angle = math.radians(angle)


def join(name, obs):
    obs = [o for o in obs if o is not None]
    if len(obs) == 1:
        obs[0].name = name
        obs[0].data.name = name
        return obs[0]
    bpy.ops.object.select_all(action="DESELECT")
    for o in obs:
        o.select_set(True)
    bpy.context.view_layer.objects.active = obs[0]
    bpy.ops.object.join()
    ob = bpy.context.view_layer.objects.active
    ob.name = name
    ob.data.name = name
    return ob


def empty(name, pos):
    ob = bpy.data.objects.new(name, None)
    ob.location = to_b(pos)
    bpy.context.scene.collection.objects.link(ob)
    return ob


def triangles(obs):
    total = 0
    for ob in obs:
        if ob.type == "MESH":
            ob.data.calc_loop_triangles()
            total += len(ob.data.loop_triangles)
    return total


def bake_ao(targets, occluders=(), distance=0.5, floor=0.35, samples=12, ground=True, flat=()):
    """Bake ambient occlusion into each target's vertex colours (COLOR_0 in glTF).

    Vertex colours rather than a texture: no second UV set, no image per model,
    and the glTF meaning (multiplied into the base colour) is what we want.
    `floor` keeps the darkest corner from going black under the game's own light.
    `flat` names meshes too coarse to bake (a few big faces): they get plain white.
    """
    scene = bpy.context.scene
    scene.render.engine = "CYCLES"
    scene.cycles.device = "CPU"
    scene.cycles.samples = samples
    scene.cycles.use_denoising = False
    if scene.world is None:
        scene.world = bpy.data.worlds.new("World")
    scene.world.use_nodes = False
    scene.world.color = (1.0, 1.0, 1.0)
    scene.world.light_settings.distance = distance
    temp = []
    if ground:
        g = Mesh().box((0, -0.05, 0), (60, 0.1, 60)).make("_ground", material("_ground", (0.5, 0.5, 0.5)))
        temp.append(g)
    temp.extend(occluders)
    for ob in targets:
        attrs = ob.data.color_attributes
        while len(attrs):
            attrs.remove(attrs[0])
        attr = attrs.new("AO", "FLOAT_COLOR", "POINT")
        attrs.active_color = attr
        attrs.render_color_index = 0
        if not ob.data.materials:
            ob.data.materials.append(material("_plain", (0.8, 0.8, 0.8)))
    bpy.ops.object.select_all(action="DESELECT")
    for ob in targets:
        ob.select_set(True)
    bpy.context.view_layer.objects.active = targets[0]
    bpy.ops.object.bake(type="AO", target="VERTEX_COLORS")
    for ob in targets:
        data = ob.data.color_attributes["AO"].data
        for c in data:
            v = 1.0 if ob.name in flat else floor + (1.0 - floor) * c.color[0]
            c.color = (v, v, v, 1.0)
    for ob in temp:
        me = ob.data
        bpy.data.objects.remove(ob)
        if me.users == 0:
            bpy.data.meshes.remove(me)


def export(path, obs):
    bpy.ops.object.select_all(action="DESELECT")
    for ob in obs:
        ob.select_set(True)
    bpy.ops.export_scene.gltf(
        filepath=str(path),
        export_format="GLB",
        export_apply=True,
        use_selection=True,
        export_colors=True,
        export_normals=True,
        export_texcoords=True,
        export_materials="EXPORT",
        export_extras=False,
        export_cameras=False,
        export_lights=False,
        export_yup=True,
    )


def decimate_to(ob, target, planar=0.0):
    """Brings a mesh down to about `target` triangles: first a planar dissolve
    (faces within `planar` degrees of their neighbours merge, so flat flanks go
    and curves keep their edges), then a collapse for whatever is still over."""
    if planar:
        mod = ob.modifiers.new("planar", "DECIMATE")
        mod.decimate_type = "DISSOLVE"
        mod.angle_limit = math.radians(planar)
        mod.delimit = {"NORMAL"}
        tri = ob.modifiers.new("tri", "TRIANGULATE")
        tri.quad_method = "BEAUTY"
        tri.ngon_method = "BEAUTY"
        apply_modifiers(ob)
    ob.data.calc_loop_triangles()
    now = len(ob.data.loop_triangles)
    if now > target:
        mod = ob.modifiers.new("decimate", "DECIMATE")
        mod.decimate_type = "COLLAPSE"
        mod.ratio = target / now
        mod.use_collapse_triangulate = True
        apply_modifiers(ob)


def decimate(obs, ratio, keep_under=0):
    """Blender's collapse decimate on each mesh, keeping `ratio` of its
    triangles; meshes of fewer than `keep_under` stay as they are (a few
    boxes collapse into shards, and they cost next to nothing)."""
    for ob in obs:
        if ob.type != "MESH":
            continue
        ob.data.calc_loop_triangles()
        if len(ob.data.loop_triangles) < keep_under:
            continue
        mod = ob.modifiers.new("decimate", "DECIMATE")
        mod.decimate_type = "COLLAPSE"
        mod.ratio = ratio
        mod.use_collapse_triangulate = True
        apply_modifiers(ob)
