"""The level tables: one row per level, in play order. See layouts.py for the keys."""

OBSTACLES = {  # the tag each kind of obstacle carries, as the mode's contact handler counts them
    "easy": {"barrier": "Hurdle", "wall": "Hurdle", "car": "Hurdle"},
    "parking": {"barrier": "hurdl", "wall": "Hurdle", "car": "cars"},
    "race": {"barrier": "hurdl", "wall": "Hurdle", "car": "crash"},
}


def lane(length, half=3.6, step=5.0, start=6):
    """Cones on both sides of a straight lane up to the spot."""
    return [[-half, start, -half, length - 2, step], [half, start, half, length - 2, step]]


def parked(x, z0, n, pitch=2.9, yaw=90):
    """A row of n parked cars from z0 on, `pitch` apart along z."""
    return [[x, z0 + i * pitch, yaw] for i in range(n)]


def parked_x(z, x0, n, pitch=2.9, yaw=0):
    """A row of n parked cars from x0 on, `pitch` apart along x."""
    return [[x0 + i * pitch, z, yaw] for i in range(n)]


def aside(row, dx, gap=None):
    """The row's spot moved `dx` metres across, into a gap between two parked cars: a
    straight drive from the start meets a neighbour, the car must steer into the bay.
    What stood where the bay and its neighbours now are is cleared away."""
    x, z = row["spot"][:2]
    row["spot"] = [x + dx, z] + row["spot"][2:]
    gap = gap or row.get("bay", {}).get("gap", 4.2)
    row["bay"] = {"gap": gap, "count": 1}
    if row.get("backstop"):
        row["backstop"] = [row["backstop"][0] + dx] + row["backstop"][1:]
    x0, x1 = x + dx - gap / 2 - 2.2, x + dx + gap / 2 + 2.2
    z0, z1 = z - 3.4, z + 3.4

    def clear(p):
        return not (x0 <= p[0] <= x1 and z0 <= p[1] <= z1)

    for key in ("cones", "cars", "blocks", "tyres"):
        if key in row:
            row[key] = [p for p in row[key] if clear(p)]
    lines = []
    for a, b, c, d, step in row.get("lines", []):
        if max(a, c) < x0 or min(a, c) > x1 or max(b, d) < z0 or min(b, d) > z1:
            lines.append([a, b, c, d, step])
            continue
        # Cut the line short of the bay, on the start's side.
        end = z0 - 0.4 if z > 0 else z1 + 0.4
        b2, d2 = (min(b, end), min(d, end)) if z > 0 else (max(b, end), max(d, end))
        if abs(d2 - b2) > 1:
            lines.append([a, b2, c, d2, step])
    if "lines" in row:
        row["lines"] = lines
    return row


# ---- Easy Parking: wide lots and gentle turns ------------------------------------------

EASY = [
    # 1: straight down the car park's aisle into the free bay of a row
    {
        "kind": "lot",
        "spot": [0, 28],
        "bay": {"gap": 4.6, "count": 2},
        "backstop": [0, 33.5, 6],
        "cones": [[-3.6, 20], [3.6, 20]],
        "cars": parked(-7.5, 8, 4, 3.0),
    },
    # 2: a longer lane, narrowing
    {
        "kind": "lot",
        "spot": [0, 34],
        "lines": [[-3.6, 6, -3.2, 32, 6.5], [3.6, 6, 3.2, 32, 6.5]],
        "backstop": [0, 39.5, 6],
    },
    # 3: a gentle bend to the right
    {
        "kind": "lot",
        "spot": [5, 36],
        "lines": [[-3.6, 6, 1.4, 34, 4], [3.6, 6, 8.6, 34, 4]],
        "backstop": [5, 41.5, 6],
        "fails": [[-10, 20, 8, 16]],
    },
    # 4: along the kerb on the right, between a car ahead and a car behind
    {
        "kind": "lot",
        "spot": [5.2, 30],
        "cars": [[5.2, 20, 0], [5.2, 37.2, 0], [-5.5, 18, 0], [-5.5, 34, 0]],
        "walls": [[7.4, 10, 7.4, 44], [-8, 44, 7.4, 44]],
        "lines": [[-8, 0, -8, 40, 4]],
    },
    # 5: into a bay on the right with one car beside it
    {
        "kind": "lot",
        "spot": [8, 26, 90],
        "bay": {"gap": 5.5, "count": 1},
        "lines": [[-5, 4, -5, 34, 5]],
        "walls": [[12.1, 18, 12.1, 34]],
    },
    # 6: a bend to the left round a cone island
    {
        "kind": "lot",
        "spot": [-8, 34],
        "lines": [[-4, 4, -12, 30, 4], [4, 4, -4, 32, 4]],
        "cones": [[0, 16], [-1, 20]],
        "backstop": [-8, 39.5, 6],
    },
    # 7: back straight into the spot behind you
    aside(
        {
            "kind": "lot",
            "spot": [0, -12, 180],
            "bay": {"gap": 4.4, "count": 1},
            "backstop": [0, -17.5, 6],
            "lines": [[-4.5, -10, -4.5, 14, 4], [4.5, -4, 4.5, 14, 4]],
            "cones": [[0, 18]],
        },
        2.6,
    ),
    # 8: a bay on the left between two cars
    {
        "kind": "lot",
        "spot": [-8, 30, -90],
        "bay": {"gap": 5.0, "count": 1},
        "lines": [[5, 4, 5, 38, 5]],
        "walls": [[-12.1, 22, -12.1, 38]],
    },
    # 9: reverse into a side bay you have just passed
    {
        "kind": "lot",
        "spot": [7.3, -7.5, 90],
        "bay": {"gap": 4.2, "count": 2},
        "walls": [[11.2, -20, 11.2, 4]],
        "lines": [[-4.5, -16, -4.5, 16, 4]],
        "cones": [[2, 16], [6, 16]],
    },
    # 10: a right-hand corner, the spot along the second street
    {
        "kind": "lot",
        "spot": [17, 27, 90],
        "solid": True,
        "walls": [[-4, -2, -4, 32], [-4, 32, 24, 32], [4, -2, 4, 22], [4, 22, 24, 22], [24, 22, 24, 32]],
        "cars": [[17, 30.2, 90], [12, 24, 90]],
    },
    # 11: a bay on the right, cars parked across the aisle
    {
        "kind": "lot",
        "spot": [7.4, 28, 90],
        "bay": {"gap": 4.4, "count": 2},
        "cars": parked(-7, 18, 5, 3.1),
        "walls": [[11.4, 14, 11.4, 42]],
        "lines": [[-5, 2, -5, 14, 4]],
    },
    # 12: a row of cars on the right, the free bay in the middle
    {
        "kind": "lot",
        "spot": [7.5, 30, 90],
        "bay": {"gap": 4.6, "count": 2},
        "lines": [[-4.5, 4, -4.5, 42, 4]],
        "walls": [[11.6, 16, 11.6, 44]],
    },
    # 13: straight between two parked cars, after a slalom
    aside(
        {
            "kind": "lot",
            "spot": [0, 34],
            "bay": {"gap": 4.6, "count": 1},
            "cones": [[-1.5, 10], [1.5, 18], [-1.5, 26]],
            "lines": [[-5, 4, -5, 30, 5], [5, 4, 5, 30, 5]],
            "backstop": [0, 39.5, 6],
            "fails": [[10.5, 18, 8, 22]],
        },
        2.4,
    ),
    # 14: a bay on the left among three cars a side, a row across the aisle
    {
        "kind": "lot",
        "spot": [-6.7, 30, -90],
        "bay": {"gap": 4.2, "count": 3},
        "cars": parked(6.2, 20, 6, 3.0),
        "walls": [[-10.6, 12, -10.6, 48], [-10.6, 48, 8, 48]],
        "lines": [[4, 2, 4, 16, 4]],
    },
    # 15: up the lane, round the end and back down into a spot beside the start
    {
        "kind": "lot",
        "spot": [9, 4, 180],
        "bay": {"gap": 4.4, "count": 1},
        "lines": [[4.5, -2, 4.5, 16, 3], [-5, -2, -5, 26, 4]],
        "walls": [[-5, 30, 14, 30], [14, 30, 14, -4]],
        "backstop": [9, -1.5, 5],
    },
    # 16: reverse into a bay behind you on the left (far enough back that a held reverse arc passes it)
    {
        "kind": "lot",
        "spot": [-7.2, -11.5, -90],
        "bay": {"gap": 3.6, "count": 2},
        "walls": [[-11.1, -25, -11.1, 2]],
        "lines": [[4.5, -18, 4.5, 18, 4]],
        "cones": [[-3, 18], [0, 18]],
        "cars": [[-7.2, 6, 90]],
    },
    # 17: a left-hand corner and a bay off the second street
    {
        "kind": "lot",
        "spot": [-16, 31],
        "bay": {"gap": 4.4, "count": 1},
        "walls": [[4, -2, 4, 37], [4, 37, -26, 37], [-5, -2, -5, 20], [-5, 20, -26, 20], [-26, 20, -26, 37]],
    },
    # 18: a chicane, then straight in between two cars
    {
        "kind": "lot",
        "spot": [0, 38],
        "bay": {"gap": 3.8, "count": 2},
        "blocks": [[-2.5, 12, 5, 0.6], [2.5, 22, 5, 0.6]],
        "lines": [[-5.5, 2, -5.5, 34, 4], [5.5, 2, 5.5, 34, 4]],
        "backstop": [0, 43.5, 14],
        "fails": [[-11.5, 18, 8, 24]],
    },
    # 19: a slalom, then a bay on the right
    {
        "kind": "lot",
        "spot": [7.2, 40, 90],
        "bay": {"gap": 4.0, "count": 2},
        "cones": [[-2, 8], [2, 14], [-2, 20], [2, 26]],
        "lines": [[-5.5, 2, -5.5, 48, 4]],
        "walls": [[11.1, 28, 11.1, 52], [-5.5, 50, 11.1, 50]],
    },
    # 20: the whole course: a slalom, the turn at the end and a tight bay beside the start
    {
        "kind": "lot",
        "spot": [9.5, 6, 180],
        "bay": {"gap": 3.4, "count": 2},
        "cones": [[-1.5, 10], [1.5, 16], [-1.5, 22]],
        "lines": [[5, -4, 5, 20, 3], [-5, -4, -5, 30, 4]],
        "walls": [[-5, 34, 15, 34], [15, 34, 15, -4]],
        "backstop": [9.5, 0.5, 5],
    },
]

