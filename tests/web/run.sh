#!/usr/bin/env bash
# The browser build's tests in Debian's chromium:
#   tests/web/run.sh SITE OUT_DIR DESKTOP_PARKING [run.js options]
# SITE is scripts/web's build/web/site; DESKTOP_PARKING the desktop game, which
# draws the --gles pictures the page's are held against (under Xvfb).
# puppeteer-core comes from npm, pinned by package-lock.json, into the cache.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
site=$(cd "$1" && pwd) out=$2 desktop=$(realpath "$3")
shift 3
mkdir -p "$out" && out=$(cd "$out" && pwd)
bash "$here/../../scripts/deps" chromium xvfb xauth
command -v npm >/dev/null || bash "$here/../../scripts/deps" nodejs npm
cache=${XDG_CACHE_HOME:-$HOME/.cache}/parking-web
mods="$cache/node-$(md5sum <"$here/package-lock.json" | cut -c1-12)"
if [[ ! -f "$mods/.installed" ]]; then
  rm -rf "$mods" && mkdir -p "$mods"
  cp "$here/package.json" "$here/package-lock.json" "$mods/"
  (cd "$mods" && npm ci --ignore-scripts --no-audit --no-fund --silent) ||
    { echo "web tests: npm ci of puppeteer-core failed" >&2; exit 1; }
  touch "$mods/.installed"
fi

# The desktop's pictures: the same script at the same seed, a fresh save folder.
shots="$out/desktop"
rm -rf "$shots" && mkdir -p "$shots"
desk() {  # desk SIZE SCRIPT
  local saves
  saves=$(mktemp -d)
  (cd "$shots" && xvfb-run -a -s "-screen 0 2560x1440x24" "$desktop" --gles --mute --seed 1 --size "$1" \
    --data-dir "$saves" --exec "$2" >>"$out/desktop.log" 2>&1) ||
    { rm -rf "$saves"; echo "web tests: the desktop's pictures failed (see $out/desktop.log)" >&2; exit 1; }
  rm -rf "$saves"
}
desk 1280x720 "$here/shots.cfg"
printf 'wait 3\nscreenshot phone-menu.png\n' >"$out/phone.cfg"
desk 1266x585 "$out/phone.cfg"

NODE_PATH="$mods/node_modules" node "$here/run.js" "$site" "$out" --desktop-shots "$shots" "$@"
