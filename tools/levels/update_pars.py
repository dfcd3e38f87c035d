#!/usr/bin/env python3
"""Measures each level's par time with the autopilot and writes tools/levels/par_times.json,
which make_levels.py turns into the levels' par (LevelInfo.parTime).

    python3 tools/levels/update_pars.py BUILD_DIR     # then python3 tools/levels/make_levels.py

It runs the level check (tests/levels/level_check_test.cpp) and keeps, per level, the
simulated time the autopilot took from its "after intro" start. Run it after a row of
tables.py changes how a level drives.
"""
import json
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "par_times.json")
LINE = re.compile(r"^par-time (\w+) (\d+) ([0-9.]+)$")


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[2].strip())
        return 2
    build = sys.argv[1]
    p = subprocess.run(["ctest", "--test-dir", build, "-R", "LevelCheck", "-j%d" % (os.cpu_count() or 2), "-V"],
                       capture_output=True, text=True)
    times = {}
    for line in p.stdout.splitlines():
        m = LINE.match(line.split(": ", 1)[-1].strip())
        if m:
            times.setdefault(m.group(1), {})[str(int(m.group(2)))] = round(float(m.group(3)), 1)
    if p.returncode != 0 or not times:
        print("the level check failed or printed no times; par_times.json is left as it was")
        return 1
    with open(OUT, "w") as f:
        json.dump({k: dict(sorted(v.items(), key=lambda kv: int(kv[0]))) for k, v in sorted(times.items())}, f,
                  indent=1)
        f.write("\n")
    print("%d levels timed" % sum(len(v) for v in times.values()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