# ---- Fun Parking: ramps, lifts and platforms ------------------------------------------


def lift_pen(z=8, x=0):
    """Walls either side of a lift's tower at (x, z): the way on is up."""
    return [[x - 3.2, z + 8, x - 16, z + 8], [x + 3.2, z + 8, x + 16, z + 8]]


def ferry_pens(z=8, cars=(), way_off=2.6):
    """Walls round a moving platform at z that carries the car 12 m to the right
    over the harbour (`ferry_channel`); the car leaves by a gap `way_off` either
    side of where it is set down. The route hints are the platform's own: one on
    its deck, past the trigger that starts the ride, so it rides along, and one
    beyond the far gap."""
    return [
        [-8, z - 0.5, -1.7, z - 0.5],
        [1.7, z - 0.5, 8.2, z - 0.5],
        [-8, z - 0.5, -8, z + 7.5],
        [22, z - 0.5, 22, z + 7.5],
        [-8, z + 7.5, 12 - way_off, z + 7.5],
        [12 + way_off, z + 7.5, 22, z + 7.5],
        [-8, z - 12, -8, z - 0.5],
        [8.2, z - 12, 8.2, z - 0.5],
    ]


def ferry_channel(z=8):
    """The harbour between the platform's two stops: only its deck crosses it."""
    return [[6, z + 3.5, 7, 8]]


