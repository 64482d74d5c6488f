#!/usr/bin/env bash
# maruk-check as a designer runs it: a folder that is no game gets one line and status 2; a
# missing sound the game tries several times is named once on standard error.
set -uo pipefail
check=${MARUK_CHECK:?}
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
  want="maruk-check: $folder holds no game: none of Data/, Graphics/, Path/, Sound/ and test_map_save_iter3_1.txt"
  [ "$status" = 2 ] && [ ! -s "$scratch/out" ] && [ "$(cat "$scratch/err")" = "$want" ]
  ok=$?
  [ "$ok" = 0 ] || { echo "  status $status, stdout $(wc -l <"$scratch/out") lines, stderr:"; sed 's/^/    /' "$scratch/err"; }
  result "$(basename "$folder"): one line, status 2" "$ok"
done

# One part is enough to be checked file by file.
mkdir -p "$scratch/half"
cp -r "$source/assets/Data" "$scratch/half/"
"$check" "$scratch/half" >"$scratch/out" 2>"$scratch/err"
status=$?
[ "$status" = 1 ] && grep -q '^Path: error: ' "$scratch/out"
ok=$?
[ "$ok" = 0 ] || { echo "  status $status:"; sed 's/^/    /' "$scratch/out"; }
result "a folder with only Data/ is checked, its missing parts errors" "$ok"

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

[ "$failed" = 0 ] || { echo "check_command: $failed failed"; exit 1; }
echo "check_command: all passed"
