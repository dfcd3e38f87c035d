#!/usr/bin/env bash
# The browser build's figures (docs/perf.md): the download (gzip), page load
# to the menu, and frames a second in a level at 1280x720 and at a phone's
# viewport, in chromium on SwiftShader, beside the desktop build's --gles
# window under Xvfb, both held to two cores (taskset -c 0,1;
# PARKING_BENCH_CPUS names others).
#   bench/web.sh DESKTOP_PARKING      (after scripts/web)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
desktop=$(realpath "${1:?give the desktop game, e.g. build/release/src/parking}")
site="$root/build/web/site"
cpus=${PARKING_BENCH_CPUS:-0,1}  # the two cores both runs are held to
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
taskset -c "$cpus" bash "$root/tests/web/run.sh" "$site" "$out" "$desktop" --only menu,fps --bench "$out/figures.json" >"$out/run.log" || { cat "$out/run.log" >&2; exit 1; }
echo "page (chromium, SwiftShader, two cores):"
cat "$out/figures.json"

# The desktop: the same level, `step 600` drawn as fast as it goes, timed
# against the same script without it.
desk() {
  local saves t0
  saves=$(mktemp -d)
  t0=$(date +%s.%N)
  taskset -c "$cpus" xvfb-run -a -s "-screen 0 1920x1080x24" "$desktop" --gles --mute --seed 1 --size "$1" \
    --data-dir "$saves" --exec "$2" >/dev/null 2>&1
  rm -rf "$saves"
  python3 -c "import sys; print(float(sys.argv[1]) - float(sys.argv[2]))" "$(date +%s.%N)" "$t0"
}
printf 'pref CarSelect 1\npref mode 1\nset MainMenu.LevelNo 1\nscene 2\nwait 6\n' >"$out/setup.cfg"
{ cat "$out/setup.cfg"; echo "step 600"; } >"$out/steps.cfg"
echo "desktop --gles (Xvfb, llvmpipe, two cores), step 600 in the level:"
for size in 1280x720 2532x1170; do
  a=$(desk "$size" "$out/setup.cfg") b=$(desk "$size" "$out/steps.cfg")
  python3 -c "import sys; print(f'  {sys.argv[1]}: {600 / (float(sys.argv[3]) - float(sys.argv[2])):.1f} fps')" "$size" "$a" "$b"
done