FUN = [
    # 1: straight down the quay between the containers
    {
        "kind": "lot",
        "spot": [0, 32],
        "backstop": [0, 37.5, 6],
        "containers": [[-5.5, 8, 90], [5.5, 8, 90], [-5.5, 18, 90], [5.5, 20, 90], [-5.5, 28, 90]],
    },
    # 2: over the spikes, hold on the first point, then on to the second
    {
        "kind": "lot",
        "cones": [[-3.6, 6], [3.9, 14.667], [-3.9, 32]],
        "blocks": [[4.3, 6, 2, 0.5], [-4.3, 23.333, 2, 0.5], [4.6, 32, 2, 0.5]],
        "cars": [[-4.5, 14.667], [4.2, 23.333]],
        "backstop": [0, 39.5, 6],
        "pointer": [0, 4],
        "props": [["spikes", 0, 9], ["two_point_park", 0, 24]],
    },
    # 3: spikes, the barrier gate and its tyres, then the two points
    {
        "kind": "lot",
        "cones": [[-3.6, 6], [3.9, 14], [-3.9, 30]],
        "blocks": [[4.3, 6, 2, 0.5], [-4.3, 22, 2, 0.5], [5.8, 30, 2, 0.5]],
        "cars": [[-4.5, 14], [4.2, 22], [-4.2, 38]],
        "backstop": [2.6, 45.5, 6],
        "pointer": [0, 4],
        "props": [["spikes", 0, 8], ["barriers", 0, 18], ["two_point_park", 2.6, 30]],
    },
    # 4: turn left onto the first point, then straight on to the second
    {
        "kind": "lot",
        "props": [["two_point_park", -7, 16, -90]],
        "lines": [[5, 0, 5, 24, 4], [-2, 8, -20, 8, 4]],
        "walls": [[5, 24, -24, 24]],
        "pointer": [0, 3],
    },
    # 5: a spike strip, then a bay on the right among cars
    {
        "kind": "lot",
        "spot": [-7.4, 28, -90],
        "bay": {"gap": 4.4, "count": 2},
        "props": [["spikes", 0, 10]],
        "blocks": [[1.8, 16, 2, 0.5]],
        "walls": [[-11.4, 14, -11.4, 42]],
        "lines": [[5, 2, 5, 40, 4]],
        "pointer": [0, 3],
        "destny": [-7.4, 28],
        "fails": [[10.5, 22, 8, 30]],
    },
    # 6: the barrier and tyres, then a two-point park
    {
        "kind": "lot",
        "props": [["barriers", 0, 14], ["two_point_park", 2.2, 26]],
        "lines": [[-4.5, 0, -4.5, 40, 5], [4.5, 0, 4.5, 40, 5]],
        "backstop": [2.2, 41.5, 6],
        "cars": [[-7, 36], [7, 36]],
        "fails": [[-10.5, 16, 8, 28]],
    },
    # 7: a narrow slalom to the first point, a tight pair of cars at the second
    {
        "kind": "lot",
        "props": [["two_point_park_plain", 2, 22]],
        "blocks": [[-2.6, 8, 3, 0.5], [2.6, 14, 3, 0.5]],
        "cars": [[-0.8, 32, 0], [4.8, 32, 0]],
        "lines": [[-4.5, 0, -4.5, 30, 4], [4.5, 0, 4.5, 27, 4]],
        "backstop": [2, 37.5, 8],
        "fails": [[10.5, 18, 8, 30]],
    },
    # 8: spikes, barrier and tyres, two points, a tight bay at the end
    {
        "kind": "lot",
        "props": [["spikes", 0, 4], ["barriers", 0, 16], ["two_point_park", 2.2, 26]],
        "cars": [[-0.6, 36, 0], [5.0, 36, 0], [-6, 24], [6.4, 28]],
        "lines": [[-4.5, 0, -4.5, 32, 4], [4.5, 0, 4.5, 22, 4]],
        "backstop": [2.2, 41.5, 10],
    },
    # 9: stop in the bay on the ramp and it tilts you up
    {
        "kind": "lot",
        "props": [["ramp", 4.5, 18]],
        "rampspots": [[4.5, 18]],
        "vias": [[4.5, 11]],
        "walls": [[1.3, 26, -12, 26], [7.7, 26, 20, 26]],
        "lines": [[-4, 0, -4, 16, 3.5], [8.5, 0, 8.5, 12, 3.5]],
    },
    # 10: stop in the bay on the lift and it takes you up to the roof
    {
        "kind": "lot",
        "lifts": [[4.5, 20]],
        "vias": [[4.5, 7]],
        "walls": lift_pen(20, 4.5),
        "lines": [[-4, 0, -4, 18, 3.5], [8, 0, 8, 10, 3.5]],
    },
    # 11: the platform carries you across to the spot
    {
        "kind": "lot",
        "spot": [12, 26],
        "props": [["platform", 0, 8]],
        "walls": ferry_pens(8),
        "fails": ferry_channel(8),
    },
    # 12: the platform across, into a bay between two cars
    {
        "kind": "lot",
        "spot": [12, 34],
        "bay": {"gap": 4.4, "count": 1},
        "props": [["platform", 0, 12]],
        "walls": ferry_pens(12),
        "fails": ferry_channel(12),
        "cones": [[16, 39], [8, 39]],
        "containers": [[-12, 30, 0]],
    },
    # 13: up, round the end and back down onto two points
    {
        "kind": "lot",
        "props": [["two_point_park", 9, 12, 180]],
        "lines": [[4.5, -8, 4.5, 16, 3], [-6, -4, -6, 30, 4]],
        "walls": [[-6, 34, 15, 34], [15, 34, 15, -10], [4.5, -10, 15, -10]],
    },
    # 14: a lift off to the left behind a row of cars
    {
        "kind": "lot",
        "lifts": [[-9, 22]],
        "vias": [[-9, 17]],
        "walls": [[-5.8, 30, 8, 30], [-12.2, 30, -24, 30]],
        "cars": [[-15, 8, 0], [-3, 14, 0]],
        "lines": [[4, 0, 4, 28, 4]],
        "cones": [[-14, 18], [-14, 15]],
    },
    # 15: an S-bend to a lift off to the right
    {
        "kind": "lot",
        "lifts": [[9, 20]],
        "vias": [[9, 15]],
        "walls": [[5.8, 28, -8, 28], [12.2, 28, 22, 28]],
        "lines": [[-4, 0, -4, 24, 4], [4, 0, 4, 4, 4]],
        "cones": [[14, 12], [14, 6]],
    },
    # 16: a ramp off to the right, after a slalom
    {
        "kind": "lot",
        "props": [["ramp", 8, 24]],
        "rampspots": [[8, 24]],
        "vias": [[8, 14]],
        "walls": [[4.8, 32, -8, 32], [11.2, 32, 22, 32]],
        "cones": [[-1.5, 5], [1.5, 9], [12, 20]],
        "lines": [[-4.5, 0, -4.5, 28, 4]],
    },
    # 17: through the barrier, up the ramp
    {
        "kind": "lot",
        "props": [["barrier", 0, 12], ["ramp", 4, 28]],
        "rampspots": [[4, 28]],
        "vias": [[0, 13], [4, 23]],
        "walls": [[0.8, 36, -12, 36], [7.2, 36, 20, 36]],
        "lines": [[-4, 0, -4, 26, 4], [4, 0, 4, 14, 4]],
    },
    # 18: weave through the blocks to the lift, then the roof
    {
        "kind": "lot",
        "lifts": [[-4.5, 24]],
        "vias": [[-4.5, 11]],
        "walls": lift_pen(24, -4.5),
        "blocks": [[-2.5, 2.5, 3, 0.5], [2.5, 6, 3, 0.5]],
        "lines": [[-8, 0, -8, 14, 3.5], [5, 0, 5, 22, 3.5]],
    },
    # 19: spikes, the platform across, a bay between cars
    {
        "kind": "lot",
        "spot": [12, 30],
        "bay": {"gap": 4.0, "count": 2},
        "props": [["spikes", 0, 3], ["platform", 0, 10]],
        "walls": ferry_pens(10),
        "fails": ferry_channel(10),
        "pointer": [-3, 1],
    },
    # 20: both at once: a barrier, the platform across, then up the lift to the roof
    {
        "kind": "lot",
        "props": [["barrier", 0, 10], ["platform", 0, 14]],
        "lifts": [[12, 35]],
        "walls": ferry_pens(14, way_off=3.6) + lift_pen(35, 12),
        "fails": ferry_channel(14),
        "pointer": [-3, 2],
    },
]

# ---- Crismis: a winter town -----------------------------------------------------------


def town(street=7.2, length=40, z0=-4, gaps=(), houses=True, side_gaps=None):
    """A street of snow banks with houses behind them. `gaps` are [side, z, width] openings
    in a bank (driveways); the row fills "banks" and "homes"."""
    half = street / 2 + 0.6
    banks, homes = [], []
    for side in (-1, 1):
        cuts = sorted([(g[1] - g[2] / 2, g[1] + g[2] / 2) for g in gaps if g[0] == side])
        z = z0
        for a, b in cuts + [(length, length)]:
            if a - z > 0.5:
                banks.append([side * half, z, side * half, a])
            z = b
        if houses:
            z = z0 + 1
            while z + 6 <= length:
                if not any(a - 1 < z + 6 and z < b + 1 for a, b in cuts):
                    homes.append([side * (half + 5.5), z + 3, 6, 6])
                z += 8
    return {"banks": banks, "homes": homes}


def driveway(side, z, gap, street=7.2, depth=6.0, back=3.8):
    """A spot off the street between two houses, `gap` apart; returns spot, houses, back wall
    (`back` metres behind the bay's middle)."""
    x = side * (street / 2 + 1.2 + 2.7)
    hz = gap / 2 + depth / 2
    return {
        "spot": [x, z, 90 * side],
        "houses": [[x, z - hz, 5.4, depth], [x, z + hz, 5.4, depth]],
        "walls": [[x + side * back, z - gap / 2, x + side * back, z + gap / 2]],
    }


def merge(*parts, **extra):
    out = {"kind": "winter"}
    for p in parts + (extra,):
        for k, v in p.items():
            if isinstance(v, list) and k in out and k not in ("spot", "start"):
                out[k] = out[k] + v
            else:
                out[k] = v
    return out


