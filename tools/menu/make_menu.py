#!/usr/bin/env python3
"""Writes the main menu scene (data/scenes/1_main_menu.json).

The menu has long rows of alike widgets (level grids, palettes), so it is
generated; edit this file and run it again rather than the JSON.

    python3 tools/menu/make_menu.py          # write the scene
    python3 tools/menu/make_menu.py --check  # fail if the scene differs from what it would write
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
sys.path.insert(0, os.path.join(HERE, "..", "common"))
import jsonout  # noqa: E402

GREEN = [0.18, 0.72, 0.32, 1]
BLUE = [0.16, 0.45, 0.85, 1]
ORANGE = [0.95, 0.55, 0.12, 1]
RED = [0.85, 0.2, 0.2, 1]
GREY = [0.3, 0.32, 0.36, 1]
DARK = [0.06, 0.08, 0.12, 0.92]
SHADE = [0, 0, 0, 0.6]
GOLD = [1.0, 0.84, 0.2, 1]
WHITE = [1, 1, 1, 1]

PAINTS = [
    ("White", [0.95, 0.95, 0.95, 1]),
    ("Racing Red", [0.86, 0.1, 0.12, 1]),
    ("Ocean Blue", [0.1, 0.35, 0.85, 1]),
    ("Lime", [0.45, 0.85, 0.15, 1]),
    ("Sunset Orange", [1.0, 0.5, 0.1, 1]),
    ("Matte Black", [0.08, 0.08, 0.09, 1]),
    ("Royal Purple", [0.5, 0.2, 0.75, 1]),
]
RIMS = ["rim_classic", "rim_sport", "rim_spokes", "rim_turbine", "rim_mesh", "rim_star", "rim_chrome"]
PRICES = [0, 5000, 8000, 12000, 18000, 25000, 35000]  # garage cars 1..7


def car_names():
    # The names the garage shows are the range's, so each stands under its own model.
    with open(os.path.join(ROOT, "data", "prefabs", "cars", "range.json")) as f:
        rng = json.load(f)
    return [c["components"][0]["name"] for c in rng["children"]]


CARS = list(zip(car_names(), PRICES))  # name, price


def rect(x=0, y=0, w=100, h=100, ax=0.5, ay=0.5):
    return {"type": "Rect", "anchorX": ax, "anchorY": ay, "x": x, "y": y, "w": w, "h": h}


def text(s, size=32, color=WHITE, align="center"):
    return {"type": "Text", "text": s, "size": size, "color": color, "align": align}


def label(name, s, x=0, y=0, w=400, h=60, size=32, color=WHITE, ax=0.5, ay=0.5, id=None, align="center"):
    o = {"name": name, "components": [rect(x, y, w, h, ax, ay), text(s, size, color, align)]}
    if id:
        o["id"] = id
    return o


def image(name, color=DARK, x=0, y=0, w=1280, h=720, picture="", children=None, active=True, id=None, extra=None):
    o = {"name": name, "components": [rect(x, y, w, h), {"type": "Image", "picture": picture, "color": color}]}
    if not active:
        o["active"] = False
    if id:
        o["id"] = id
    if extra:
        o["components"] += extra
    if children:
        o["children"] = children
    return o


def button(
    name,
    caption,
    call,
    arg=None,
    x=0,
    y=0,
    w=300,
    h=90,
    color=BLUE,
    size=34,
    id=None,
    active=True,
    children=None,
    picture="",
    target=None,
    label_first=True,
    back=False,
):
    click = {"call": call}
    if arg is not None:
        click["arg"] = arg
    if target:
        click["target"] = target
    o = {
        "name": name,
        "components": [
            rect(x, y, w, h),
            {"type": "Image", "picture": picture, "color": color},
            {"type": "Button", **({"back": True} if back else {}), "onClick": click},
        ],
    }
    kids = []
    if caption is not None and label_first:
        kids.append(label("Label", caption, w=w - 10, h=h - 10, size=size))
    kids += children or []
    if caption is not None and not label_first:
        kids.append(label("Label", caption, w=w - 10, h=h - 10, size=size))
    if kids:
        o["children"] = kids
    if id:
        o["id"] = id
    if not active:
        o["active"] = False
    return o


# Big enough to fill any screen shape round the 1280x720 layout (widgets stay centred on it).
FULL_W, FULL_H = 4000, 3000


def panel(name, id, children, active=False, color=DARK):
    return image(name, color=color, w=FULL_W, h=FULL_H, children=children, active=active, id=id)


def title(s):
    return label("Title", s, y=-300, w=900, h=80, size=56, color=GOLD)


def cash(id):
    # A cash badge at the top right of a panel.
    return image(
        "Cash Badge",
        color=[0, 0, 0, 0.5],
        x=500,
        y=-310,
        w=240,
        h=64,
        children=[
            label("Coin", "$", x=-90, w=40, h=56, size=40, color=GOLD),
            label("Amount", "0", x=20, w=170, h=56, size=36, color=WHITE, id=id, align="right"),
        ],
    )


def back(call, y=300):
    return button("Back", "BACK", call, x=-540, y=y, w=180, h=80, color=GREY, size=32, back=True)


def grid_pos(i, cols=5, dx=190, dy=120, top=-150):
    return (i % cols - (cols - 1) / 2) * dx, top + (i // cols) * dy


def level_grid(call, marker_prefix, n=20, with_markers=19, first=1, top=-150, gated_here=False):
    """Tiles for levels first .. first + n - 1. The first `with_markers` tags are the marker
    classes' too; gated_here: the buttons start closed and LevelTiles opens them."""
    kids = []
    for i in range(n):
        x, y = grid_pos(i, top=top)
        level = first + i
        # "NEW" on a level not done yet. LevelTiles shows its holder only on an open tile not done;
        # where a marker class also holds the tag, its rule hides the tag once the level's key says done.
        # Wide enough for the word in the longer languages (INÉDIT) at the smallest text size.
        tag = image(
            "New",
            color=GOLD,
            x=40,
            y=-36,
            w=80,
            h=24,
            id=f"{marker_prefix}{level}" if i < with_markers else None,
            children=[label("Label", "NEW", w=80, h=24, size=17, color=[0.1, 0.1, 0.12, 1])],
        )
        marks = [
            {
                "name": "Unplayed",
                "id": f"{marker_prefix}Fresh{level}",
                "components": [rect(0, 0, 160, 100)],
                "children": [tag],
            }
        ]
        # A lock until the level opens, its best rating once it is done (LevelTiles).
        marks.append(
            image(
                "Lock",
                color=WHITE,
                picture="lock",
                x=0,
                y=30,
                w=30,
                h=30,
                active=False,
                id=f"{marker_prefix}Lock{level}",
            )
        )
        # The best time once the level is done (LevelTiles writes it).
        marks.append(label("Best", "", x=-22, y=-36, w=110, h=24, size=18, id=f"{marker_prefix}Best{level}"))
        marks.append(
            {
                "name": "Stars",
                "id": f"{marker_prefix}Stars{level}",
                "active": False,
                "components": [rect(0, 31, 96, 28)],
                "children": [
                    image(
                        f"Star {k + 1}",
                        color=WHITE,
                        picture="star_empty",
                        x=(k - 1) * 30,
                        y=0,
                        w=26,
                        h=26,
                        id=f"{marker_prefix}Star{level}_{k + 1}",
                    )
                    for k in range(3)
                ],
            }
        )
        # The level from above, drawn by the game (LevelTiles names the picture), under the number.
        pic = image("Picture", color=[0.82, 0.82, 0.86, 1], w=152, h=86, id=f"{marker_prefix}Pic{level}")
        tile = button(
            f"Level {level}",
            str(level),
            call,
            level,
            x=x,
            y=y - 6,
            w=160,
            h=100,
            color=BLUE,
            size=44,
            children=[pic] + marks,
            label_first=False,
            id=f"{marker_prefix}Tile{level}" if gated_here else None,
        )
        if gated_here:
            tile["components"][2]["pressable"] = False
        kids.append(tile)
    return kids


