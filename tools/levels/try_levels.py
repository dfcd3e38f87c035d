#!/usr/bin/env python3
"""Lets the autopilot park levels in the real game, headless, and prints a line a level.

    python3 tools/levels/try_levels.py BUILD_DIR [mode[:n[-m]] ...]   e.g. easy:4-6 fun

A level passes when the car parks with at least one chance left. PRE="wait 6\n" in the
environment runs console lines before the autopilot starts (it otherwise starts at the
scene's first frame, the first of the level check's six start moments);
PARKING_BOT_DEBUG=1 shows its plans.
"""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from tables import MODES  # noqa: E402

SCENES = {"easy": (2, "EasyParking", "ParkingE", "LevelNo"), "fun": (3, "FunParking", "ParkingF", "LevelNo"),
          "crismis": (4, "CrismisMode", "ParkingCrismis", "LevelNo"),
          "arcade": (5, "ArcadeMode", "Arcadeparking", "LevelNo"),
          "rival": (6, "MultiplayerMode_Parking", "ParkingMultui", "LevelNo"),
          "drift": (7, "Drift_Mode", "ParkingDrift", "drift_levelno")}


def script(mode, n):
    scene, ctrl, handler, number = SCENES[mode]
    s = "pref CarSelect 1\npref RivalSelection 3\n"
    if mode == "drift":
        s += "pref Modesel 6\nset DrivingScene.route 1\n"
    s += "set MainMenu.%s %d\nscene %d\n" % (number, n, scene)
    s += os.environ.get("PRE", "")
    s += "echo start\nbot 150\necho parked\nexpect get %s.count >= 1\nget %s.count\n" % (handler, handler)
    return s


def main():
    build = sys.argv[1]
    exe = os.path.join(build, "src", "parking")
    wanted = sys.argv[2:] or list(MODES)
    failed = 0
    for w in wanted:
        mode, _, rng = w.partition(":")
        total = len(MODES[mode]["levels"])
        lo, hi = 1, total
        if rng:
            a, _, b = rng.partition("-")
            lo, hi = int(a), int(b or a)
        for n in range(lo, hi + 1):
            with tempfile.TemporaryDirectory() as d:
                path = os.path.join(d, "run.txt")
                with open(path, "w") as f:
                    f.write(script(mode, n) + "get %s.Car1.position\n" % SCENES[mode][1])
                t = time.time()
                p = subprocess.run([exe, "--headless", "--data-dir", d, "--exec", path, "--seed", "1"],
                                   capture_output=True, text=True, timeout=600)
                ok = p.returncode == 0
                failed += not ok
                print("%-8s %2d %s %5.1fs real  %s %s" % (mode, n, "ok  " if ok else "FAIL", time.time() - t,
                      " ".join(p.stdout.strip().splitlines()[2:]), p.stderr.strip().splitlines()[-1] if p.stderr.strip() else ""))
                sys.stdout.flush()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