def crismis_levels():
    L = []
    # 1: down the snowy street to the spot
    L.append(merge(town(7.2, 34), spot=[0, 28], backstop=[0, 33.5, 6], trees=[[-12, 36], [12, 36]]))
    # 2: a longer street, cars parked on the right
    L.append(
        merge(
            town(8.0, 42), spot=[0, 36], cars=[[2.6, 12, 0], [2.6, 20, 0]], backstop=[0, 41.5, 6], snowmen=[[-2.5, 40]]
        )
    )
    # 3: cars on both sides, the spot off to the right at the end, beside a snowman
    L.append(
        merge(
            town(10.4, 46),
            spot=[2.4, 40],
            cars=[[3.6, 10, 0], [-3.6, 18, 0], [3.6, 26, 0]],
            backstop=[2.4, 45.5, 5],
            snowmen=[[-2.6, 40]],
            blocks=[[-2.6, 40, 1.0, 1.0]],
        )
    )
    # 4: into the driveway on the right
    L.append(merge(town(8.0, 40, gaps=[[1, 22, 5.4]]), driveway(1, 22, 5.6, 8.0), backstop=[0, 40.5, 9]))
    # 5: into the driveway on the left, a snowman in the way
    L.append(
        merge(
            town(8.0, 42, gaps=[[-1, 26, 5.2]]),
            driveway(-1, 26, 5.2, 8.0, back=4.1),
            backstop=[0, 42.5, 9],
            snowmen=[[1.5, 12]],
            blocks=[[1.5, 12, 1.0, 1.0]],
        )
    )
    # 6: round the snow banks of a slalom to the end
    L.append(
        merge(
            town(9.0, 54),
            spot=[0, 48],
            blocks=[[-2.4, 12, 3.5, 1.2], [2.4, 22, 3.5, 1.2], [-2.4, 31, 3.5, 1.2], [2.4, 40, 3.5, 1.2]],
            backstop=[0, 53.5, 9],
        )
    )
    # 7: a driveway past a row of cars across the street
    L.append(
        merge(
            town(9.0, 44, gaps=[[1, 28, 5.0]]),
            driveway(1, 28, 5.0, 9.0),
            backstop=[0, 44.5, 10],
            cars=[[-3.2, 12, 0], [-3.2, 20, 0], [-3.2, 36, 0]],
        )
    )
    # 8: right at the corner, the spot down the side street
    L.append(
        {
            "kind": "winter",
            "spot": [18, 28, 90],
            "solid": True,
            "banks": [[-4.2, -4, -4.2, 33], [-4.2, 33, 26, 33], [4.2, -4, 4.2, 22], [4.2, 22, 26, 22]],
            "houses": [[-10, 6, 6, 6], [-10, 16, 6, 6], [-10, 26, 6, 6], [10, 8, 6, 6], [18, 14, 6, 6]],
            "walls": [[26, 22, 26, 33]],
            "cars": [[12, 31, 90]],
            "trees": [[0, 38], [8, 38]],
        }
    )
    # 9: past the square's Christmas tree, then left into a bay among the cars round it
    L.append(
        {
            "kind": "winter",
            "spot": [-9, 26, -90],
            "bay": {"gap": 4.6, "count": 1},
            "trees": [[2.5, 12]],
            "blocks": [[2.5, 12, 3, 3]],
            "banks": [[-13.5, -4, -13.5, 40], [8, -4, 8, 40], [-13.5, 40, 8, 40]],
            "houses": [[-19, 10, 6, 8], [-19, 30, 6, 8], [14, 10, 6, 8], [14, 30, 6, 8]],
            "snowmen": [[4, 34]],
        }
    )
    # 10: back into the driveway you have just passed (beyond a held reverse arc)
    L.append(
        merge(
            town(8.0, 30, z0=-20, gaps=[[1, -11, 5.0]]),
            driveway(1, -11, 5.0, 8.0, back=4.1),
            backstop=[0, 30.5, 9],
            trees=[[-2, 26]],
            blocks=[[-2, 26, 0.6, 0.6]],
        )
    )
    # 11: up the street, round the tree at the end and back into the spot beside the start
    L.append(
        {
            "kind": "winter",
            "spot": [9, 4, 180],
            "bay": {"gap": 4.6, "count": 1},
            "banks": [[4.5, -4, 4.5, 18], [-5, -4, -5, 30], [-5, 30, 14, 30], [14, 30, 14, -4]],
            "houses": [[-11, 4, 6, 6], [-11, 14, 6, 6], [-11, 24, 6, 6], [20, 8, 6, 6], [20, 20, 6, 6]],
            "backstop": [9, -1.5, 5],
            "trees": [[5, 26]],
        }
    )
    # 12: a narrower street, driveway on the left between two cars
    L.append(
        merge(
            town(7.6, 44, gaps=[[-1, 30, 5.4]]),
            driveway(-1, 30, 4.8, 7.6, back=4.1),
            backstop=[0, 44.5, 9],
            cars=[[2.6, 14, 0], [2.6, 40, 0]],
        )
    )
    # 13: a square with a Christmas tree in the middle, the spot beyond it
    L.append(
        {
            "kind": "winter",
            "spot": [0, 40],
            "bay": {"gap": 4.6, "count": 2},
            "trees": [[0, 18]],
            "blocks": [[0, 18, 3, 3]],
            "banks": [[-12, 0, -12, 46], [12, 0, 12, 46], [-12, 46, 12, 46]],
            "houses": [[-18, 10, 6, 8], [18, 10, 6, 8], [-18, 30, 6, 8], [18, 30, 6, 8]],
            "snowmen": [[-6, 6], [6, 6]],
            "fails": [[-7.5, 29, 4, 5], [7.5, 29, 4, 5]],
        }
    )
    # 14: a bent street: right, then left, to the spot
    L.append(
        {
            "kind": "winter",
            "spot": [10, 42],
            "banks": [
                [-4, -4, -4, 18],
                [-4, 18, 6, 28],
                [6, 28, 6, 48],
                [4, -4, 4, 14],
                [4, 14, 14, 24],
                [14, 24, 14, 48],
            ],
            "backstop": [10, 47.5, 8],
            "houses": [[-10, 6, 6, 6], [10, 4, 6, 6], [-4, 34, 6, 6], [20, 34, 6, 6]],
        }
    )
    # 15: a snow-bank chicane, then a driveway on the right
    L.append(
        merge(
            town(9.0, 46, gaps=[[1, 36, 5.0]]),
            driveway(1, 36, 4.6, 9.0, back=4.1),
            backstop=[0, 46.5, 10],
            blocks=[[-2.2, 10, 4.2, 1.2], [2.2, 20, 4.2, 1.2]],
        )
    )
    # 16: the T-junction: right, and into a gap between two cars
    L.append(
        {
            "kind": "winter",
            "spot": [14, 33.5],
            "bay": {"gap": 4.4, "count": 1},
            "banks": [[-4, -4, -4, 24], [4, -4, 4, 24], [-4, 24, -20, 24], [4, 24, 22, 24], [-20, 38, 22, 38]],
            "houses": [[-10, 8, 6, 8], [10, 8, 6, 8], [-12, 44, 8, 6], [4, 44, 8, 6]],
            "cars": [[-10, 33, 0]],
            "trees": [[-18, 31]],
        }
    )
    # 17: reverse into a driveway on the left behind you (beyond a held reverse arc)
    L.append(
        merge(
            town(8.0, 24, z0=-22, gaps=[[-1, -13, 5.0]]),
            driveway(-1, -13, 4.6, 8.0, back=4.1),
            backstop=[0, 24.5, 9],
            cars=[[2.6, -2, 0]],
        )
    )
    # 18: parked cars on both sides, the spot between two of them
    L.append(
        merge(
            town(10.0, 44),
            spot=[-3, 30],
            bay={"gap": 4.4, "count": 1},
            backstop=[0, 44.5, 11],
            cars=[[3.5, 14, 0], [3.5, 24, 0], [-3, 14, 0]],
        )
    )
    # 19: left at the corner into a driveway on the far side
    L.append(
        {
            "kind": "winter",
            "spot": [-16, 38.5],
            "bay": {"gap": 4.2, "count": 1},
            "banks": [[4.2, -4, 4.2, 44], [4.2, 44, -26, 44], [-4.2, -4, -4.2, 24], [-4.2, 24, -26, 24]],
            "houses": [
                [10, 8, 6, 6],
                [10, 20, 6, 6],
                [-10, 10, 6, 6],
                [-22, 16, 6, 6],
                [-24, 50, 6, 6],
                [-8, 50, 6, 6],
            ],
            "walls": [[-26, 24, -26, 44], [-20, 42.6, -12, 42.6]],
        }
    )
    # 20: a long street of cars, the driveway at the end on the right
    L.append(
        merge(
            town(8.4, 50, gaps=[[1, 40, 4.8]]),
            driveway(1, 40, 4.4, 8.4),
            backstop=[0, 50.5, 10],
            cars=[[2.8, 10, 0], [-2.8, 18, 0], [2.8, 26, 0], [-2.8, 32, 0]],
        )
    )
    # 21: up, round and back down into a tight spot by the start
    L.append(
        {
            "kind": "winter",
            "spot": [-9.2, 4, 180],
            "bay": {"gap": 4.0, "count": 1},
            "banks": [[-4.5, -4, -4.5, 20], [5, -4, 5, 30], [5, 30, -14.5, 30], [-14.5, 30, -14.5, -4]],
            "houses": [[11, 4, 6, 6], [11, 14, 6, 6], [-20, 8, 6, 6], [-20, 20, 6, 6]],
            "blocks": [[0, 14, 1.2, 1.2]],
            "snowmen": [[0, 14]],
            "backstop": [-9.2, -1.5, 5],
        }
    )
    # 22: reverse down the street into the gap between two cars
    L.append(
        merge(
            town(8.0, 20, z0=-24),
            spot=[-1.6, -14, 180],
            bay={"gap": 4.2, "count": 1},
            backstop=[0, -19.5, 9],
            cars=[[2.4, -4, 0]],
            trees=[[0, 18]],
        )
    )
    # 23: a narrow street with a driveway on the left
    L.append(
        merge(
            town(7.6, 50, gaps=[[-1, 40, 5.0]]),
            driveway(-1, 40, 4.6, 7.6),
            backstop=[0, 50.5, 8],
            blocks=[[-1.6, 14, 2.4, 1.0], [1.9, 28, 1.8, 1.0]],
        )
    )
    # 24: the square again, tighter, the spot between cars to the left of the tree
    L.append(
        {
            "kind": "winter",
            "spot": [-6, 40],
            "bay": {"gap": 4.0, "count": 2},
            "trees": [[0, 20]],
            "blocks": [[0, 20, 4, 4], [8, 30, 1.2, 4]],
            "banks": [[-13, 0, -13, 46], [13, 0, 13, 46], [-13, 46, 13, 46]],
            "houses": [[-19, 12, 6, 8], [19, 12, 6, 8], [-19, 32, 6, 8]],
            "snowmen": [[6, 8]],
            "fails": [[-7, 12, 4, 5]],
        }
    )
    # 25: an S through the houses to a driveway
    L.append(
        {
            "kind": "winter",
            "spot": [16.5, 38, 90],
            "banks": [
                [-4, -4, -4, 20],
                [-4, 20, 4, 28],
                [4, 28, 4, 46],
                [4.2, -4, 4.2, 12],
                [4.2, 12, 12, 20],
                [12, 20, 12, 34],
                [12, 42, 12, 46],
                [4, 46, 12, 46],
            ],
            "houses": [[16.5, 30.6, 5.4, 5], [16.5, 45.4, 5.4, 5], [-10, 8, 6, 6], [12, 4, 6, 6]],
            "walls": [[20.6, 33, 20.6, 43]],
        }
    )
    # 26: reverse into a driveway on the right with cars across
    L.append(
        merge(
            town(7.6, 24, z0=-24, gaps=[[1, -12, 4.6]]),
            driveway(1, -12, 4.0, 7.6),
            backstop=[0, 24.5, 9],
            cars=[[-2.6, -4, 0], [-2.6, 6, 0]],
        )
    )
    # 27: the T-junction, left, a tight gap
    L.append(
        {
            "kind": "winter",
            "spot": [-14, 33.5],
            "bay": {"gap": 4.0, "count": 1},
            "banks": [[-4, -4, -4, 24], [4, -4, 4, 24], [-4, 24, -22, 24], [4, 24, 20, 24], [-22, 38.5, 20, 38.5]],
            "houses": [[-10, 8, 6, 8], [10, 8, 6, 8]],
            "cars": [[8, 33, 0]],
            "trees": [[14, 31]],
        }
    )
    # 28: a chicane of cars, then a tight driveway on the right
    L.append(
        merge(
            town(8.0, 48, gaps=[[1, 34, 4.4]]),
            driveway(1, 34, 3.8, 8.0),
            backstop=[0, 48.5, 9],
            cars=[[-2.2, 8, 0], [2.2, 16, 0], [-2.2, 24, 0], [-2.2, 42, 0]],
        )
    )
    # 29: round the square and back into a spot facing the way you came
    L.append(
        {
            "kind": "winter",
            "spot": [7.9, 6, 180],
            "bay": {"gap": 4.2, "count": 1},
            "blocks": [[0, 20, 5, 10]],
            "trees": [[0, 17], [0, 23]],
            "banks": [
                [-11, -4, -11, 38],
                [13.5, -4, 13.5, 38],
                [-11, 38, 13.5, 38],
                [2.6, -4, 2.6, 10],
                [13.5, -4, 2.6, -4],
            ],
            "houses": [[-17, 10, 6, 8], [19.5, 10, 6, 8], [-17, 30, 6, 8], [19.5, 30, 6, 8]],
        }
    )
    # 30: the last street: a slalom, the corner and the tightest gap in town
    L.append(
        {
            "kind": "winter",
            "spot": [17, 39.5],
            "bay": {"gap": 4.0, "count": 1},
            "banks": [
                [-4.5, -4, -4.5, 34],
                [4.5, -4, 4.5, 24],
                [4.5, 24, 28, 24],
                [-4.5, 34, -4.5, 44],
                [-4.5, 44.5, 28, 44.5],
                [28, 24, 28, 44.5],
            ],
            "blocks": [[-2.3, 7, 2.4, 1.0], [2.3, 17, 2.4, 1.0]],
            "houses": [[-10, 8, 6, 8], [10, 10, 6, 8]],
            "trees": [[24, 30]],
        }
    )
    return L


