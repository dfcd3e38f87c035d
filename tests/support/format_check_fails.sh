#!/usr/bin/env bash
# scripts/format --check passes a formatted tree and names the file that is
# off in one that is not; scripts/format then fixes it.
set -euo pipefail
src=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/scripts" "$tmp/src" "$tmp/tests"
cp "$src/.clang-format" "$tmp/"
cp "$src/scripts/format" "$tmp/scripts/"
printf 'int Twice(int x) { return 2 * x; }\n' >"$tmp/src/good.cpp"
printf 'int  Half( int x ){return x/2;}\n' >"$tmp/tests/off.cpp"
cd "$tmp"
git init -q . && git add -A
fail() { echo "FAIL: $*"; exit 1; }
if bash scripts/format --check 2>err; then fail "--check passed with tests/off.cpp off"; fi
grep -q "tests/off.cpp" err || fail "--check did not name tests/off.cpp: $(cat err)"
if grep -q "good.cpp" err; then fail "--check named good.cpp: $(cat err)"; fi
bash scripts/format
bash scripts/format --check 2>err || fail "--check still fails after formatting: $(cat err)"