def level_tiles(prefix, mode, gated, n=20, first=1, buttons=False):
    levels = range(first, first + n)
    t = {
        "type": "LevelTiles",
        "mode": mode,
        "gated": gated,
        "locks": [f"#{prefix}Lock{v}" for v in levels],
        "stars": [f"#{prefix}Stars{v}" for v in levels],
        "bestTimes": [f"#{prefix}Best{v}" for v in levels],
        "pictures": [f"#{prefix}Pic{v}" for v in levels],
        "fresh": [f"#{prefix}Fresh{v}" for v in levels],
        "starImages": [f"#{prefix}Star{v}_{k + 1}" for v in levels for k in range(3)],
    }
    if first != 1:
        t["firstLevel"] = first
    if buttons:
        t["buttons"] = [f"#{prefix}Tile{v}" for v in levels]
    return t


def marker_dots(prefix, n):
    # Grids that only carry progress dots (the Fun, Crismis and Arcade panels).
    kids = []
    for i in range(n):
        x, y = grid_pos(i, cols=10, dx=110, dy=90, top=-150)
        kids.append(image(f"Dot {i + 1}", color=GREEN, x=x, y=y, w=30, h=30, id=f"{prefix}{i + 1}"))
    return kids


def refs(prefix, n):
    return [f"#{prefix}{i + 1}" for i in range(n)]


# ---- the 3D garage set -------------------------------------------------------


def materials():
    kids = []
    for c in range(7):
        kids.append(
            {"name": f"Paint {c + 1}", "id": f"paint{c}", "components": [{"type": "Material", "color": PAINTS[0][1]}]}
        )
        kids.append(
            {
                "name": f"Rims {c + 1}",
                "id": f"rims{c}",
                "components": [{"type": "Material", "color": [0.8, 0.8, 0.82, 1], "mainTexture": RIMS[0]}],
            }
        )
    return {"name": "Garage Materials", "children": kids}


TURNTABLE_TOP = 0.15  # props/turntable.glb: radius 3.2 m, its top 0.15 m up
TURNTABLE_SIZE = [6.5, TURNTABLE_TOP, 6.5]
GARAGE_CAR_SIZE = [1.9, 1.4, 4.3]
WHEEL_RADIUS = 0.35


def garage_car(c):
    name, price = CARS[c]
    # A "car" mesh is centred on its object: the car stands half its height
    # above the turntable, its wheels' bottoms on the turntable too.
    half = GARAGE_CAR_SIZE[1] / 2
    wheels = []
    for i, (x, z) in enumerate([(-0.85, 1.3), (0.85, 1.3), (-0.85, -1.3), (0.85, -1.3)]):
        wheels.append(
            {
                "name": f"Wheel {i + 1}",
                "position": [x, WHEEL_RADIUS - half, z],
                "rotation": [0, 0, 90],
                "components": [
                    {
                        "type": "MeshRenderer",
                        "mesh": "cylinder",
                        "size": [2 * WHEEL_RADIUS, 0.3, 2 * WHEEL_RADIUS],
                        "material": f"#rims{c}",
                    }
                ],
            }
        )
    # The turntable's object stands at the middle of its size box.
    return {
        "name": f"Garage Car {c + 1}",
        "id": f"car{c}",
        "active": c == 0,
        "position": [0, round(TURNTABLE_TOP / 2 + half, 3), 0],
        "components": [
            {"type": "MeshRenderer", "mesh": "car", "size": GARAGE_CAR_SIZE, "material": f"#paint{c}"},
            {
                "type": "CarsSelection",
                "name": name,
                "cars": f"#car{c}",
                "spec": f"#spec{c}",
                "price": price,
                "status": c == 0,
            },
        ],
        "children": wheels,
    }


