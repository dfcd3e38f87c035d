"""One environment prefab per mode, data/prefabs/env/<mode>.json: the ground the
levels stand on (solid, and far wider than the rows of levels), its surface, and
the place's sky, sun and fog. The fog closes in well before the ground ends, so
no level sees the edge of the world. What stands round each level is its own
(see dressing.py)."""

GROUND = 1200  # metres across; the levels stand within 250 m of the origin

ENVS = {
    # A town car park on a clear day.
    "easy": {
        "surface": "textures/asphalt.png",
        "tint": [0.78, 0.78, 0.8, 1],
        "sky": {
            "zenith": [0.28, 0.52, 0.88, 1],
            "horizon": [0.8, 0.87, 0.95, 1],
            "sun": [1, 0.96, 0.88, 1],
            "ambient": [0.45, 0.48, 0.53, 1],
            "sunDirection": [-0.45, -1.0, 0.35],
            "fogStart": 90,
            "fogEnd": 300,
        },
    },
    # A port yard under a hazy sea sky.
    "fun": {
        "surface": "textures/concrete.png",
        "tint": [0.85, 0.84, 0.8, 1],
        "sky": {
            "zenith": [0.36, 0.56, 0.78, 1],
            "horizon": [0.78, 0.84, 0.88, 1],
            "sun": [1, 0.95, 0.85, 1],
            "ambient": [0.46, 0.5, 0.55, 1],
            "sunDirection": [0.5, -0.8, 0.3],
            "fogStart": 70,
            "fogEnd": 260,
        },
    },
    # The snowy town at dusk: a low, pink sun and a deep blue sky.
    "crismis": {
        "surface": "textures/snow.png",
        "tint": [0.93, 0.95, 1, 1],
        # Dusk blue, not lavender: snow reads white with blue shade.
        "sky": {
            "zenith": [0.08, 0.12, 0.32, 1],
            "horizon": [0.46, 0.56, 0.76, 1],
            "sun": [0.95, 0.86, 0.74, 1],
            "ambient": [0.6, 0.66, 0.82, 1],
            "sunDirection": [-0.8, -0.32, 0.45],
            "fogStart": 50,
            "fogEnd": 220,
        },
    },
    # An arena under an evening sky.
    "arcade": {
        "surface": "textures/asphalt_dark.png",
        "tint": [0.7, 0.7, 0.75, 1],
        "sky": {
            "zenith": [0.14, 0.1, 0.3, 1],
            "horizon": [0.55, 0.38, 0.6, 1],
            "sun": [0.95, 0.8, 0.9, 1],
            "ambient": [0.48, 0.44, 0.58, 1],
            "sunDirection": [0.3, -0.7, -0.6],
            "fogStart": 60,
            "fogEnd": 240,
        },
    },
    # A course in the country: a bright afternoon.
    "rival": {
        "surface": "textures/asphalt.png",
        "tint": [0.7, 0.72, 0.7, 1],
        "sky": {
            "zenith": [0.22, 0.48, 0.86, 1],
            "horizon": [0.82, 0.9, 0.86, 1],
            "sun": [1, 0.97, 0.9, 1],
            "ambient": [0.44, 0.5, 0.46, 1],
            "sunDirection": [0.35, -0.9, 0.5],
            "fogStart": 100,
            "fogEnd": 320,
        },
    },
    # A track at sunset.
    "drift": {
        "surface": "textures/asphalt_track.png",
        "tint": [0.95, 0.93, 0.9, 1],
        "sky": {
            "zenith": [0.28, 0.36, 0.7, 1],
            "horizon": [0.96, 0.74, 0.52, 1],
            "sun": [1, 0.8, 0.6, 1],
            "ambient": [0.5, 0.44, 0.44, 1],
            "sunDirection": [0.85, -0.4, -0.3],
            "fogStart": 80,
            "fogEnd": 300,
        },
    },
}


def prefab(mode):
    e = ENVS[mode]
    return {
        "name": "Place_" + mode,
        "components": [dict({"type": "Sky"}, **e["sky"])],
        "children": [
            {
                "name": "Surface",
                "id": "surface",
                "components": [{"type": "Material", "color": e["tint"], "mainTexture": e["surface"]}],
            },
            {
                "name": "Ground",
                "position": [0, -0.5, 0],
                "components": [{"type": "BoxCollider", "size": [GROUND, 1, GROUND], "friction": 0.9}],
            },
            {
                "name": "GroundSurface",
                "components": [
                    {"type": "MeshRenderer", "mesh": "plane", "size": [GROUND, 0.02, GROUND], "material": "#surface"}
                ],
            },
        ],
    }
