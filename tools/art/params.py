"""Every number the art is made from. Plain Python (no Blender), so
`make_art --check` can hash it and tell when an output is out of date.

Game frame: x left, y up, z forward, metres; a model's origin on the ground
at its centre.
"""

# Garage cars 1..7 in this order. Lower-body outline heights (y) and cabin
# stations (z, from the car's centre, + is forward) shape each silhouette.
CARS = [
    dict(name="hatchback", length=3.95, width=1.74, height=1.48, wheelbase=2.50, track=1.50,
         wheelRadius=0.31, wheelWidth=0.20, clearance=0.16,
         nose_y=0.70, belt_y=0.92, deck_y=0.96, hood_z=0.92, roof_front_z=0.12, roof_rear_z=-1.55,
         cabin_rear_z=-1.86, roof_inset=0.16, pillars=dict(a=0.08, b=0.55, c=0.20, rear=0.10),
         extras=["roof_lip", "sunroof"], tail="tall", corners=((0.24, 0.44), (0.18, 0.32)),
         paint=(0.85, 0.12, 0.10)),
    dict(name="sedan", length=4.55, width=1.80, height=1.45, wheelbase=2.72, track=1.55,
         wheelRadius=0.32, wheelWidth=0.21, clearance=0.16,
         nose_y=0.72, belt_y=0.94, deck_y=1.00, hood_z=0.95, roof_front_z=0.10, roof_rear_z=-0.95,
         cabin_rear_z=-1.45, roof_inset=0.17, pillars=dict(a=0.07, b=0.50, c=0.14, rear=0.06),
         extras=["boot", "sunroof"], tail="bar", corners=((0.24, 0.46), (0.20, 0.36)),
         paint=(0.10, 0.25, 0.70)),
    dict(name="coupe", length=4.35, width=1.82, height=1.34, wheelbase=2.62, track=1.57,
         wheelRadius=0.33, wheelWidth=0.23, clearance=0.14,
         nose_y=0.64, belt_y=0.86, deck_y=0.92, hood_z=0.75, roof_front_z=-0.10, roof_rear_z=-0.75,
         cabin_rear_z=-1.70, roof_inset=0.20, pillars=dict(a=0.07, b=None, c=0.30, rear=0.07),
         extras=["lip"], tail="quad", corners=((0.26, 0.50), (0.22, 0.40)),
         paint=(0.95, 0.75, 0.10)),
    dict(name="suv", length=4.50, width=1.88, height=1.76, wheelbase=2.70, track=1.60,
         wheelRadius=0.37, wheelWidth=0.24, clearance=0.24,
         nose_y=0.90, belt_y=1.08, deck_y=1.10, hood_z=1.05, roof_front_z=0.35, roof_rear_z=-1.92,
         cabin_rear_z=-2.00, roof_inset=0.12, pillars=dict(a=0.07, b=0.55, c=0.12, rear=0.08),
         extras=["roof_rails", "cladding", "spare"], corners=((0.20, 0.40), (0.08, 0.18)),
         paint=(0.15, 0.45, 0.25)),
    dict(name="pickup", length=5.10, width=1.90, height=1.80, wheelbase=3.10, track=1.62,
         wheelRadius=0.38, wheelWidth=0.25, clearance=0.26,
         nose_y=0.98, belt_y=1.10, deck_y=1.10, hood_z=1.10, roof_front_z=0.45, roof_rear_z=-0.50,
         cabin_rear_z=-0.58, roof_inset=0.12, pillars=dict(a=0.08, b=0.45, c=0.10, rear=0.10),
         extras=["bed", "cladding"], tail="tall", corners=((0.20, 0.40), (0.06, 0.14)),
         paint=(0.90, 0.90, 0.88)),
    dict(name="van", length=4.90, width=1.95, height=2.05, wheelbase=3.00, track=1.68,
         wheelRadius=0.34, wheelWidth=0.23, clearance=0.20,
         nose_y=0.86, belt_y=1.00, deck_y=1.00, hood_z=1.80, roof_front_z=1.30, roof_rear_z=-2.33,
         cabin_rear_z=-2.36, roof_inset=0.08, pillars=dict(a=0.07, b=0.78, c=0.05, rear=0.08),
         extras=["cargo"], tail="tall", corners=((0.22, 0.40), (0.06, 0.14)),
         paint=(0.95, 0.55, 0.10)),
    dict(name="sports", length=4.35, width=1.94, height=1.20, wheelbase=2.60, track=1.66,
         wheelRadius=0.34, wheelWidth=0.27, clearance=0.11,
         nose_y=0.52, belt_y=0.78, deck_y=0.86, hood_z=0.55, roof_front_z=-0.30, roof_rear_z=-0.80,
         cabin_rear_z=-1.55, roof_inset=0.26, pillars=dict(a=0.08, b=None, c=0.34, rear=0.08),
         extras=["spoiler", "lip"], tail="bar", corners=((0.28, 0.56), (0.22, 0.40)),
         paint=(0.55, 0.10, 0.75)),
]