def garage_set():
    # A lit showroom: a hall of panels and light strips round the turntable
    # (the art's models), a dark ceiling for a sky, a painted metal floor.
    sky = {
        "type": "Sky",
        "zenith": [0.06, 0.07, 0.1, 1],
        "horizon": [0.2, 0.21, 0.26, 1],
        "sun": [1.0, 0.97, 0.92, 1],
        "ambient": [0.5, 0.52, 0.58, 1],
        "sunDirection": [-0.35, -1.0, 0.5],
        "fogStart": 300,
        "fogEnd": 600,
    }
    return {
        "name": "Garage",
        "id": "garage",
        "components": [sky],
        "children": [
            {"include": "prefabs/cars/range.json"},  # the cars' names, models and stat figures
            {
                "name": "Floor Look",
                "id": "garageFloor",
                "components": [
                    {"type": "Material", "color": [0.36, 0.38, 0.44, 1], "mainTexture": "textures/painted_metal.png"}
                ],
            },
            {
                "name": "Floor",
                "position": [0, 0, 0],
                "components": [
                    {"type": "MeshRenderer", "mesh": "plane", "size": [30, 1, 30], "material": "#garageFloor"}
                ],
            },
            {
                "name": "Showroom",
                "position": [0, 3.5, 0],
                "components": [
                    {"type": "MeshRenderer", "mesh": "box", "model": "props/showroom.glb", "size": [23, 7, 23]}
                ],
            },
            {
                "name": "Turntable",
                "position": [0, TURNTABLE_TOP / 2, 0],
                "components": [
                    {"type": "MeshRenderer", "mesh": "box", "model": "props/turntable.glb", "size": TURNTABLE_SIZE},
                    {"type": "cameraRotate"},
                ],
                "children": [garage_car(c) for c in range(7)],
            },
            {
                "name": "Camera Rotation Point",
                "position": [0, 0.6, 0],
                "children": [
                    {
                        "name": "Main Camera",
                        "position": [0, 1.8, -7.5],
                        "rotation": [10, 0, 0],  # the car under the title
                        "components": [{"type": "Camera", "fov": 50}],
                    }
                ],
            },
            {
                "name": "Garage Camera",
                "id": "swipe",
                "components": [
                    {
                        "type": "MainCameraSwipe",
                        "_defaultRotationSpeed": 8,
                        "_draggedRotationSpeed": 12,
                        "_rotationSmoothingFactor": 4,
                        "_minYRotation": -360,
                        "_maxYRoation": 360,
                        "_minXRotation": 0,
                        "_maxXRotation": 35,
                    }
                ],
            },
        ],
    }


# ---- panels ------------------------------------------------------------------


def menu_panel():
    p = panel(
        "Menu Panel",
        "menuPnl",
        active=True,
        color=[0, 0, 0, 0],
        children=[
            label("Game Title", "CAR PARKING", y=-225, w=900, h=110, size=80, color=GOLD),
            label("Subtitle", "park it like a pro", y=-155, w=600, h=50, size=32),
            cash("menuCash"),
            button("Play", "PLAY", "MainMenu.Drive_btn", x=0, y=230, w=360, h=120, color=GREEN, size=56),
            button("Garage Button", "GARAGE", "MainMenu.OpenGarage", x=-420, y=250, w=260, h=90, color=BLUE),
            button("Store Button", "STORE", "MainMenu.Shop_btn", x=420, y=250, w=260, h=90, color=ORANGE),
            button(
                "Settings Button", "SETTINGS", "MainMenu.Setting_btn", x=-520, y=-310, w=200, h=70, color=GREY, size=28
            ),
            button("Quit Button", "QUIT", "MainMenu.Quit_btn", x=-330, y=-310, w=160, h=70, color=RED, size=28),
        ],
    )
    # The top banner shows with the menu and goes when it closes.
    p["components"].append({"type": "BannerWhileShown", "slot": 1})
    return p


def series_card(name, caption, sub, call, x, y, color, lock=None):
    kids = [
        label("Caption", caption, y=-20, w=420, h=60, size=40),
        label("Hint", sub, y=40, w=420, h=40, size=26, color=[0.9, 0.9, 0.9, 1]),
    ]
    o = button(name, None, call, x=x, y=y, w=460, h=190, color=color, children=kids)
    return o if not lock else {"name": name + " Slot", "children": [o, lock]}


def lock_cover(name, id, call, price, what, x, y):
    # Opaque: the card it covers, title and all, must not show through.
    return button(
        name,
        None,
        call,
        x=x,
        y=y,
        w=460,
        h=190,
        color=[0.1, 0.1, 0.12, 1],
        id=id,
        children=[
            label("Locked", "LOCKED", y=-50, w=420, h=60, size=44, color=RED),
            label("Price", f"BUY FOR $ {price}", y=10, w=420, h=50, size=32, color=GOLD),
            label("What", what, y=58, w=420, h=36, size=26),
        ],
    )


def cash_popup(name, id, price):
    return image(
        name,
        color=[0.55, 0.08, 0.08, 0.96],
        y=0,
        w=640,
        h=220,
        active=False,
        id=id,
        children=[
            label("Message", "NOT ENOUGH CASH", y=-40, w=600, h=60, size=44, color=WHITE),
            label("Detail", f"You need $ {price}. Park more cars to earn it!", y=35, w=600, h=50, size=28),
        ],
    )


def series_panel():
    return panel(
        "Series Panel",
        "series",
        [
            title("CHOOSE A SERIES"),
            cash("seriesCash"),
            series_card(
                "Parking Modes", "PARKING", "5 modes, 20 levels each", "MainMenu.parkingModebtn", -260, -90, BLUE
            ),
            series_card("Driving Quiz", "ROAD SIGN QUIZ", "learn the signs", "MainMenu.drivingmode", 260, -90, GREEN),
            series_card(
                "Multiplayer",
                "MULTIPLAYER",
                "race a rival to the spot",
                "MainMenu.MultilvlModebtn",
                -260,
                130,
                ORANGE,
                lock=lock_cover(
                    "Multiplayer Lock",
                    "multiLock",
                    "MainMenu.MultiLvlModebtn_lock",
                    25000,
                    "opens the 20 rival race levels",
                    -260,
                    130,
                ),
            ),
            series_card(
                "Drift",
                "DRIFT",
                "slide into the spot",
                "MainMenu.DriftModebtn",
                260,
                130,
                RED,
                lock=lock_cover(
                    "Drift Lock",
                    "driftLock",
                    "MainMenu.DriftModebtn_lock",
                    40000,
                    "opens the 20 drift levels",
                    260,
                    130,
                ),
            ),
            cash_popup("Multiplayer Cash Popup", "multiPopup", 25000),
            cash_popup("Drift Cash Popup", "driftPopup", 40000),
            back("MainMenu.Seriesbackbtn"),
        ],
    )