CRISMIS = crismis_levels()

# ---- Arcade: spikes, barriers and moving hurdles ------------------------------------------


def pits(*boxes):
    """Fail zones: [x, z, w, d] each."""
    return [list(b) for b in boxes]


ARCADE = [
    # 1: straight over the spikes between two pits
    {
        "kind": "lot",
        "spot": [0, 36],
        "props": [["spikes", 0, 14]],
        "backstop": [0, 41.5, 6],
        "tyres": [[-4.5, 6], [4.5, 6], [-4.5, 14], [-4.5, 22], [-4.5, 30], [4.5, 30]],
        "fails": pits([11, 20, 8, 20]),
    },
    # 2: arrow, spikes, the barrier with its tyres and the hurdle that drops
    {
        "kind": "lot",
        "spot": [0, 36],
        "cones": [[-3.6, 6], [3.9, 14.667], [-3.9, 34]],
        "blocks": [[4.3, 6, 2, 0.5], [-4.3, 23.333, 2, 0.5], [4.6, 34, 2, 0.5]],
        "cars": [[-4.5, 14.667], [4.2, 23.333]],
        "backstop": [0, 41.5, 6],
        "pointer": [0, 4],
        "destny": [0, 36],
        "fails": pits([14, 17, 8, 16]),
        "props": [["arrow_off", 0, 6], ["spikes", 0, 9], ["barriers", 0, 18], ["hurdle", 0, 28]],
    },
    # 3: spikes, a barrier, the hurdle
    aside(
        {
            "kind": "lot",
            "spot": [0, 40],
            "cones": [[-3.6, 6], [3.9, 14], [-3.9, 30], [3.6, 38]],
            "blocks": [[4.3, 6, 2, 0.5], [-4.3, 22, 2, 0.5], [4.6, 30, 2, 0.5]],
            "cars": [[-4.5, 14], [4.2, 22], [-4.2, 38]],
            "backstop": [0, 45.5, 6],
            "pointer": [0, 4],
            "destny": [0, 40],
            "fails": pits([14, 20, 8, 16]),
            "props": [["spikes", 0, 8], ["barrier", 0, 18], ["hurdle", 0, 30]],
        },
        2.4,
    ),
    # 4: a maze of pits, a barrier at its end
    {
        "kind": "lot",
        "spot": [6, 42],
        "props": [["barrier", 6, 34]],
        "backstop": [6, 47.5, 6],
        "fails": pits([6, 12, 10, 6], [-6, 24, 10, 6], [14, 26, 6, 12]),
        "lines": [[-6, 2, -6, 16, 4]],
        "cones": [[10, 40], [2, 40]],
    },
    # 5: reverse over the spikes into the bay behind
    aside(
        {
            "kind": "lot",
            "spot": [0, -14, 180],
            "bay": {"gap": 4.2, "count": 1},
            "props": [["spikes", 0, -6, 180]],
            "backstop": [0, -19.5, 8],
            "lines": [[-4.5, -12, -4.5, 12, 4], [4.5, -12, 4.5, 12, 4]],
            "cones": [[0, 16]],
            "fails": pits([0, 22, 12, 4]),
        },
        2.4,
    ),
    # 6: past two sliding hurdles, then left into a bay among cars
    {
        "kind": "lot",
        "spot": [-8, 25, -90],
        "bay": {"gap": 4.0, "count": 2},
        "movers": [[-4.0, 8, 1.6, 0.6, 2.0, 0, 10], [4.0, 16, 1.6, 0.6, -2.0, 0, 11]],
        "lines": [[5.5, 2, 5.5, 34, 4]],
        "walls": [[-11.8, 14, -11.8, 38], [-11.8, 36, 5.5, 36]],
        "fails": pits([12, 20, 8, 24]),
    },
    # 7: everything: spikes, a sliding hurdle, barrier and tyres, pits, and back into a tight bay
    {
        "kind": "lot",
        "spot": [7.2, -8, 90],
        "bay": {"gap": 3.4, "count": 2},
        "props": [["spikes", 0, 6], ["barriers", 0, 26]],
        "movers": [[-3.4, 16, 2.0, 0.6, 2.4, 0, 7]],
        "fails": pits([-12, 10, 8, 30]),
        "lines": [[-5, -16, -5, 36, 4]],
        "walls": [[11.1, -20, 11.1, 4], [-5, 38, 10, 38]],
        "cones": [[3, 36]],
    },
    # 8: between two pits, over the spikes, under the barrier
    aside(
        {
            "kind": "lot",
            "spot": [0, 36],
            "props": [["spikes", 0, 10], ["barrier", 0, 24]],
            "backstop": [0, 41.5, 6],
            "vias": [[0, 14]],
            "fails": pits([-10.5, 18, 8, 24], [10.5, 18, 8, 24]),
            "lines": [[-4.5, 2, -4.5, 34, 8], [4.5, 2, 4.5, 34, 8]],
        },
        2.4,
    ),
    # 9: three spike strips, a bay between cars
    aside(
        {
            "kind": "lot",
            "spot": [0, 40],
            "bay": {"gap": 4.2, "count": 2},
            "props": [["spikes", 0, 8], ["spikes", 0, 16], ["spikes", 0, 24]],
            "lines": [[-5, 2, -5, 34, 4], [5, 2, 5, 34, 4]],
            "backstop": [0, 45.5, 16],
        },
        2.4,
    ),
    # 10: a narrow bridge between pits
    aside(
        {
            "kind": "lot",
            "spot": [0, 40],
            "solid": True,
            "fails": pits([-7.5, 20, 8, 18], [7.5, 20, 8, 18]),
            "props": [["spikes", 0, 20]],
            "backstop": [0, 45.5, 6],
            "cones": [[-3.5, 34], [3.5, 34]],
        },
        2.4,
    ),
    # 11: the hurdle drops as you come, then a bay on the right
    {
        "kind": "lot",
        "spot": [7.4, 32, 90],
        "bay": {"gap": 4.6, "count": 1},
        "props": [["hurdle", 0, 18]],
        "lines": [[-3.2, 2, -3.2, 40, 4], [3.2, 2, 3.2, 20, 4]],
        "walls": [[11.4, 24, 11.4, 40], [-3.2, 40, 11.4, 40]],
    },
    # 12: a hurdle slides across the left of the lane
    aside(
        {
            "kind": "lot",
            "spot": [0, 36],
            "movers": [[-4.2, 16, 2.0, 0.6, 2.6, 0, 9]],
            "lines": [[-6, 2, -6, 34, 4], [4, 2, 4, 34, 4]],
            "backstop": [0, 41.5, 8],
            "fails": pits([-12, 20, 8, 20]),
        },
        2.4,
    ),
    # 13: follow the arrow through a slalom of blocks
    aside(
        {
            "kind": "lot",
            "spot": [0, 40],
            "props": [["arrow_off", 0, 5]],
            "pointer": [0, 3],
            "destny": [0, 40],
            "blocks": [[-2.4, 12, 3, 0.5], [2.4, 19, 3, 0.5], [-2.4, 26, 3, 0.5], [2.4, 33, 3, 0.5]],
            "lines": [[-5, 2, -5, 38, 4], [5, 2, 5, 38, 4]],
            "backstop": [0, 45.5, 10],
        },
        2.4,
    ),
    # 14: barrier and tyres, pits on the right, a bay on the left
    {
        "kind": "lot",
        "spot": [-7.4, 34, -90],
        "bay": {"gap": 4.4, "count": 1},
        "props": [["barriers", 0, 16]],
        "fails": pits([11, 20, 8, 30]),
        "lines": [[3.4, 2, 3.4, 42, 4], [-3.4, 2, -3.4, 26, 4]],
        "walls": [[-11.4, 26, -11.4, 42], [-11.4, 42, 3.4, 42]],
    },
    # 15: two sliding hurdles, then the hurdle that drops
    aside(
        {
            "kind": "lot",
            "spot": [0, 44],
            "movers": [[-4.2, 12, 1.8, 0.6, 2.2, 0, 9], [4.2, 22, 1.8, 0.6, -2.2, 0, 11]],
            "props": [["hurdle", 0, 36]],
            "lines": [[-5.5, 2, -5.5, 42, 4], [5.5, 2, 5.5, 42, 4]],
            "backstop": [0, 49.5, 11],
        },
        -2.4,
    ),
    # 16: a sliding hurdle, then a two-point park
    {
        "kind": "lot",
        "movers": [[3, 10, 2.2, 0.6, -3, 0, 6]],
        "props": [["two_point_park", 0, 22]],
        "lines": [[-5, 2, -5, 36, 4], [5, 2, 5, 36, 4]],
        "backstop": [0, 37.5, 10],
    },
    # 17: the hurdle drops at the corner
    {
        "kind": "lot",
        "spot": [18, 27, 90],
        "props": [["hurdle", 9, 27, 90]],
        "walls": [[-4, -2, -4, 33], [-4, 33, 25, 33], [4, -2, 4, 21], [4, 21, 25, 21], [25, 21, 25, 33]],
        "fails": pits([14, 10, 14, 10]),
    },
    # 18: two hurdles drop, a barrier, a tight bay
    aside(
        {
            "kind": "lot",
            "spot": [0, 50],
            "bay": {"gap": 3.6, "count": 2},
            "props": [["hurdle", 0, 14], ["barrier", 0, 28], ["hurdle", 0, 40]],
            "lines": [[-3.2, 2, -3.2, 44, 4], [3.2, 2, 3.2, 44, 4]],
            "backstop": [0, 55.5, 14],
        },
        2.4,
    ),
    # 19: barrier and tyres, then a bay among cars
    {
        "kind": "lot",
        "spot": [7.2, 36, 90],
        "bay": {"gap": 4.0, "count": 2},
        "props": [["barriers", 0, 20]],
        "lines": [[-4.5, 2, -4.5, 46, 4]],
        "walls": [[11.1, 24, 11.1, 48], [-4.5, 48, 11.1, 48]],
        "fails": pits([-10, 24, 8, 30]),
    },
    # 20: round the pit and back into a bay beside the start
    {
        "kind": "lot",
        "spot": [9.4, 4, 180],
        "bay": {"gap": 3.8, "count": 1},
        "fails": pits([1, 24, 5, 5]),
        "lines": [[4.8, -2, 4.8, 8, 3], [-6, -2, -6, 32, 4]],
        "walls": [[-6, 36, 15, 36], [15, 36, 15, -4]],
        "backstop": [9.4, -1.5, 5],
    },
]

