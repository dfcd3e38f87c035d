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
         extras=[], paint=(0.85, 0.12, 0.10)),
    dict(name="sedan", length=4.55, width=1.80, height=1.45, wheelbase=2.72, track=1.55,
         wheelRadius=0.32, wheelWidth=0.21, clearance=0.16,
         nose_y=0.72, belt_y=0.94, deck_y=1.00, hood_z=0.95, roof_front_z=0.10, roof_rear_z=-0.95,
         cabin_rear_z=-1.45, roof_inset=0.17, pillars=dict(a=0.07, b=0.50, c=0.14, rear=0.06),
         extras=["boot"], paint=(0.10, 0.25, 0.70)),
    dict(name="coupe", length=4.35, width=1.82, height=1.34, wheelbase=2.62, track=1.57,
         wheelRadius=0.33, wheelWidth=0.23, clearance=0.14,
         nose_y=0.64, belt_y=0.86, deck_y=0.92, hood_z=0.75, roof_front_z=-0.10, roof_rear_z=-0.75,
         cabin_rear_z=-1.70, roof_inset=0.20, pillars=dict(a=0.07, b=None, c=0.30, rear=0.07),
         extras=["lip"], paint=(0.95, 0.75, 0.10)),
    dict(name="suv", length=4.50, width=1.88, height=1.76, wheelbase=2.70, track=1.60,
         wheelRadius=0.37, wheelWidth=0.24, clearance=0.24,
         nose_y=0.90, belt_y=1.08, deck_y=1.10, hood_z=1.05, roof_front_z=0.35, roof_rear_z=-2.05,
         cabin_rear_z=-2.15, roof_inset=0.12, pillars=dict(a=0.07, b=0.55, c=0.12, rear=0.08),
         extras=["roof_rails", "cladding"], paint=(0.15, 0.45, 0.25)),
    dict(name="pickup", length=5.10, width=1.90, height=1.80, wheelbase=3.10, track=1.62,
         wheelRadius=0.38, wheelWidth=0.25, clearance=0.26,
         nose_y=0.98, belt_y=1.10, deck_y=1.10, hood_z=1.10, roof_front_z=0.45, roof_rear_z=-0.50,
         cabin_rear_z=-0.58, roof_inset=0.12, pillars=dict(a=0.08, b=0.45, c=0.10, rear=0.10),
         extras=["bed", "cladding"], paint=(0.90, 0.90, 0.88)),
    dict(name="van", length=4.90, width=1.95, height=2.05, wheelbase=3.00, track=1.68,
         wheelRadius=0.34, wheelWidth=0.23, clearance=0.20,
         nose_y=0.86, belt_y=1.00, deck_y=1.00, hood_z=1.80, roof_front_z=1.30, roof_rear_z=-2.40,
         cabin_rear_z=-2.43, roof_inset=0.08, pillars=dict(a=0.07, b=0.78, c=0.05, rear=0.08),
         extras=["cargo"], paint=(0.95, 0.55, 0.10)),
    dict(name="sports", length=4.35, width=1.94, height=1.20, wheelbase=2.60, track=1.66,
         wheelRadius=0.34, wheelWidth=0.27, clearance=0.11,
         nose_y=0.52, belt_y=0.78, deck_y=0.86, hood_z=0.55, roof_front_z=-0.30, roof_rear_z=-0.80,
         cabin_rear_z=-1.55, roof_inset=0.26, pillars=dict(a=0.08, b=None, c=0.34, rear=0.08),
         extras=["spoiler", "lip"], paint=(0.55, 0.10, 0.75)),
]

# One tyre for every car; outline (x, r) of half the section, mirrored across x = 0.
TYRE = dict(segments=36, rim_seat=0.64, tread_grooves=[0.16], sidewall_ring=(0.78, 0.84),
            shoulder=0.06)

# Garage rims 1..7: spokes from the hub to the barrel. `twist` turns the outer
# end (radians), `split` forks each spoke, `holes` makes a pressed steel disc.
RIMS = [
    dict(name="rim_1", spokes=5, width=0.16, twist=0.0, split=0.0, dish=0.10, color=(0.86, 0.87, 0.90)),
    dict(name="rim_2", spokes=5, width=0.07, twist=0.0, split=0.16, dish=0.12, color=(0.90, 0.90, 0.92)),
    dict(name="rim_3", spokes=6, width=0.11, twist=0.0, split=0.0, dish=0.04, color=(0.80, 0.82, 0.86), star=True),
    dict(name="rim_4", spokes=0, holes=8, width=0.0, twist=0.0, split=0.0, dish=0.06, color=(0.84, 0.85, 0.88)),
    dict(name="rim_5", spokes=12, width=0.045, twist=0.0, split=0.0, dish=0.14, color=(0.93, 0.93, 0.95)),
    dict(name="rim_6", spokes=7, width=0.09, twist=0.55, split=0.0, dish=0.10, color=(0.88, 0.76, 0.42)),
    dict(name="rim_7", spokes=5, width=0.06, twist=0.0, split=0.24, dish=0.16, color=(0.95, 0.95, 0.97), deep=True),
]

# Props at their natural size; each builder in props.py reads its own entry.
PROPS = {
    "cone": dict(height=0.70, base=0.30, radius=0.13, top=0.025, bands=[(0.30, 0.40), (0.50, 0.57)],
                 color=(1.0, 0.36, 0.02)),
}

# Tileable textures made with numpy; `size` in pixels.
# Colours are sRGB; each texture tiles, so the renderer repeats it over a surface.
TEXTURES = {
    "asphalt": dict(maker="asphalt", size=512, seed=11, color=(0.40, 0.40, 0.42), stones=0.012),
    "asphalt_dark": dict(maker="asphalt", size=256, seed=12, color=(0.27, 0.27, 0.29), stones=0.006),
    "concrete": dict(maker="concrete", size=256, seed=21, color=(0.66, 0.65, 0.62), joint=2),
    "grass": dict(maker="grass", size=256, seed=31, color=(0.30, 0.55, 0.20)),
    "snow": dict(maker="snow", size=256, seed=41, color=(0.93, 0.96, 1.0), sparkle=0.004),
    "brick": dict(maker="brick", size=256, seed=51, color=(0.62, 0.27, 0.18), courses=16, bricks=4,
                  mortar=0.006, mortar_color=(0.78, 0.76, 0.72)),
    "gravel": dict(maker="gravel", size=256, seed=61, color=(0.62, 0.59, 0.54), stones=700),
    "painted_metal": dict(maker="painted_metal", size=256, seed=71, color=(0.90, 0.90, 0.90), wear=0.04),
}
