#!/usr/bin/env bash
# scripts/format --check passes a formatted tree and names the file that is
# off in one that is not (C++, and Python when black is installed);
# scripts/format then fixes it.
set -euo pipefail
src=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/scripts" "$tmp/src" "$tmp/tests" "$tmp/tools"
cp "$src/.clang-format" "$src/pyproject.toml" "$tmp/"
cp "$src/scripts/format" "$tmp/scripts/"
printf 'int Twice(int x) { return 2 * x; }\n' >"$tmp/src/good.cpp"
printf 'int  Half( int x ){return x/2;}\n' >"$tmp/tests/off.cpp"
python=false
if command -v black >/dev/null 2>&1; then
  python=true
  printf 'def twice(x):\n    return 2 * x\n' >"$tmp/tools/good.py"
  printf "def half( x ):\n  return x/2\n" >"$tmp/tools/off.py"
fi
cd "$tmp"
git init -q . && git add -A
fail() { echo "FAIL: $*"; exit 1; }
if bash scripts/format --check 2>err; then fail "--check passed with tests/off.cpp off"; fi
grep -q "tests/off.cpp" err || fail "--check did not name tests/off.cpp: $(cat err)"
if grep -q "good.cpp" err; then fail "--check named good.cpp: $(cat err)"; fi
if $python; then
  grep -q "tools/off.py" err || fail "--check did not name tools/off.py: $(cat err)"
  if grep -q "good.py" err; then fail "--check named good.py: $(cat err)"; fi
fi
bash scripts/format
bash scripts/format --check 2>err || fail "--check still fails after formatting: $(cat err)"
