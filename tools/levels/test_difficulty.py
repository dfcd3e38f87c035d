#!/usr/bin/env python3
"""The difficulty check passes on the shipped order and fails an order that does not rise."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import difficulty  # noqa: E402
import make_levels  # noqa: E402


def reordered(docs, drives, mode, order):
    """The levels of `mode` played in `order` (order[i] is the old number of level i + 1)."""
    d = {k: v for k, v in docs.items() if k[0] != mode}
    d.update({(mode, n): docs[(mode, old)] for n, old in enumerate(order, 1)})
    t = dict(drives)
    t[mode] = {str(n): drives[mode][str(old)] for n, old in enumerate(order, 1)}
    return d, t


def main():
    docs = {}
    make_levels.outputs(docs)
    drives = make_levels.TIMES
    failures = []
    shipped = difficulty.check(make_levels.ROOT, docs, drives)
    if shipped:
        failures.append("the shipped levels fail: " + "; ".join(shipped))
    for mode in sorted({m for m, _ in docs}):
        count = len([1 for m, _ in docs if m == mode])
        # Flattened: the hardest half interleaved with the easiest, so nothing rises.
        ranked = sorted(
            range(1, count + 1),
            key=lambda n: difficulty.score(
                difficulty.measures(make_levels.ROOT, docs[(mode, n)], drives[mode].get(str(n)))
            ),
        )
        flat = [ranked[i // 2] if i % 2 == 0 else ranked[count - 1 - i // 2] for i in range(count)]
        d, t = reordered(docs, drives, mode, flat)
        found = difficulty.check(make_levels.ROOT, d, t)
        if not any(p.startswith("data/levels/%s:" % mode) for p in found):
            failures.append("%s: a flattened order passes the difficulty check" % mode)
    for f in failures:
        print(f)
    print("difficulty check: %d problems" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