# ---- Rival parking: the rival car and the checkpoint chain ---------------------------------
#
# The scene lays the race out from the level's start: five checkpoint bays straight
# ahead up to 22 m, the rival's lane 7 m to the left. Rows keep both clear and put the
# spot and the obstacles beyond them or to the right.


def chain_side(step=8, x=4.2, z0=4, z1=24):
    """Cones along the right of the checkpoint lane."""
    return [[x, z0, x, z1, step]]


RIVAL = [
    # 1: up the checkpoints to the spot, road works on the right
    {
        "kind": "lot",
        "spot": [0, 30],
        "lines": chain_side(8, 3.8, 6, 26),
        "backstop": [0, 35.5, 6],
        "fails": [[10, 16, 5, 12]],
    },
    # 2: a longer run, crates on the right
    {
        "kind": "lot",
        "spot": [0, 34],
        "lines": chain_side(8, 3.9, 6, 30),
        "blocks": [[5, 10, 1.2, 1.2], [5, 20, 1.2, 1.2]],
        "backstop": [0, 39.5, 6],
    },
    # 3: the spot at the end of a lane of cones
    aside(
        {
            "kind": "lot",
            "spot": [0, 40],
            "lines": [[3.6, 6, 3.6, 38, 8], [-3.6, 28, -3.6, 38, 5]],
            "cars": [[5.6, 16, 0]],
            "backstop": [0, 45.5, 6],
        },
        2.4,
    ),
    # 4: back into the spot behind the start
    aside(
        {
            "kind": "lot",
            "spot": [0, -12, 180],
            "bay": {"gap": 4.6, "count": 1},
            "backstop": [0, -17.5, 8],
            "lines": chain_side(6, 4.5, -8, 24),
            "cones": [[0, 28]],
        },
        2.4,
    ),
    # 5: past the last checkpoint, over to the right
    {
        "kind": "lot",
        "spot": [8, 36],
        "lines": chain_side(6, 4.2, 4, 24),
        "cones": [[3, 30], [13, 30]],
        "backstop": [8, 41.5, 6],
    },
    # 6: the race runs to the left
    {
        "kind": "lot",
        "start": [14, 6, -90],
        "spot": [-16, 8, 0],
        "bay": {"gap": 4.6, "count": 1},
        "lines": [[10, 12.2, -10, 12.2, 6]],
        "walls": [[-22, 12, -10, 12]],
        "fails": [[0, 17, 10, 4]],
    },
    # 7: right at the corner after the chain
    {
        "kind": "lot",
        "spot": [18, 33, 90],
        "walls": [[-4, 26, -4, 38], [-4, 38, 26, 38], [4, 4, 4, 28], [4, 28, 26, 28], [26, 28, 26, 38]],
        "cars": [[12, 36, 90]],
    },
    # 8: after the checkpoints, a two-point park
    {
        "kind": "lot",
        "props": [["two_point_park_plain", 2.2, 30]],
        "lines": chain_side(6, 4.4, 4, 44),
        "backstop": [2.2, 45.5, 8],
    },
    # 9: the race runs to the right across the lot
    {
        "kind": "lot",
        "start": [-14, -6, 90],
        "spot": [16, -8.4, 90],
        "bay": {"gap": 4.2, "count": 1},
        "lines": [[-10, -10.2, 12, -10.2, 6]],
        "backstop": [21.5, -8.4, 6],
        "blocks": [[2, -13, 1.2, 1.2]],
    },
    # 10: a slalom of crates after the checkpoints
    {
        "kind": "lot",
        "spot": [0, 46],
        "blocks": [[-2, 28, 2.4, 1.0], [2, 34, 2.4, 1.0], [-2, 40, 2.4, 1.0]],
        "lines": chain_side(6, 4.5, 4, 44),
        "backstop": [0, 51.5, 8],
        "fails": [[10, 36, 6, 16]],
    },
    # 11: the race runs back the way you faced
    {
        "kind": "lot",
        "start": [0, 24, 180],
        "spot": [-2.4, -8, 180],
        "bay": {"gap": 4.2, "count": 1},
        "lines": [[-4, 22, -4, -4, 6]],
        "backstop": [-2.4, -13.5, 6],
        "blocks": [[-6, 4, 1.2, 1.2]],
    },
    # 12: beyond the rival's end, into a spot on the left
    {
        "kind": "lot",
        "spot": [-7, 40],
        "solid": True,
        "bay": {"gap": 4.6, "count": 1},
        "lines": chain_side(6, 4, 4, 36),
        "backstop": [-7, 45.5, 10],
    },
    # 13: back into a bay behind on the right (far enough back that a held reverse arc passes it)
    {
        "kind": "lot",
        "spot": [7.2, -12, 90],
        "bay": {"gap": 3.6, "count": 2},
        "walls": [[11.1, -23, 11.1, 2]],
        "lines": chain_side(6, 4.5, 4, 24),
        "cones": [[0, 28]],
    },
    # 14: the race runs to the right, a bay off its end (clear of the rival's lane on the left)
    {
        "kind": "lot",
        "start": [-14, -8, 90],
        "spot": [17, -11, 90],
        "bay": {"gap": 3.8, "count": 1},
        "lines": [[-10, -12.2, 10, -12.2, 6]],
        "walls": [[12, 4.5, 20, 4.5]],
    },
    # 15: a bay on the right among cars
    {
        "kind": "lot",
        "spot": [9, 36, 90],
        "bay": {"gap": 4.8, "count": 1},
        "lines": chain_side(6, 4, 4, 28),
        "walls": [[13.1, 28, 13.1, 44], [-4, 44, 13.1, 44]],
    },
    # 16: round the end and back down into a tight spot
    {
        "kind": "lot",
        "spot": [9.6, 6, 180],
        "bay": {"gap": 3.6, "count": 1},
        "lines": [[4.6, -2, 4.6, 18, 3]],
        "walls": [[-4, 34, 15.5, 34], [15.5, 34, 15.5, -4]],
        "backstop": [9.6, 0.5, 5],
        "blocks": [[9, 26, 2, 1]],
    },
    # 17: a bay on the right between close cars
    {
        "kind": "lot",
        "spot": [8.6, 34, 90],
        "bay": {"gap": 4.0, "count": 2},
        "lines": chain_side(6, 3.8, 4, 24),
        "walls": [[12.6, 24, 12.6, 46], [-4, 46, 12.6, 46]],
    },
    # 18: spikes and crates, a bay between cars
    aside(
        {
            "kind": "lot",
            "spot": [0, 44],
            "bay": {"gap": 3.8, "count": 1},
            "props": [["spikes", 0, 30]],
            "blocks": [[3, 34, 2, 0.6], [-3, 38, 2, 0.6]],
            "lines": chain_side(6, 4.5, 4, 40),
            "backstop": [0, 49.5, 10],
        },
        2.4,
    ),
    # 19: crates, the corner and the tightest bay
    {
        "kind": "lot",
        "spot": [17, 39.5],
        "bay": {"gap": 3.4, "count": 2},
        "blocks": [[2, 28, 2, 0.8]],
        "walls": [[-4.5, 24, -4.5, 45], [-4.5, 45, 28, 45], [4.5, 4, 4.5, 24], [4.5, 24, 28, 24], [28, 24, 28, 45]],
    },
    # 20: up the checkpoints, round and back down into a spot on the right
    {
        "kind": "lot",
        "spot": [9.5, 6, 180],
        "bay": {"gap": 4.4, "count": 1},
        "lines": [[4.5, -2, 4.5, 20, 3]],
        "walls": [[-4, 32, 15, 32], [15, 32, 15, -4]],
        "backstop": [9.5, 0.5, 5],
    },
]


