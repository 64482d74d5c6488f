#!/usr/bin/env bash
# maruk-check as a designer runs it: a folder that is no game gets one line and status 2; a
# missing sound the game tries several times is named once on standard error; a mod that holds
# a few files is checked over the game, as the game would load it (maruk-paths draws it too).
set -uo pipefail
check=${MARUK_CHECK:?}
paths=${MARUK_PATHS:?}
source=${MARUK_SOURCE:?}
failed=0
scratch=$(mktemp -d "${TMPDIR:-/tmp}/maruk-check.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
result() {  # DESC STATUS
  if [ "$2" = 0 ]; then echo "ok - $1"; else echo "FAIL - $1"; failed=$((failed + 1)); fi
}

# Folders with none of the game's parts, each with the name it was given.
mkdir -p "$scratch/empty" "$scratch/other/docs"
echo "notes" >"$scratch/other/readme.txt"
for folder in "$scratch/empty" "$scratch/other"; do
  "$check" "$folder" >"$scratch/out" 2>"$scratch/err"
  status=$?
  want="maruk-check: $folder is no game folder: none of Data/, Graphics/, Path/, Sound/ and test_map_save_iter3_1.txt; "
  [ "$status" = 2 ] && [ ! -s "$scratch/out" ] && [ "$(wc -l <"$scratch/err")" = 1 ] &&
    [[ "$(cat "$scratch/err")" == "$want"* ]] &&
    grep -qE '; (the installed game is|no game is installed) in /' "$scratch/err"
  ok=$?
  [ "$ok" = 0 ] || { echo "  status $status, stdout $(wc -l <"$scratch/out") lines, stderr:"; sed 's/^/    /' "$scratch/err"; }
  result "$(basename "$folder"): one line, status 2" "$ok"
done

# One part is enough to be checked file by file.
mkdir -p "$scratch/half"
cp -r "$source/assets/Data" "$scratch/half/"
"$check" "$scratch/half" >"$scratch/out" 2>"$scratch/err"
status=$?
[ "$status" = 1 ] && grep -q '^Path: error: ' "$scratch/out" &&
  grep -qxF "maruk-check: $scratch/half holds only part of a game; to check it as a mod over the installed game: maruk-check --mod $scratch/half" "$scratch/err"
ok=$?
[ "$ok" = 0 ] || { echo "  status $status:"; sed 's/^/    /' "$scratch/out"; }
result "a folder with only Data/ is checked, its missing parts errors, and --mod is named" "$ok"

# eshot_iter1 is the sound of two weapons, and the trial run loads it again.
cp -r "$source/assets" "$scratch/game"
rm "$scratch/game/Sound/eshot_iter1.wav"
"$check" "$scratch/game" >"$scratch/out" 2>"$scratch/err"
status=$?
[ "$status" = 1 ] && [ -z "$(sort "$scratch/err" | uniq -d)" ] &&
  grep -qxF "Sound/eshot_iter1.wav: cannot open the file" "$scratch/err"
ok=$?
[ "$ok" = 0 ] || { echo "  status $status, stderr:"; sed 's/^/    /' "$scratch/err"; }
result "each line on standard error once" "$ok"

# A mod of a changed weapon table and one new path: over the game nothing is missing.
mkdir -p "$scratch/mod/Data" "$scratch/mod/Path"
sed 's/^\(x\tplayer_iter0\t.*\t\)0\.1\t/\10.2\t/' "$source/assets/Data/prototypes_weapon.txt" \
  >"$scratch/mod/Data/prototypes_weapon.txt"
cp "$source/assets/Path/zigzag.path" "$scratch/mod/Path/modzag.path"
"$check" --strict --mod "$scratch/mod" "$source/assets" >"$scratch/out" 2>"$scratch/err"
status=$?
[ "$status" = 0 ] && [ ! -s "$scratch/err" ] && ! cmp -s "$scratch/mod/Data/prototypes_weapon.txt" \
  "$source/assets/Data/prototypes_weapon.txt"
ok=$?
[ "$ok" = 0 ] || { echo "  status $status:"; sed 's/^/    /' "$scratch/out" "$scratch/err"; }
result "a partial mod over the game: no missing files" "$ok"
"$check" "$scratch/mod" >"$scratch/out" 2>"$scratch/err"
[ "$?" = 1 ] && grep -q 'Graphics' "$scratch/out" "$scratch/err"
result "the same folder alone misses the game's files" "$?"

# The mod's files are the ones checked: a broken one over a good game is an error, and a later
# mod lies over it.
mkdir -p "$scratch/broken/Data" "$scratch/fixed/Data"
sed 's/\tplayer_iter0$/\tno_such_bullet/' "$scratch/mod/Data/prototypes_weapon.txt" \
  >"$scratch/broken/Data/prototypes_weapon.txt"
cp "$scratch/mod/Data/prototypes_weapon.txt" "$scratch/fixed/Data/"
"$check" --mod "$scratch/broken" "$source/assets" >"$scratch/out" 2>&1
[ "$?" = 1 ] && grep -q 'no_such_bullet' "$scratch/out"
result "a broken file in a mod is found" "$?"
"$check" --mod "$scratch/broken" --mod "$scratch/fixed" "$source/assets" >"$scratch/out" 2>&1
result "a later mod lies over an earlier one" "$?"

# A mod that is no folder: one line, status 2, as every bad argument.
for bad in "$scratch/nowhere" "$scratch/mod/Path/modzag.path"; do
  "$check" --mod "$bad" "$source/assets" >"$scratch/out" 2>"$scratch/err"
  status=$?
  [ "$status" = 2 ] && [ ! -s "$scratch/out" ] &&
    [ "$(cat "$scratch/err")" = "maruk-check: no mod folder '$bad'" ]
  ok=$?
  [ "$ok" = 0 ] || { echo "  status $status, stderr:"; sed 's/^/    /' "$scratch/err"; }
  result "--mod $(basename "$bad"): one line, status 2" "$ok"
done

# maruk-paths draws the mod's path from the game's folder.
"$paths" --mod "$scratch/mod" --path modzag --out "$scratch/modzag.bmp" "$source/assets" \
  >"$scratch/out" 2>"$scratch/err"
[ "$?" = 0 ] && [ -s "$scratch/modzag.bmp" ]
result "maruk-paths draws a path only the mod holds" "$?"
"$paths" --path modzag --out "$scratch/none.bmp" "$source/assets" >"$scratch/out" 2>"$scratch/err"
[ "$?" = 1 ] && grep -q 'modzag' "$scratch/err"
result "without the mod it has no such path" "$?"

[ "$failed" = 0 ] || { echo "check_command: $failed failed"; exit 1; }
echo "check_command: all passed"