def mode_panel():
    modes = [
        ("EASY", 1, GREEN),
        ("FUN", 2, BLUE),
        ("CRISMIS", 3, RED),
        ("ARCADE", 4, ORANGE),
        ("RIVAL", 6, [0.55, 0.25, 0.8, 1]),
    ]
    kids = [title("PARKING MODES"), cash("modeCash")]
    for i, (cap, m, col) in enumerate(modes):
        kids.append(
            button(f"Mode {m}", cap, "MainMenu.SelectMode", m, x=(i - 2) * 235, y=20, w=215, h=260, color=col, size=40)
        )
    kids.append(back("MainMenu.Modeback_btn"))
    return panel("Mode Panel", "modeSel", kids)


PAGE = 20  # levels on the grid's first page
# DARK as it looks over the menu's set, but opaque: the first page must not show through.
PAGE_DARK = [0.05, 0.065, 0.1, 1]


def level_page(more=10):
    # Levels 21 on, for the one mode that has them (Crismis): a page over the first, with its look.
    # Its tiles open by the mode's counter (LevelTiles), as the first page's do.
    p = panel(
        "Level Page 2",
        "levelPage2",
        [
            label("Title", "CRISMIS", y=-300, w=900, h=80, size=56, color=GOLD, id="levelPageTitle"),
            label("Hint", f"levels {PAGE + 1} to {PAGE + more}", y=-240, w=800, h=44, size=28),
            *level_grid(
                "MainMenu.EasyParkinglevels",
                "lvlGreen",
                n=more,
                with_markers=0,
                first=PAGE + 1,
                top=-70,
                gated_here=True,
            ),
            button(
                "Previous Page",
                f"< LEVELS 1-{PAGE}",
                "LevelPages.Close",
                x=-470,
                y=300,
                w=300,
                h=80,
                color=GREY,
                size=30,
                back=True,
            ),
        ],
        color=PAGE_DARK,
    )
    p["components"].append(level_tiles("lvlGreen", "", True, n=more, first=PAGE + 1, buttons=True))
    p["components"].append({"type": "Swipe", "onRight": {"call": "LevelPages.Close"}})  # back to the first page
    return p


def level_panel():
    return panel(
        "Level Panel",
        "levelSel",
        [
            label("Title", "EASY PARKING", y=-300, w=900, h=80, size=56, color=GOLD, id="levelTitle"),
            label("Hint", "finish a level to open the next", y=-240, w=800, h=44, size=28),
            cash("lvlCash"),
            *level_grid("MainMenu.EasyParkinglevels", "lvlGreen"),
            back("MainMenu.LvlBackbtn"),
            button(
                "Next Page",
                f"LEVELS {PAGE + 1}-{PAGE + 10} >",
                "LevelPages.Open",
                x=470,
                y=300,
                w=300,
                h=80,
                color=BLUE,
                size=30,
                id="levelNext",
                active=False,
            ),
            level_page(),
        ],
    ) | {
        "components": [
            rect(0, 0, FULL_W, FULL_H),
            {"type": "Image", "color": DARK},
            {"type": "LevelColors", **{f"Green{i + 1}": f"#lvlGreen{i + 1}" for i in range(19)}},
            level_tiles("lvlGreen", "", True),
            {
                "type": "LevelPages",
                "next": "#levelNext",
                "page": "#levelPage2",
                "title": "#levelPageTitle",
                "click": "#click",
                "firstLevel": PAGE + 1,
            },
            # A stroke to the left turns to the second page, where there is one.
            {"type": "Swipe", "onLeft": {"call": "LevelPages.Open"}},
        ]
    }


def dots_panel(name, id, heading, comp, prefix, n):
    if comp == "LevelColors_F":
        fields = {f"Green{i + 1}": f"#{prefix}{i + 1}" for i in range(n)}
    else:
        fields = {
            {"Arcadelevelcolor": "GreencolorArcadeMode", "Crislevelcolor": "GreencolorCrisMode"}[comp]: refs(prefix, n)
        }
    p = panel(name, id, [title(heading), *marker_dots(prefix, n), back("MainMenu.LvlBackbtn")])
    p["components"].append({"type": comp, **fields})
    return p


def list_panel(name, id, heading, cash_id, call, comp, prefix, back_call, rating, hint):
    kids = [title(heading), label("Hint", hint, y=-240, w=900, h=44, size=28)]
    if cash_id:
        kids.append(cash(cash_id))
    kids += level_grid(call, prefix)
    kids.append(back(back_call))
    p = panel(name, id, kids)
    p["components"].append({"type": comp, "GreenMultiPlayerMode": refs(prefix, 19)})
    p["components"].append(level_tiles(prefix, rating, False))
    return p