# One tyre for every car; outline (x, r) of half the section, mirrored across x = 0.
TYRE = dict(segments=20, rim_seat=0.72, sidewall_ring=(0.84, 0.89), shoulder=0.06)

# Garage rims 1..7: spokes from the hub to the barrel. `twist` turns the outer
# end (radians), `split` forks each spoke, `holes` makes a pressed steel disc,
# `star` tapers each spoke to a point, `cross` sweeps each spoke both ways.
# Each has its own finish too, so the seven differ at a glance.
RIMS = [
    dict(name="rim_1", spokes=5, width=0.20, twist=0.0, split=0.0, dish=0.08, color=(0.80, 0.82, 0.86)),
    dict(name="rim_2", spokes=5, width=0.075, twist=0.0, split=0.30, dish=0.14, color=(0.95, 0.95, 0.97),
         roughness=0.12),
    dict(name="rim_3", spokes=6, width=0.13, twist=0.0, split=0.0, dish=0.04, color=(0.36, 0.38, 0.42), star=True,
         hub=0.13),
    dict(name="rim_4", spokes=0, holes=8, width=0.0, twist=0.0, split=0.0, dish=0.05, color=(0.93, 0.93, 0.91),
         metallic=0.2, roughness=0.4, hub=0.12),
    dict(name="rim_5", spokes=10, width=0.065, twist=0.0, split=0.0, dish=0.12, color=(0.72, 0.50, 0.30), hub=0.14),
    dict(name="rim_6", spokes=7, width=0.10, twist=0.70, split=0.0, dish=0.10, color=(0.92, 0.76, 0.36)),
    dict(name="rim_7", spokes=6, width=0.06, twist=0.55, split=0.0, dish=0.18, color=(0.95, 0.95, 0.97), cross=True,
         depth=0.06),
]

# Lower-detail files, NAME_lod1.glb and NAME_lod2.glb beside each car, made
# by Blender's decimate from the car built again with its small parts left
# out. The renderer picks one by how tall the car is drawn. `ratio` is what
# the decimate keeps of each mesh; the far one also carries plain wheels of
# its own (`wheel_segments` a side), as the renderer draws no wheels with it.
CAR_LODS = [dict(lod=1, ratio=0.55, far=False), dict(lod=2, ratio=0.2, far=True, wheel_segments=8)]
# The larger props get one lower-detail file, NAME_lod1.glb.
PROP_LODS = dict(names=["house", "house_b", "house_snow", "shop", "shop_b", "stand", "crane", "xmas_tree", "lift"],
                 ratio=0.4)

