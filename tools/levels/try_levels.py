#!/usr/bin/env python3
"""Lets the autopilot park levels in the real game, headless, and prints a line a level.

    python3 tools/levels/try_levels.py BUILD_DIR [mode[:n[-m]] ...]   e.g. easy:4-6 fun
    python3 tools/levels/try_levels.py --trivial BUILD_DIR [mode...]  # the drives that must not win

A level passes when the car parks with at least one chance left. PRE="wait 6\n" in the
environment runs console lines before the autopilot starts (it otherwise starts at the
scene's first frame, the first of the level check's six start moments);
PARKING_BOT_DEBUG=1 shows its plans.

--trivial plays each level after its intro with the drives no level from 3 on may be
won by (TRIVIAL: full throttle for 8 s, half throttle for 15 s, full reverse for 8 s,
each straight or with one steer held, half or full, either side) and prints the
levels that one of them completes.
"""
import concurrent.futures
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from tables import MODES  # noqa: E402

SCENES = {
    "easy": (2, "EasyParking", "ParkingE", "LevelNo"),
    "fun": (3, "FunParking", "ParkingF", "LevelNo"),
    "crismis": (4, "CrismisMode", "ParkingCrismis", "LevelNo"),
    "arcade": (5, "ArcadeMode", "Arcadeparking", "LevelNo"),
    "rival": (6, "MultiplayerMode_Parking", "ParkingMultui", "LevelNo"),
    "drift": (7, "Drift_Mode", "ParkingDrift", "drift_levelno"),
}
# (name, drive inputs: throttle brake steer, seconds)
TRIVIAL = [
    ("%s%s" % (name, ", steer %s" % steer if steer != "0" else ""), "%s %s" % (pedals, steer), secs)
    for name, pedals, secs in [("full throttle", "1 0", 8), ("half throttle", "0.5 0", 15), ("full reverse", "0 1", 8)]
    for steer in ("0", "-1", "-0.5", "0.5", "1")
]


def setup(mode, n):
    scene, ctrl, handler, number = SCENES[mode]
    s = "pref CarSelect 1\npref RivalSelection 3\n"
    if mode == "drift":
        s += "pref Modesel 6\nset DrivingScene.route 1\n"
    return s + "set MainMenu.%s %d\nscene %d\n" % (number, n, scene)


def script(mode, n):
    handler = SCENES[mode][2]
    s = setup(mode, n) + os.environ.get("PRE", "")
    s += "echo start\nbot 150\necho parked\nexpect get %s.count >= 1\nget %s.count\n" % (handler, handler)
    return s + "get %s.Car1.position\n" % SCENES[mode][1]


def trivial_script(mode, n, drive, seconds):
    ctrl = SCENES[mode][1]
    # Parked: the watch saw the park (disarmed) and no fail panel shows.
    return (
        setup(mode, n)
        + "wait 5.5\ndrive %s\nwait %g\ndrive 0 0 0\nwait 0.5\n" % (drive, seconds)
        + "get %s.checkcf\nget %s.failPanel.active\n" % (ctrl, ctrl)
    )


def run(exe, text):
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "run.txt")
        with open(path, "w") as f:
            f.write(text)
        return subprocess.run(
            [exe, "--headless", "--data-dir", d, "--exec", path, "--seed", "1"],
            capture_output=True,
            text=True,
            timeout=600,
        )


def wanted_levels(args):
    for w in args or list(MODES):
        mode, _, rng = w.partition(":")
        lo, hi = 1, len(MODES[mode]["levels"])
        if rng:
            a, _, b = rng.partition("-")
            lo, hi = int(a), int(b or a)
        for n in range(lo, hi + 1):
            yield mode, n


def trivial_wins(exe, levels, jobs=4):
    """{(mode, n): [names of the trivial drives that complete it]}"""

    def one(job):
        mode, n, (name, drive, secs) = job
        out = run(exe, trivial_script(mode, n, drive, secs)).stdout.split()
        return mode, n, name, out[-2:] == ["false", "false"]

    jobs_list = [(m, n, t) for m, n in levels for t in TRIVIAL]
    wins = {}
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for mode, n, name, won in pool.map(one, jobs_list):
            if won:
                wins.setdefault((mode, n), []).append(name)
    return wins


def main():
    args = sys.argv[1:]
    if args and args[0] == "--trivial":
        exe = os.path.join(args[1], "src", "parking")
        levels = list(wanted_levels(args[2:]))
        wins = trivial_wins(exe, levels)
        for (mode, n), names in sorted(wins.items()):
            print("%-8s %2d won by %s" % (mode, n, ", ".join(names)))
        late = [k for k in wins if k[1] >= 3]
        print(
            "%d of %d levels won by a trivial drive, %d of them from level 3 on" % (len(wins), len(levels), len(late))
        )
        return 1 if late or len(wins) > 12 else 0
    exe = os.path.join(args[0], "src", "parking")
    failed = 0
    for mode, n in wanted_levels(args[1:]):
        t = time.time()
        p = run(exe, script(mode, n))
        ok = p.returncode == 0
        failed += not ok
        print(
            "%-8s %2d %s %5.1fs real  %s %s"
            % (
                mode,
                n,
                "ok  " if ok else "FAIL",
                time.time() - t,
                " ".join(p.stdout.strip().splitlines()[2:]),
                p.stderr.strip().splitlines()[-1] if p.stderr.strip() else "",
            )
        )
        sys.stdout.flush()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