def garage_panel():
    kids = [
        label("Car Name", CARS[0][0], y=-300, w=700, h=80, size=52, color=GOLD, id="carName"),
        cash("totalCash"),
        {"name": "Drag Area", "components": [rect(0, -20, 760, 420), {"type": "TouchArea", "receiver": "#swipe"}]},
        button(
            "Previous Car",
            "<",
            "MainMenu.MoveLeft",
            x=-560,
            y=-20,
            w=110,
            h=140,
            color=GREY,
            size=64,
            id="prevCar",
            active=False,
        ),
        button("Next Car", ">", "MainMenu.MoveRight", x=560, y=-20, w=110, h=140, color=GREY, size=64, id="nextCar"),
        button(
            "Buy Car",
            None,
            "MainMenu.BuyCar",
            x=0,
            y=190,
            w=340,
            h=90,
            color=ORANGE,
            id="buyCar",
            active=False,
            children=[
                label("Caption", "BUY FOR $", x=-62, w=180, h=80, size=32, align="right"),
                label("Price", "", x=102, w=150, h=80, size=36, id="carPrice", align="left"),
            ],
        ),
        button(
            "Customize", "PAINT & RIMS", "MainMenu.OpenCustomization", x=-250, y=300, w=300, h=80, color=BLUE, size=30
        ),
        button("Select Car", "SELECT", "MainMenu.SelectCar", x=380, y=300, w=260, h=80, color=GREEN),
        back("MainMenu.CarSelectionBack"),
        image(
            "Car Cash Popup",
            color=[0.55, 0.08, 0.08, 0.96],
            w=620,
            h=160,
            active=False,
            id="carPopup",
            extra=[{"type": "HideAfter", "seconds": 2.5}],
            children=[label("Message", "NOT ENOUGH CASH FOR THIS CAR", w=600, h=60, size=34)],
        ),
    ]
    for c in range(len(CARS)):
        # The garage writes the bars from the car's handling record.
        # A caption and a bar per row; the fill is the car's share of the best in the range.
        rows = []
        for k, (row, cap) in enumerate(
            [("Speed", "SPEED"), ("Acceleration", "ACCEL"), ("Steering", "STEER"), ("Braking", "BRAKE")]
        ):
            # The caption's box ends where the track starts, so a long word (DİREKSİYON)
            # draws smaller rather than into the bar.
            o = label(row, cap, x=-65, y=-48 + 32 * k, w=150, h=30, size=23, align="left")
            # The track is inset from the box's right edge, so a full bar stays inside it.
            o["children"] = [
                image(
                    "Track", color=[1, 1, 1, 0.18], x=136, w=110, h=14, children=[image("Bar", color=GOLD, w=110, h=14)]
                )
            ]
            rows.append(o)
        kids.append(
            image(
                f"Spec {c + 1}",
                color=[0, 0, 0, 0.45],
                x=-470,
                y=-180,
                w=300,
                h=140,
                active=c == 0,
                id=f"spec{c}",
                children=rows,
            )
        )
    # The finish palette: a low strip under the car, so the car and its wheels
    # stay in sight. A tick as the first child of each palette button, a glow as
    # the first child of each buy button; only the previewed locked finish shows
    # its buy button, so each row's buy buttons share one place.
    paint_y, rim_y = 205, 300
    # Wide enough for the longest language's BUY on one line (SATIN AL $ 1000),
    # right of the last swatch and inside a 4:3 screen's edge.
    BUY_X, BUY_W = 482, 236
    pal = [
        label("Paint Heading", "PAINT", x=-565, y=paint_y, w=130, h=50, size=30, color=GOLD),
        label("Rims Heading", "RIMS", x=-565, y=rim_y, w=130, h=50, size=30, color=GOLD),
    ]

    def price_tag(y=22):
        # Shown on a swatch that is still to buy (SetAllLocks).
        return image(
            "Price",
            color=[0, 0, 0, 0.65],
            y=y,
            w=84,
            h=24,
            active=False,
            children=[label("Label", "$ 1000", w=84, h=24, size=18, color=GOLD)],
        )

    for i in range(7):
        x = -420 + i * 112
        tick = image("Tick", color=GOLD, x=36, y=-26, w=22, h=22, active=False)
        glow = image("Glow", color=[1, 1, 1, 0.25], w=250, h=64, active=False)
        # A light ring, so the dark swatch stands out from the dark strip.
        pal.append(image(f"Paint Ring {i + 1}", color=[0.85, 0.87, 0.9, 1], x=x, y=paint_y, w=100, h=72))
        pal.append(
            button(
                f"Paint {i + 1}",
                None,
                "MainMenu.NewSetColor",
                i,
                x=x,
                y=paint_y,
                w=94,
                h=66,
                color=PAINTS[i][1],
                id=f"colorBtn{i}",
                children=[tick, price_tag()],
            )
        )
        pal.append(
            button(
                f"Buy Paint {i + 1}",
                None,
                "MainMenu.UnlockCarColor",
                i,
                x=BUY_X,
                y=paint_y,
                w=BUY_W,
                h=60,
                color=ORANGE,
                id=f"colorBuy{i}",
                active=False,
                children=[glow, label("Label", "BUY $ 1000", w=BUY_W - 4, h=54, size=26)],
            )
        )
        tick = image("Tick", color=GOLD, x=36, y=-26, w=22, h=22, active=False)
        glow = image("Glow", color=[1, 1, 1, 0.25], w=250, h=64, active=False)
        pal.append(
            button(
                f"Rim {i + 1}",
                None,
                "MainMenu.NewSetRim",
                i,
                x=x,
                y=rim_y - 8,
                w=70,
                h=70,
                color=WHITE,
                picture=RIMS[i],
                id=f"rimBtn{i}",
                # The price under the rim, not over its face: a square button keeps the rim round.
                children=[tick, price_tag(y=46)],
            )
        )
        pal.append(
            button(
                f"Buy Rim {i + 1}",
                None,
                "MainMenu.UnlockCarRim",
                i,
                x=BUY_X,
                y=rim_y,
                w=BUY_W,
                h=60,
                color=ORANGE,
                id=f"rimBuy{i}",
                active=False,
                children=[glow, label("Label", "BUY $ 1000", w=BUY_W - 4, h=54, size=26)],
            )
        )
    pal.append(
        button("Done", "DONE", "MainMenu.CustomizationPanelBack", x=540, y=100, w=160, h=70, back=True, color=GREEN)
    )
    kids.append(
        {
            "name": "Customization Panel",
            "id": "custom",
            "active": False,
            "components": [rect(0, 0, 1280, 720), {"type": "Image", "color": [0, 0, 0, 0]}],
            "children": [
                image("Palette Backdrop", color=[0.06, 0.08, 0.12, 1], y=148 + FULL_H // 2, w=FULL_W, h=FULL_H),
                *pal,
            ],
        }
    )
    return panel("Garage Panel", "carSel", kids, color=[0, 0, 0, 0])


def store_panel():
    return panel(
        "Store Panel",
        "store",
        [
            title("STORE"),
            label("Tag", "more fun from our studio", y=-240, w=800, h=44, size=28),
            button("Watch Video", "WATCH A VIDEO", "MainMenu.Show_Rewarded", x=0, y=-130, w=520, h=100, color=GREEN),
            button("Sniper Game", "SNIPER MISSION", "MainMenu.OPenLInk", "store.pageA", x=-280, y=10, w=480, h=100),
            button("City Run Game", "CITY RUN", "MainMenu.OPenLInk", "store.pageB", x=280, y=10, w=480, h=100),
            button("Bike Game", "BIKE STUNTS", "MainMenu.BikeURL", x=-280, y=140, w=480, h=100, color=ORANGE),
            button("Truck Game", "TRUCK DRIVER", "MainMenu.OPenLInk", "store.pageD", x=280, y=140, w=480, h=100),
            back("MainMenu.ShopBack_btn"),
        ],
    )


# The settings rows: two columns of four, 88 apart with 80-high arrows, so each
# is a thumb's height (48 dp) on a phone held sideways; the box is wide for them.
ROW_STEP = 88
ROW_H = 80
SETTINGS_W = 1200
COLUMN_X = (-300, 300)


def choice_row(name, caption, op, text_id, x, y):
    """One setting: its name, a value between two arrows that step it, in a column centred on x."""
    return {
        "name": name,
        "children": [
            label("Caption", caption, x=x - 190, y=y, w=200, h=ROW_STEP, size=30, align="left"),
            button("Less", "<", "PlayerSettings." + op, -1, x=x - 40, y=y, w=80, h=ROW_H, color=GREY, size=36),
            label("Value", "", x=x + 95, y=y, w=180, h=ROW_STEP, size=30, color=GOLD, id=text_id),
            button("More", ">", "PlayerSettings." + op, 1, x=x + 230, y=y, w=80, h=ROW_H, color=GREY, size=36),
        ],
    }


PANEL = [0.07, 0.09, 0.13, 1]  # the settings pages hide the menu under them


def settings_panel():
    # 600 tall and a little low, so the menu's top banner never covers its title; over a dim
    # that fills the screen and all but hides the menu, so nothing of it peeks out round it.
    return panel(
        "Settings Panel",
        "settings",
        color=[0, 0, 0, 0.9],
        children=[
            image(
                "Box",
                color=PANEL,
                y=20,
                w=SETTINGS_W,
                h=600,
                children=[
                    label("Title", "SETTINGS", y=-250, w=600, h=64, size=50, color=GOLD),
                    button(
                        "Sound On",
                        "SOUND: ON",
                        "MainMenu.SoundOn",
                        x=-200,
                        y=-178,
                        w=360,
                        h=64,
                        color=GREEN,
                        id="soundOn",
                    ),
                    button(
                        "Sound Off",
                        "SOUND: OFF",
                        "MainMenu.SoundOff",
                        x=-200,
                        y=-178,
                        w=360,
                        h=64,
                        color=GREY,
                        id="soundOff",
                        active=False,
                    ),
                    button(
                        "Reload Ads",
                        "RELOAD ADS",
                        "MenuManager_1.ReloadAds",
                        x=200,
                        y=-178,
                        w=360,
                        h=64,
                        color=BLUE,
                        size=30,
                    ),
                    *(
                        choice_row(name, caption, op, text_id, COLUMN_X[i // 4], -96 + ROW_STEP * (i % 4))
                        for i, (name, caption, op, text_id) in enumerate(
                            [
                                ("Controls", "CONTROLS", "Scheme", "setScheme"),
                                ("Steering", "STEERING", "Steering", "setSteering"),
                                ("Music", "MUSIC", "Music", "setMusic"),
                                ("Effects", "EFFECTS", "Effects", "setEffects"),
                                ("Graphics", "GRAPHICS", "Quality", "setQuality"),
                                ("VSync", "VSYNC", "VSync", "setVSync"),
                                ("Text Size", "TEXT SIZE", "TextSize", "setTextSize"),
                                ("Ghost", "GHOST", "Ghost", "setGhost"),
                            ]
                        )
                    ),
                    button("Keys Button", "KEYS", "PlayerSettings.OpenKeys", x=-290, y=254, w=260, h=70, color=BLUE),
                    button(
                        "Language Button",
                        "LANGUAGE",
                        "PlayerSettings.OpenLanguages",
                        x=0,
                        y=254,
                        w=260,
                        h=70,
                        color=BLUE,
                    ),
                    button(
                        "Close Settings",
                        "CLOSE",
                        "MainMenu.SettingBack_btn",
                        x=290,
                        y=254,
                        w=260,
                        h=70,
                        color=RED,
                        back=True,
                    ),
                    keys_panel(),
                    language_panel(),
                ],
            )
        ],
    )


DRIVE_ACTIONS = 8  # the engine's driving actions, in its order


def keys_panel():
    kids = [
        label("Title", "DRIVING KEYS", y=-250, w=700, h=64, size=46, color=GOLD),
        label("Hint", "tap an action, then press its new key", y=-200, w=700, h=40, size=26),
    ]
    for a in range(DRIVE_ACTIONS):
        x, y = (-210 if a < 4 else 210), -130 + (a % 4) * 88
        kids.append(
            button(
                "Key %d" % (a + 1),
                None,
                "PlayerSettings.RebindKey",
                a,
                x=x,
                y=y,
                w=400,
                h=72,
                color=GREY,
                children=[label("Label", "", w=390, h=64, size=28, id="keyText%d" % a)],
            )
        )
    kids += [
        button("Reset Keys", "DEFAULTS", "PlayerSettings.ResetKeys", x=-200, y=245, w=300, h=70, color=ORANGE),
        button("Keys Back", "BACK", "PlayerSettings.CloseKeys", x=200, y=245, w=300, h=70, color=RED, back=True),
    ]
    return image("Keys Panel", color=PANEL, w=SETTINGS_W, h=600, active=False, id="keysPanel", children=kids)


LANGUAGES = 7  # the settings table's kLanguages: the system's, then each shipped one


def language_panel():
    """The language page: a button per language, its name filled in (and the chosen one lit) by PlayerSettings."""
    kids = [label("Title", "LANGUAGE", y=-250, w=700, h=64, size=46, color=GOLD)]
    for i in range(LANGUAGES):
        # The system's choice across the top, the languages two by two under it.
        x, y = (0, -160) if i == 0 else ((-210 if i % 2 else 210), -160 + ((i + 1) // 2) * 88)
        kids.append(
            button(
                "Language %d" % i,
                None,
                "PlayerSettings.Language",
                i,
                x=x,
                y=y,
                w=820 if i == 0 else 400,
                h=72,
                color=GREY,
                children=[label("Label", "", w=390 if i else 800, h=64, size=30, id="languageText%d" % i)],
            )
        )
    kids.append(
        button("Language Back", "BACK", "PlayerSettings.CloseLanguages", x=0, y=245, w=300, h=70, color=RED, back=True)
    )
    return image("Language Panel", color=PANEL, w=SETTINGS_W, h=600, active=False, id="languagePanel", children=kids)


def quit_panel():
    return panel(
        "Quit Panel",
        "quit",
        color=SHADE,
        children=[
            image(
                "Box",
                color=DARK,
                w=700,
                h=360,
                children=[
                    label("Question", "LEAVE THE GAME?", y=-90, w=640, h=70, size=48, color=GOLD),
                    label("Sub", "your progress is saved", y=-30, w=640, h=44, size=28),
                    button("Quit Yes", "YES", "MainMenu.QuitYes", x=-150, y=90, w=240, h=90, color=RED),
                    button("Quit No", "NO", "MainMenu.QuitNo", x=150, y=90, w=240, h=90, color=GREEN, back=True),
                ],
            )
        ],
    )


def popup_panel():
    return panel(
        "Popup Panel",
        "popup",
        color=SHADE,
        children=[
            image(
                "Box",
                color=DARK,
                w=760,
                h=380,
                children=[
                    label("Heading", "ENJOYING THE GAME?", y=-110, w=700, h=70, size=48, color=GOLD),
                    label("Sub", "a rating helps other drivers find us", y=-40, w=700, h=44, size=30),
                    button("Rate", "RATE US", "MainMenu.RateGame", x=-170, y=90, w=280, h=90, color=GREEN),
                    button("Later", "LATER", "MainMenu.PopupOff", x=170, y=90, w=280, h=90, color=GREY, back=True),
                ],
            )
        ],
    )


def bar(id):
    return {"include": "prefabs/menu/loading_bar.json", "id": id, "set": {"Rect.y": 260}}


def parking_loading():
    p = panel(
        "Parking Loading",
        "loadPark",
        [
            label("Heading", "LOADING...", y=-60, w=800, h=90, size=64, color=GOLD),
            label("Tip", "Tip: use the mirrors and go slow near the bay", y=40, w=1000, h=50, size=30),
            bar("parkBar"),
        ],
        color=[0.04, 0.05, 0.08, 1],
    )
    p["components"].append({"type": "LoadingSplash", "loadingbar": "#parkBar/Fill", "currentamount": 0, "speed": 50})
    return p


def rival_loading(name, id, heading, prefix, rival=True):
    # The drift list draws a rival as well, but no rival drives a drift level:
    # its screen shows the player's car alone, and the draw lands out of sight.
    you_x = -330 if rival else 0
    kids = [
        label("Heading", heading, y=-300, w=900, h=80, size=56, color=GOLD),
        image(
            "Cash Badge",
            color=[0, 0, 0, 0.5],
            x=500,
            y=-310,
            w=240,
            h=64,
            children=[
                label("Coin", "$", x=-90, w=40, h=56, size=40, color=GOLD),
                label("Amount", "0", x=10, w=200, h=56, size=36, id=f"{prefix}Money"),
            ],
        ),
        label("You", "YOU", x=you_x, y=-200, w=300, h=60, size=44),
    ]
    if rival:
        kids += [
            label("Versus", "VS", y=-20, w=200, h=100, size=80, color=RED),
            label("Rival", "RIVAL", x=330, y=-200, w=300, h=60, size=44),
            label("Searching", "finding a rival...", x=330, y=120, w=420, h=60, size=34, id=f"{prefix}Search"),
        ]
    else:
        kids.append(label("Searching", "getting the track ready...", y=160, w=600, h=60, size=34, id=f"{prefix}Search"))
    for c in range(7):
        kids.append(
            image(
                f"Player Car {c + 1}",
                color=PAINTS[0][1],
                picture=f"car_{c + 1}",
                x=you_x,
                y=-20,
                w=380,
                h=200,
                active=False,
                id=f"{prefix}Car{c + 1}",
            )
        )
    drawn = []
    for r in range(5):
        drawn.append(
            image(
                f"Rival Car {r + 1}",
                color=WHITE,
                picture=f"rival_{r + 1}",
                x=330,
                y=-20,
                w=380,
                h=200,
                active=False,
                id=f"{prefix}Rival{r + 1}",
            )
        )
        drawn.append(
            label(
                f"Rival Spec {r + 1}",
                f"RIVAL {r + 1}  SPEED " + "#" * (r + 1),
                x=330,
                y=120,
                w=420,
                h=50,
                size=30,
                id=f"{prefix}Spec{r + 1}",
            )
            | {"active": False}
        )
    kids += drawn if rival else [{"name": "Rival Side", "active": False, "children": drawn}]
    p = panel(name, id, kids, color=[0.04, 0.05, 0.08, 1])
    p["components"].append(
        {
            "type": "multi_loading",
            **{f"Car{c + 1}": f"#{prefix}Car{c + 1}" for c in range(7)},
            "Rival_map": f"#{prefix}Search",
            "rivalcars": refs(f"{prefix}Rival", 5),
            "rivalcars_specs": refs(f"{prefix}Spec", 5),
            "MoneyText": f"#{prefix}Money",
        }
    )
    return p


def canvas(name, id, order, children):
    return {
        "name": name,
        "id": id,
        "components": [rect(0, 0, 1280, 720), {"type": "Canvas", "order": order}],
        "children": children,
    }


def controller():
    c = {"type": "MainMenu"}
    c.update(
        {
            "MenuPnl": "#menuPnl",
            "Series_Selection": "#series",
            "ModeSelection": "#modeSel",
            "LevelSelection": "#levelSel",
            "LevelSelection2": "#funSel",
            "CrisMisModePanal": "#crisSel",
            "ArcadeModePanal": "#arcadeSel",
            "multiplayerlvl_selection": "#multiSel",
            "Driftlvl_selection": "#driftSel",
            "carSelection": "#carSel",
            "Store_pnl": "#store",
            "Setting_pnl": "#settings",
            "QuitPnl": "#quit",
            "Pop_upPanal": "#popup",
            "loading_Parking": "#loadPark",
            "Multiplayer_loading": "#loadMulti",
            "driftmode_loading": "#loadDrift",
            "MultiModeLvl_lock": "#multiLock",
            "DriftModeLvl_lock": "#driftLock",
            "multilock_popUp": "#multiPopup",
            "Driftlock_popUp": "#driftPopup",
            "menusound": "#music",
            "soundOnbtn": "#soundOn",
            "SoundofBtn": "#soundOff",
            "BtnSound": "#click",
            "totalCash": "#totalCash",
            "ModeCash": "#modeCash",
            "SeriesCash": "#seriesCash",
            "MultilvlCash": "#multiCash",
            "LvlCash": "#lvlCash",
            "MenuCash": "#menuCash",
            "Garage": "#garage",
            "_canvas": "#canvas",
            "previousCarBtn": "#prevCar",
            "playbtnevent": "#playEvent",
            "levelTitle": "#levelTitle",
            "levels": [f"#levelSel/Level {i + 1}" for i in range(20)],
            "colorsArray": [p[1] for p in PAINTS],
            "m_MainTextures": RIMS,
            "carMats": [f"#paint{c}" for c in range(7)],
            "alloyMats": [f"#rims{c}" for c in range(7)],
            "carPreviousSelectedColorIndex": [0] * 7,
            "carPreviousSelectedRimIndex": [0] * 7,
            "colorBtns": [f"#colorBtn{i}" for i in range(7)],
            "rimBtns": [f"#rimBtn{i}" for i in range(7)],
            "ColorPurchaseBtn": [f"#colorBuy{i}" for i in range(7)],
            "RimPurchaseBtn": [f"#rimBuy{i}" for i in range(7)],
            "_carsselection": [f"#car{c}" for c in range(7)],
            "nextCarBtn": "#nextCar",
            "buyCarBtn": "#buyCar",
            "carlock_popUp": "#carPopup",
            "customizationPanel": "#custom",
            "carPriceText": "#carPrice",
            "carNameText": "#carName",
        }
    )
    settings = {
        "type": "PlayerSettings",
        "schemeText": "#setScheme",
        "steeringText": "#setSteering",
        "musicText": "#setMusic",
        "effectsText": "#setEffects",
        "qualityText": "#setQuality",
        "vsyncText": "#setVSync",
        "textSizeText": "#setTextSize",
        "ghostText": "#setGhost",
        "keyTexts": ["#keyText%d" % a for a in range(DRIVE_ACTIONS)],
        "keysPanel": "#keysPanel",
        "languageTexts": ["#languageText%d" % i for i in range(LANGUAGES)],
        "languagePanel": "#languagePanel",
    }
    return {
        "name": "MenuController",
        "id": "menu",
        "components": [c, {"type": "MenuManager_1"}, settings],
        "children": [
            {
                "name": "Click Sound",
                "id": "click",
                "components": [{"type": "AudioSource", "clip": "click", "playOnEnable": False}],
            },
            # Shown on every press of PLAY; nothing draws it.
            {"name": "Play Pressed", "id": "playEvent", "active": False},
        ],
    }


def main_menu():
    ui = canvas(
        "Canvas",
        "canvas",
        0,
        [
            menu_panel(),
            series_panel(),
            mode_panel(),
            level_panel(),
            dots_panel("Fun Level Panel", "funSel", "FUN PARKING", "LevelColors_F", "funDot", 30),
            dots_panel("Crismis Level Panel", "crisSel", "CRISMIS", "Crislevelcolor", "crisDot", 29),
            dots_panel("Arcade Level Panel", "arcadeSel", "ARCADE", "Arcadelevelcolor", "arcadeDot", 29),
            list_panel(
                "Multiplayer Levels",
                "multiSel",
                "RIVAL RACE",
                "multiCash",
                "MainMenu.Multiplayer_Levels",
                "MultiPlayer_Levels",
                "multiGreen",
                "MainMenu.LvlBackbtnMulti",
                "Multi",
                "park before the rival car gets to the spot",
            ),
            list_panel(
                "Drift Levels",
                "driftSel",
                "DRIFT LEVELS",
                None,
                "MainMenu.Drift_Levels",
                "Drift_Levels",
                "driftGreen",
                "MainMenu.LvlBackbtnDrift",
                "Drift",
                "slide through the gates to the spot",
            ),
            garage_panel(),
            store_panel(),
            settings_panel(),
            quit_panel(),
            popup_panel(),
        ],
    )
    loading = canvas(
        "Loading Canvas",
        "loadingCanvas",
        10,
        [
            parking_loading(),
            rival_loading("Multiplayer Loading", "loadMulti", "RIVAL RACE", "mp"),
            rival_loading("Drift Loading", "loadDrift", "DRIFT", "dr", rival=False),
        ],
    )
    music = {
        "name": "Menu Music",
        "id": "music",
        "components": [
            {"type": "AudioSource", "clip": "menu_music", "loop": True, "playOnEnable": True, "volume": 0.6}
        ],
    }
    return {"name": "MainMenu", "objects": [materials(), garage_set(), controller(), music, ui, loading]}


def main():
    check = "--check" in sys.argv[1:]
    files = {"data/scenes/1_main_menu.json": jsonout.scene_text(main_menu())}
    stale = jsonout.sync(ROOT, files, check)
    if check and stale:
        print("out of date: " + ", ".join(stale))
        return 1
    print("%d files, %d %s" % (len(files), len(stale), "out of date" if check else "written"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