# Props at their natural size; each builder in props.py reads its own entry.
# Lengths run along x unless said otherwise.
PROPS = {
    "cone": dict(height=0.70, base=0.30, radius=0.13, top=0.025, bands=[(0.30, 0.40), (0.50, 0.57)],
                 color=(1.0, 0.36, 0.02)),
    "barrier": dict(length=2.0, height=0.80, blocks=4),
    "barrier_post": dict(pivot_y=1.0),
    "barrier_arm": dict(length=4.0, stripes=8),
    "tyre_stack": dict(count=4, radius=0.33, tyre_h=0.22, seed=3),
    "tyre_wall": dict(stacks=5, rows=2, radius=0.33, tyre_h=0.24, seed=4),
    "bollard": dict(radius=0.10, height=0.90, bands=[0.62, 0.76]),
    "kerb": dict(length=1.0, width=0.30, height=0.15),
    "kerb_race": dict(length=2.0, width=0.60, height=0.08, striped=True),
    "wall": dict(length=4.0, height=2.0, thickness=0.30, material="Brick"),
    "wall_snow": dict(length=4.0, height=1.1, thickness=0.35, material="Brick", snow=True),
    "fence": dict(length=2.5, height=1.10, bars=10),
    "lamp_post": dict(height=5.0, reach=0.9),
    "tree": dict(trunk=2.2, crown=1.5, seed=7),
    "bush": dict(radius=0.6, seed=8),
    "fir": dict(height=5.0, radius=1.5, tiers=3),
    "fir_snow": dict(height=5.0, radius=1.5, tiers=3, snow=True),
    "snow_bank": dict(length=3.0, height=0.7, width=1.2, seed=9),
    "spikes": dict(length=2.0, width=0.40, teeth=12, tooth=0.07),
    "lift": dict(deck_w=3.0, deck_l=5.6, height=3.2),
    "lift_deck": dict(deck_w=3.0, deck_l=5.6, thickness=0.2),
    "platform": dict(width=4.0, height=1.0, length=6.0),
    "ramp": dict(width=3.0, height=1.0, length=4.0),
    "checkpoint": dict(width=6.0, height=4.5),
    "gate": dict(width=5.0, height=2.5),
    "hurdle": dict(width=3.0, height=0.6),
    "water": dict(size=10.0, grid=10, ripple=0.03),
    "road_barrier": dict(length=1.6, height=1.0),
    "parking_sign": dict(height=2.6, size=0.6),
    "bench": dict(length=1.8),
    "bin": dict(),
    "tree_b": dict(height=7.0, seed=12),
    "road_arrow": dict(length=3.2, width=1.1, head=1.1),
    "bay_row": dict(bays=4, width=2.6, depth=5.2, first=1),
    "planter": dict(size=1.4, height=0.5, seed=13),
    "flag": dict(height=6.0, width=1.6, drop=1.0),
    "kerb_long": dict(length=4.0, width=0.30, height=0.15),
    "roadworks_sign": dict(height=0.9, size=0.8),
    "pit": dict(width=3.0, length=3.0),
    "house": dict(width=8.0, depth=7.0, wall_h=5.4, floors=2, roof_rise=2.4, walls="Plaster"),
    "house_b": dict(width=7.0, depth=6.5, wall_h=3.0, floors=1, roof_rise=2.0, walls="Brick"),
    "house_snow": dict(width=8.0, depth=7.0, wall_h=5.4, floors=2, roof_rise=2.6, walls="Plaster",
                       lit=True, snow=True),
    "shop": dict(width=10.0, depth=8.0, height=4.5, walls="Brick"),
    "shop_b": dict(width=8.0, depth=8.0, height=4.0, walls="Plaster", lit=True),
    "stand": dict(length=12.0, rows=5, step_h=0.45, step_d=0.85, posts=4),
    "container": dict(length=6.06, width=2.44, height=2.59, ribs=12),
    "crane": dict(span=14.0, depth=8.0, height=14.0),
    "neon_wall": dict(length=4.0, height=1.2, thickness=0.5, chevrons=3),
    "xmas_tree": dict(height=6.0, radius=1.8, tiers=4, baubles=30, seed=10),
    "facade_snow": dict(width=6.0),
    "turntable": dict(radius=3.2, height=0.15),
    "showroom": dict(radius=11.0, height=6.5, panels=28),
    # Rings round a whole level (radius in metres; scale the object to fit).
    "backdrop_hills": dict(style="hills", radius=150.0, segments=48, height=22.0, trees=60, seed=20),
    "backdrop_snow": dict(style="snow", radius=150.0, segments=48, height=26.0, trees=60, seed=21),
    "backdrop_city": dict(style="city", radius=150.0, segments=40, height=40.0, seed=22, lit=True),
}

# Tileable textures made with numpy; `size` in pixels.
# Colours are sRGB; each texture tiles, so the renderer repeats it over a surface.
TEXTURES = {
    "asphalt": dict(maker="asphalt", size=512, seed=11, color=(0.40, 0.40, 0.42), stones=0.012, patches=0.12,
                    cracks=0.005),
    "asphalt_dark": dict(maker="asphalt", size=256, seed=12, color=(0.27, 0.27, 0.29), stones=0.006),
    "concrete": dict(maker="concrete", size=256, seed=21, color=(0.66, 0.65, 0.62), joint=2),
    "grass": dict(maker="grass", size=256, seed=31, color=(0.30, 0.55, 0.20)),
    "snow": dict(maker="snow", size=256, seed=41, color=(0.93, 0.96, 1.0), sparkle=0.004),
    "brick": dict(maker="brick", size=256, seed=51, color=(0.62, 0.27, 0.18), courses=16, bricks=4,
                  mortar=0.006, mortar_color=(0.78, 0.76, 0.72)),
    "gravel": dict(maker="gravel", size=256, seed=61, color=(0.62, 0.59, 0.54), stones=700),
    "painted_metal": dict(maker="painted_metal", size=256, seed=71, color=(0.90, 0.90, 0.90), wear=0.04),
    # Markings (painted arrows and numbers are geometry: props road_arrow and bay_row).
    "hazard": dict(maker="hazard", size=256, seed=82, color=(1.0, 0.78, 0.05), color2=(0.06, 0.06, 0.06), stripes=4),
    "checker": dict(maker="checker", size=256, seed=83, squares=8),
}