# ---- Drift: wide courses to slide through ---------------------------------------------------
#
# Drift levels have no start point of their own: every one begins where the drift
# cars stand, so the courses all leave from the same place.


def course(*parts, gap=8.0):
    """Gates along a path from the start: ("s", metres) straight, ("l"/"r", radius, degrees).
    Returns the gates [x, z, yaw] and the pose at the end."""
    import math as m

    x, z, yaw = 0.0, 0.0, 0.0
    gates = []
    run = 0.0
    for p in parts:
        kind = p[0]
        length = p[1] if kind == "s" else m.radians(p[2]) * p[1]
        steps = max(1, int(length / 0.5))
        for i in range(steps):
            ds = length / steps
            if kind != "s":
                yaw += (1 if kind == "r" else -1) * m.degrees(ds / p[1])
            x += ds * m.sin(m.radians(yaw))
            z += ds * m.cos(m.radians(yaw))
            run += ds
            if run >= gap:
                run = 0.0
                gates.append([round(x, 2), round(z, 2), round(yaw, 1)])
    return gates, (x, z, yaw)


def drift(parts, width=10.0, gap=8.0, fails=(), extra=None, bay=None):
    """A course of gates, its spot facing the way the course arrives; `bay`: metres free
    between two parked cars either side of the spot (later courses)."""
    import math as m

    gates, (x, z, yaw) = course(*parts, gap=gap)
    gates = gates[:-1]  # the spot stands where the last gate would
    sx, sz = x + 2 * m.sin(m.radians(yaw)), z + 2 * m.cos(m.radians(yaw))
    row = {
        "kind": "gates",
        "gates": gates,
        "width": width,
        "spot": [round(sx, 2), round(sz, 2), round(yaw, 1)],
        "fails": [list(f) for f in fails],
    }
    bx, bz = sx + 5.5 * m.sin(m.radians(yaw)), sz + 5.5 * m.cos(m.radians(yaw))
    row["blocks"] = [[round(bx, 2), round(bz, 2), 6, 0.6, round(yaw, 1)]]
    if bay:
        c, sn = m.cos(m.radians(yaw)), m.sin(m.radians(yaw))
        off = bay / 2 + 0.9
        row["cars"] = [
            [round(sx + side * off * c, 2), round(sz - side * off * sn, 2), round(yaw, 1)] for side in (-1, 1)
        ]
    if len(parts) > 1:
        # Tyre stacks outside every other gate of a winding course: a crash costs a chance.
        tyres = []
        for k, (gx, gz, gyaw) in enumerate(gates):
            if k % 2 == 1:
                c, sn = m.cos(m.radians(gyaw)), m.sin(m.radians(gyaw))
                for side in (-1, 1):
                    d = side * (width / 2 + 1.5)
                    tyres.append([round(gx + d * c, 2), round(gz - d * sn, 2)])
        row["tyres"] = tyres
    row.update(extra or {})
    return row


