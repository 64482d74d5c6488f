#!/usr/bin/env bash
# A mod as a modder works on it: the real maruk with --mod and --at under Xvfb, in play at once
# with the mod's ground; each save of the mod's tileset reloads the game into play with the new
# one, a broken save says so and keeps the game running, and the next good save recovers.
source "$(dirname "$0")/lib.sh"
e2e_begin mod_reload
GAME=$MARUK_BUILD/maruk
PROBES=$MARUK_BUILD/tests/e2e
[ -x "$GAME" ] || e2e_die "the game is not built: $GAME"
[ -x "$PROBES/picture_probe" ] || e2e_die "not built: $PROBES/picture_probe"

e2e_game_folder
MOD=$E2E_TMP/mod
mkdir -p "$MOD/Graphics"
TILESET=$(sed -n '/^map.tileset:/{n;s/^ *//p;q}' test_map_save_iter3_1.txt)
[ -f "Graphics/$TILESET.bmp" ] || e2e_die "no tileset '$TILESET' in the map file"
# The shipped tileset in one colour: the ground shows it wherever no sprite or text is.
ground() {  # RRGGBB FILE
  convert "Graphics/$TILESET.bmp" -fill "#$1" -colorize 100 -type truecolor "BMP3:$2" ||
    e2e_die "cannot colour the tileset"
}
ground 3060A0 "$E2E_TMP/blue.bmp"
ground A06030 "$E2E_TMP/brown.bmp"
head -c 100 "$E2E_TMP/blue.bmp" >"$E2E_TMP/broken.bmp"
# As editors save: the new file written in full, then renamed over the old.
save() {  # FILE
  cp "$1" "$E2E_TMP/saving.bmp" && mv "$E2E_TMP/saving.bmp" "$MOD/Graphics/$TILESET.bmp"
}
save "$E2E_TMP/blue.bmp"

e2e_xvfb
SDL_AUDIODRIVER=dummy e2e_launch "$GAME" --nosound --mod "$MOD" --at 20
e2e_find_window || e2e_die "the game opened no window"

SHOTS=0
# Most of the ground (the playfield below the score line) in the colour, in a screenshot.
ground_shows() {  # RRGGBB
  local shot=$E2E_TMP/shot$((SHOTS = SHOTS + 1)).png count
  e2e_screenshot "$shot" && convert "$shot" "$E2E_TMP/shot.ppm" || return 1
  count=$("$PROBES/picture_probe" colours "$E2E_TMP/shot.ppm" 0 40 "$E2E_WW" 400 "$1" | cut -d' ' -f1)
  [ "$count" -gt $((E2E_WW * 400 / 2)) ]
}
# The window is made again at each reload, in the same place: the screenshots are taken there.
in_play_with_the_mod() {
  e2e_until ground_shows 3060A0 || { echo "  no blue ground"; return 1; }
  [ ! -s "$E2E_ERR" ] || { echo "  standard error:"; sed 's/^/    /' "$E2E_ERR"; return 1; }
}
e2e_check "--mod --at 20: in play at once on the mod's ground" in_play_with_the_mod

reload_lines() { grep -c "^maruk: the mod's files changed: reloading$" "$E2E_ERR"; }
reloads() {  # FILE RRGGBB RELOADS
  save "$1"
  e2e_until ground_shows "$2" || { echo "  the ground is not $2 after the save"; return 1; }
  [ "$(reload_lines)" = "$3" ] || { echo "  $(reload_lines) reload lines, not $3"; return 1; }
  kill -0 "$E2E_PID" 2>/dev/null
}
e2e_check "a save of the tileset: the game reloads into play with the new ground" \
  reloads "$E2E_TMP/brown.bmp" A06030 1

broken_keeps_running() {
  save "$E2E_TMP/broken.bmp"
  e2e_until grep -q "^$TILESET failed to load!" "$E2E_ERR" || { echo "  no load message"; return 1; }
  [ "$(reload_lines)" = 2 ] || { echo "  $(reload_lines) reload lines, not 2"; return 1; }
  sleep 1
  kill -0 "$E2E_PID" 2>/dev/null || { echo "  the game ended"; return 1; }
  [ -n "$(e2e_visible_window)" ] || { echo "  no window"; return 1; }
}
e2e_check "a broken save: the loader's line, and the game runs on" broken_keeps_running
e2e_check "the next good save reloads again" reloads "$E2E_TMP/blue.bmp" 3060A0 3

e2e_check "Alt+F4 ends it with status 0" e2e_alt_f4_exits
e2e_finish