# What each file is, for the list in docs/art.md.
WHAT = {
    "hatchback": "garage car 1 (free): short, steep hatch", "sedan": "car 2: three-box with a boot",
    "coupe": "car 3: low two-door fastback", "suv": "car 4: tall, roof rails, cladding",
    "pickup": "car 5: cab and open bed", "van": "car 6: tall box, cargo panels, split rear doors",
    "sports": "car 7: low and wide, wing and splitter", "cars": "the cars' sizes for colliders and handling",
    "tyre": "the one tyre, with a sidewall band", "rim_1": "five wide spokes, silver",
    "rim_2": "five forked spokes, chrome", "rim_3": "six-point star, gunmetal",
    "rim_4": "white steel disc with round windows", "rim_5": "ten spokes, bronze",
    "rim_6": "seven swept spokes, gold", "rim_7": "deep dish with a crossed-spoke lattice",
    "cone": "traffic cone", "barrier": "red-white plastic road barrier", "barrier_post": "boom gate housing (arm hinge at y 1.0)",
    "barrier_arm": "boom arm, hinge at the origin, along +x", "tyre_stack": "four stacked tyres",
    "tyre_wall": "race tyre wall, painted top row", "bollard": "yellow bollard", "kerb": "kerb stone",
    "kerb_race": "red-white track kerb", "wall": "brick wall with coping",
    "wall_snow": "low brick garden wall with snow on its coping", "fence": "steel railing panel",
    "lamp_post": "street lamp, glowing head towards +z", "tree": "leafy tree", "bush": "bush", "fir": "fir",
    "fir_snow": "fir with snow on each tier", "snow_bank": "snow bank", "spikes": "spike strip",
    "lift": "car lift frame round a 3 x 5.6 m deck", "lift_deck": "the lift's moving deck (origin at its foot)",
    "platform": "raised platform with striped skirt", "ramp": "wedge ramp rising to +z",
    "checkpoint": "checkpoint arch over a bay, banner in Paint", "gate": "drift gate: two pillars with flags",
    "hurdle": "striped hurdle bar", "water": "fail-zone water sheet (surface at y 0)",
    "road_barrier": "road-works A-frame with an amber lamp", "roadworks_sign": "warning triangle on a post",
    "parking_sign": "blue P sign on a post, facing +z", "bench": "park bench facing +z",
    "bin": "litter bin, light grey for a level to colour", "tree_b": "tall poplar",
    "road_arrow": "painted lane arrow pointing to +z", "bay_row": "four painted bays numbered 1 to 4, open towards +z",
    "planter": "concrete planter with a shrub", "flag": "flag on a pole, light grey cloth for a level to colour",
    "kerb_long": "a 4 m run of kerb",
    "pit": "road-works hole (a fail zone): dark floor in a striped edge",
    "house": "two-storey town house", "house_b": "brick bungalow", "house_snow": "snowy house, lit windows",
    "shop": "brick shop front with awning", "shop_b": "lit shop front", "stand": "grandstand facing +z",
    "container": "20 ft shipping container, light grey for a level to colour", "crane": "port gantry crane",
    "neon_wall": "arena wall with neon strips", "xmas_tree": "town Christmas tree with glowing baubles",
    "facade_snow": "lit windows with snowy sills and a door, for the front of a plain block (origin on the face)",
    "turntable": "the garage turntable, steel rim and light ring (radius 3.2 m, top at 0.15 m)",
    "showroom": "the garage hall: a ring of wall panels, light strips and a lit cornice round the turntable",
    "backdrop_hills": "ring of green hills and firs hiding the world's edge (radius 150 m)",
    "backdrop_snow": "ring of snowy hills and firs (radius 150 m)", "backdrop_city": "ring of city blocks, some windows lit",
    "asphalt": "car-park asphalt, fine grain (about 4 m a tile)", "asphalt_dark": "darker track asphalt",
    "concrete": "concrete slab with joints", "grass": "grass", "snow": "snow with sparkle", "brick": "brick courses",
    "gravel": "gravel", "painted_metal": "painted metal, light so it can be tinted",
    "hazard": "yellow-black warning stripes",
    "checker": "start/finish chequers",
}