DRIFT = [
    drift([("s", 26)], 12, 9),  # 1: straight through wide gates
    drift([("s", 32)], 11, 8),  # 2: a longer straight
    drift([("s", 10), ("r", 30, 20), ("l", 30, 20), ("s", 12)], 11),  # 3: a gentle weave
    drift([("s", 10), ("l", 14, 180), ("s", 12)], 10, 7),  # 4: a hairpin to the left
    drift([("s", 10), ("r", 14, 180), ("s", 12)], 10, 7),  # 5: a hairpin to the right
    drift([("s", 10), ("r", 16, 90), ("s", 14)], 10),  # 6: a right-hander
    drift([("s", 12), ("l", 16, 90), ("s", 16)], 10),  # 7: a left-hander and a straight
    drift(
        [("s", 8), ("l", 12, 120), ("r", 12, 240), ("s", 10)], 8, 7, fails=[[14, 12, 6, 6]], bay=4.8
    ),  # 8: a left and a long right round a pit
    drift([("s", 10), ("l", 22, 60), ("s", 10)], 11),  # 9: a sweep to the left
    drift([("s", 10), ("r", 24, 45), ("s", 12)], 11),  # 10: a sweep to the right
    drift([("s", 8), ("r", 18, 50), ("l", 18, 50), ("s", 10)], 10),  # 11: an S
    drift([("s", 8), ("l", 16, 60), ("r", 16, 120), ("s", 10)], 9.5, bay=5.2),  # 12: left, then a long right
    drift([("s", 8), ("r", 14, 90), ("l", 14, 180), ("s", 18)], 9, bay=4.6),  # 13: right, then a left hairpin
    drift(
        [("s", 10), ("l", 13, 180), ("s", 8), ("r", 13, 90), ("s", 8)], 8, 7, fails=[[-13, 12, 8, 10]], bay=4.4
    ),  # 14: a hairpin and a turn by a pit
    drift([("s", 10), ("r", 14, 90), ("s", 6), ("l", 14, 90), ("s", 12)], 9.5, bay=5.0),  # 15: a chicane
    drift([("s", 6), ("r", 20, 40), ("l", 20, 80), ("r", 20, 40), ("s", 10)], 9, bay=4.8),  # 16: a long S
    drift([("s", 8), ("r", 15, 120), ("l", 15, 120), ("s", 10)], 8.5, bay=4.8),  # 17: two long bends
    drift(
        [("s", 8), ("l", 14, 45), ("r", 13, 225), ("s", 12)], 9, 7, bay=4.8
    ),  # 18: a left kink into a long right hairpin
    drift([("s", 6), ("r", 15, 90), ("l", 15, 90), ("r", 15, 90), ("s", 10)], 8, bay=4.2),  # 19: three bends
    drift(
        [("s", 10), ("l", 13, 90), ("s", 8), ("r", 13, 90), ("s", 10)], 8.5, fails=[[-24, 6, 12, 8]], bay=4.6
    ),  # 20: a tighter chicane by a pit
]

MODES = {
    "easy": {
        "scene": "2_easy_parking",
        "controller": "EasyParking",
        "placement": "PlayerPosition",
        "tags": OBSTACLES["easy"],
        "shared_start": False,
        "levels": EASY,
        "palette": {"fail": "water"},
    },
    "fun": {
        "scene": "3_fun_parking",
        "controller": "FunParking",
        "placement": "PlayerPositionFun",
        "tags": OBSTACLES["parking"],
        "shared_start": False,
        "levels": FUN,
        "palette": {"fail": "harbour"},
    },
    "crismis": {
        "scene": "4_crismis",
        "controller": "CrismisMode",
        "placement": "PlayerPositionChris",
        "tags": OBSTACLES["parking"],
        "shared_start": False,
        "levels": CRISMIS,
        "palette": {
            "barrier": [0.95, 0.96, 1.0, 1],
            "wall": [0.85, 0.85, 0.9, 1],
            "spot": [0.08, 0.2, 0.78, 1],
            "fail": "ice",
        },
    },
    "arcade": {
        "scene": "5_arcade",
        "controller": "ArcadeMode",
        "placement": "PlayerPositionArcade",
        "tags": OBSTACLES["parking"],
        "shared_start": False,
        "levels": ARCADE,
    },
    "rival": {
        "scene": "6_rival_parking",
        "controller": "MultiplayerMode_Parking",
        "placement": "PlayerPositionMulti",
        "tags": OBSTACLES["race"],
        "shared_start": False,
        "levels": RIVAL,
        "palette": {"fail": "works"},
        "keep_clear": [(-10, -3, 4, 27)],
    },  # the rival's lane and the race's bays
    "drift": {
        "scene": "7_driving",
        "controller": "Drift_Mode",
        "placement": None,
        "tags": OBSTACLES["race"],
        "shared_start": True,
        "levels": DRIFT,
    },
}
for _key, _mode in MODES.items():
    _mode["key"] = _key
