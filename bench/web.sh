#!/usr/bin/env bash
# The browser build's figures (docs/perf.md): the download (gzip), page load
# to the menu, and frames a second on Easy 1 and Arcade 20 at 1280x720 and at
# a phone's viewport (844x390 at 3x and 2x), in chromium on SwiftShader, beside
# the desktop build's --gles window under Xvfb at the pixels the page drew,
# both held to two cores (taskset -c 0,1; PARKING_BENCH_CPUS names others),
# PARKING_BENCH_RUNS times each (default 3).
#   bench/web.sh DESKTOP_PARKING      (after scripts/web)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
desktop=$(realpath "${1:?give the desktop game, e.g. build/release/src/parking}")
site="$root/build/web/site"
cpus=${PARKING_BENCH_CPUS:-0,1}  # the two cores both runs are held to
runs=${PARKING_BENCH_RUNS:-3}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
echo "download (gzip -9):"
total=0
for f in parking.wasm parking.data parking.js parking.worker.js index.html page.js page.css; do
  raw=$(stat -c %s "$site/$f") gz=$(gzip -9c "$site/$f" | wc -c)
  total=$((total + gz))
  printf '  %-18s %9d bytes, %9d gzip\n' "$f" "$raw" "$gz"
done
printf '  %-18s %9s        %9d gzip\n' total "" "$total"

# Page load to the menu, and the page's frame rates.
taskset -c "$cpus" bash "$root/tests/web/run.sh" "$site" "$out" "$desktop" --only menu,fps --runs "$runs" --bench "$out/figures.json" >"$out/run.log" || { cat "$out/run.log" >&2; exit 1; }
echo "page (chromium, SwiftShader, two cores):"
cat "$out/figures.json"

# The desktop: the same level, `step 300` drawn as fast as it goes, timed
# against the same script without it.
desk() {
  local saves t0
  saves=$(mktemp -d)
  t0=$(date +%s.%N)
  taskset -c "$cpus" xvfb-run -a -s "-screen 0 2560x1440x24" "$desktop" --gles --mute --seed 1 --size "$1" \
    --data-dir "$saves" --exec "$2" >/dev/null 2>&1
  rm -rf "$saves"
  python3 -c "import sys; print(float(sys.argv[1]) - float(sys.argv[2]))" "$(date +%s.%N)" "$t0"
}
printf 'pref CarSelect 1\npref mode 1\nset MainMenu.LevelNo 1\nscene 2\nwait 6\n' >"$out/easy1.cfg"
printf 'pref CarSelect 1\nset MainMenu.LevelNo 20\nscene 5\nwait 6\n' >"$out/arcade20.cfg"
echo "desktop --gles (Xvfb, llvmpipe, two cores), step 300 in the level, $runs runs:"
for level in easy1 arcade20; do
  { cat "$out/$level.cfg"; echo "step 300"; } >"$out/$level-steps.cfg"
  for size in 1280x720 1688x780 2532x1170; do
    line="  $level $size:"
    for ((i = 0; i < runs; ++i)); do
      a=$(desk "$size" "$out/$level.cfg") b=$(desk "$size" "$out/$level-steps.cfg")
      line+=$(python3 -c "import sys; print(f' {300 / (float(sys.argv[2]) - float(sys.argv[1])):.1f}')" "$a" "$b")
    done
    echo "$line fps"
  done
done
