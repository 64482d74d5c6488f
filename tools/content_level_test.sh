#!/usr/bin/env bash
# The content generator's level kind on a 20-row level whose shapes run past the map: it clips
# them or leaves them out with a line naming each, and writes the map. The other kinds stay
# untouched by --only level.
# Usage: content_level_test.sh GENERATOR SOURCE_ROOT
set -euo pipefail
gen=$1
root=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
src=$scratch/sources
mkdir -p "$src/level" "$src/art" "$src/data"
cp "$root/tools/sources/art/ground.txt" "$src/art/"
cp "$root/tools/sources/data/prototypes_attack_word.txt" "$src/data/"
cat >"$src/level/level1.txt" <<'LEVEL'
map level.txt
tileset ground_iter0 ground.txt
size 11 20
difficulty easy
boss none
enemies darts
words darts_left
fill deep
band grass 4 300 -1 12
blob forest 5 400 2 3
road 6 10 6 60
hangar 2 18
hangar 2 40
scatter crater grass 3 30 90 5
stamp helipad 5 500
LEVEL
fail() { echo "FAIL: $*" >&2; exit 1; }
"$gen" "$src" "$scratch/out" --only level 2>"$scratch/err.txt" || {
  cat "$scratch/err.txt" >&2
  fail "the generator refused a level with shapes past its end"
}
expected="$src/level/level1.txt:10: blob lies outside the 11 x 20 map: left out
$src/level/level1.txt:13: hangar lies outside the 11 x 20 map: left out
$src/level/level1.txt:14: scatter lies outside the 11 x 20 map: left out
$src/level/level1.txt:15: stamp lies outside the 11 x 20 map: left out"
diff <(echo "$expected") "$scratch/err.txt" || fail "the lines naming the shapes left out differ"
# 20 terrain rows of 11 tiles, the road clipped at the top edge.
rows=$(awk '/^map.terrain:/{on=1; next} /^[a-z]/{on=0} on' "$scratch/out/level.txt")
[ "$(echo "$rows" | wc -l)" -eq 20 ] || fail "the map does not hold 20 rows"
[ "$(echo "$rows" | awk '{print NF}' | sort -u)" = 11 ] || fail "a row is not 11 tiles wide"
[ "$(find "$scratch/out" -type f | wc -l)" -eq 1 ] || fail "--only level wrote other kinds too"
# A size the generator cannot hold is refused, not tried.
sed -i 's/^size 11 20/size 0 20/' "$src/level/level1.txt"
if "$gen" "$src" "$scratch/out" --only level 2>"$scratch/err.txt"; then
  fail "a level 0 tiles wide was generated"
fi
grep -q "level1.txt:3: size WIDTH HEIGHT" "$scratch/err.txt" || fail "the bad size is not named"
echo "the level kind clips its shapes and names those left out"
