#!/usr/bin/env python3
"""Measures each level's par time with the autopilot and writes tools/levels/par_times.json,
which make_levels.py turns into the levels' par (LevelInfo.parTime).

    python3 tools/levels/update_pars.py BUILD_DIR     # then python3 tools/levels/make_levels.py

It runs the level check (tests/levels/level_check_test.cpp) and keeps, per level, what
the autopilot's drive from its "after intro" start took: its simulated time, the length
of its path and its changes of direction (the difficulty score reads all three). Run it
after a row of tables.py changes how a level drives.
"""
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
from jsonout import dumps  # noqa: E402

OUT = os.path.join(HERE, "par_times.json")
LINE = re.compile(r"^par-time (\w+) (\d+) ([0-9.]+) ([0-9.]+) (\d+)$")


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[2].strip())
        return 2
    build = sys.argv[1]
    p = subprocess.run(
        ["ctest", "--test-dir", build, "-R", "LevelCheck", "-j%d" % min(4, os.cpu_count() or 2), "-V"],
        capture_output=True,
        text=True,
    )
    times = {}
    for line in p.stdout.splitlines():
        m = LINE.match(line.split(": ", 1)[-1].strip())
        if m:
            times.setdefault(m.group(1), {})[str(int(m.group(2)))] = {
                "time": round(float(m.group(3)), 1),
                "path": round(float(m.group(4)), 1),
                "reversals": int(m.group(5)),
            }
    if p.returncode != 0 or not times:
        print("the level check failed or printed no times; par_times.json is left as it was")
        return 1
    with open(OUT, "w") as f:
        f.write(dumps({k: dict(sorted(v.items(), key=lambda kv: int(kv[0]))) for k, v in sorted(times.items())}) + "\n")
    print("%d levels timed" % sum(len(v) for v in times.values()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
