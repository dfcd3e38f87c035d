#!/usr/bin/env bash
# The generators' --check must notice a hand-edited output: copy the tools and
# the files they write to a scratch tree, touch one output each, and expect
# --check to fail naming that file.
set -euo pipefail
src=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/data"
cp -r "$src/tools" "$tmp/"
cp -r "$src/data/scenes" "$src/data/levels" "$src/data/prefabs" "$tmp/data/"
cp -r "$src/src" "$src/po" "$tmp/"  # the template of the player's texts reads the sources too
status=0
expect_stale() {  # generator, file to touch
  local gen=$1 file=$2 out
  python3 "$tmp/$gen" --check >/dev/null || { echo "FAIL: $gen --check fails on a clean copy"; status=1; return; }
  cp "$tmp/$file" "$tmp/$file.keep"
  echo " " >>"$tmp/$file"
  if out=$(python3 "$tmp/$gen" --check); then
    echo "FAIL: $gen --check passed with $file edited"; status=1
  elif [[ $out != *"$file"* ]]; then
    echo "FAIL: $gen --check did not name $file: $out"; status=1
  fi
  mv "$tmp/$file.keep" "$tmp/$file"
}
expect_stale tools/levels/make_levels.py data/levels/fun/01.json
expect_stale tools/levels/make_levels.py data/scenes/3_fun_parking.json
expect_stale tools/menu/make_menu.py data/scenes/1_main_menu.json
expect_stale tools/lang/extract.py po/parking.pot
exit $status
