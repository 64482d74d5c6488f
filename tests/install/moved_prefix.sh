#!/usr/bin/env bash
# The game as cmake --install lays it out: installed into a scratch prefix, the prefix moved,
# then started from an unrelated folder under Xvfb, where it must draw the menu from the
# installed content without a load message. Then the same tree with its content removed (one
# line, a failed status, no window) and with no display (one line, a failed status).
source "${MARUK_SOURCE:?}/tests/e2e/lib.sh"
e2e_begin install_moved_prefix
PROBES=${MARUK_BUILD:?}/tests/e2e
ID=${MARUK_APP_ID:?}
[ -x "$PROBES/picture_probe" ] || e2e_die "not built: $PROBES/picture_probe"
for tool in desktop-file-validate appstreamcli groff identify; do
  command -v "$tool" >/dev/null || e2e_die "missing tool: $tool"
done

cmake --install "$MARUK_BUILD" --prefix "$E2E_TMP/first" >"$E2E_TMP/install.log" 2>&1 ||
  { cat "$E2E_TMP/install.log"; e2e_die "cmake --install failed"; }
mv "$E2E_TMP/first" "$E2E_TMP/moved"
P=$E2E_TMP/moved
mkdir -p "$E2E_TMP/elsewhere"
cd "$E2E_TMP/elsewhere" || e2e_die "no folder to start from"

# --- the tree -------------------------------------------------------------------------------
ICON_SIZES=(32 64 128 256)
EXPECTED=(games/maruk games/maruk-check games/maruk-paths
  share/games/maruk/test_map_save_iter3_1.txt share/games/maruk/Graphics/menu_iter2.bmp
  share/games/maruk/Sound/track04_iter3.mp3 share/games/maruk/Data/prototypes_enemy.txt
  share/games/maruk/Path/loop_l.path
  "share/applications/$ID.desktop" "share/metainfo/$ID.metainfo.xml"
  share/man/man6/maruk.6 share/man/man1/maruk-check.1 share/man/man1/maruk-paths.1
  share/doc/maruk/copyright)
for size in "${ICON_SIZES[@]}"; do EXPECTED+=("share/icons/hicolor/${size}x$size/apps/maruk.png"); done

everything_installed() {
  local file missing=0
  for file in "${EXPECTED[@]}"; do
    [ -f "$P/$file" ] || { echo "  missing: $file"; missing=1; }
  done
  for file in maruk maruk-check maruk-paths; do
    [ -x "$P/games/$file" ] || { echo "  not executable: games/$file"; missing=1; }
  done
  # The content is the whole of assets/, nothing more and nothing less.
  diff -r "$MARUK_SOURCE/assets" "$P/share/games/maruk" >/dev/null || { echo "  content differs"; missing=1; }
  return $missing
}
e2e_check "binaries, content, desktop entry, icons, metainfo, man pages and licence installed" \
  everything_installed

validators_pass() {
  desktop-file-validate "$P/share/applications/$ID.desktop" &&
    appstreamcli validate --no-net "$P/share/metainfo/$ID.metainfo.xml" >"$E2E_TMP/appstream.log" 2>&1 ||
    { cat "$E2E_TMP/appstream.log"; return 1; }
}
e2e_check "desktop-file-validate and appstreamcli validate --no-net pass" validators_pass

man_pages_clean() {
  local page out status=0
  for page in "$P"/share/man/man*/*; do
    out=$(groff -man -ww -z "$page" 2>&1)
    [ -z "$out" ] || { echo "  $page: $out"; status=1; }
  done
  return $status
}
e2e_check "the man pages format without a warning" man_pages_clean

# The ship's first frame from the installed sheet, enlarged by whole factors, magenta clear.
icons_are_the_ship() {
  local size ref got status=0
  for size in "${ICON_SIZES[@]}"; do
    got=$(identify -format '%w %h %[channels]' "$P/share/icons/hicolor/${size}x$size/apps/maruk.png")
    [ "$got" = "$size $size srgba" ] || { echo "  ${size}: $got"; status=1; continue; }
    ref=$E2E_TMP/ship-$size.png
    convert "$P/share/games/maruk/Graphics/player_iter0.bmp" -crop 32x32+0+0 +repage \
      -scale "$((size * 100 / 32))%" -transparent magenta "$ref"
    compare -metric AE "$ref" "$P/share/icons/hicolor/${size}x$size/apps/maruk.png" null: \
      2>"$E2E_TMP/icon.cmp" || { echo "  ${size}: $(cat "$E2E_TMP/icon.cmp") pixels differ"; status=1; }
  done
  return $status
}
e2e_check "the icons are the ship's sprite at 32, 64, 128 and 256 pixels" icons_are_the_ship

# --- --help and --version --------------------------------------------------------------------
answers_help_and_version() {
  local version help
  version=$("$P/games/maruk" --version) || return 1
  [ "$version" = "Maruk Alpha ${MARUK_VERSION:?}" ] || { echo "  --version: $version"; return 1; }
  help=$("$P/games/maruk" --help ignored) || return 1
  grep -q '^Usage: maruk' <<<"$help" && grep -qF "$P/share/games/maruk" <<<"$help" ||
    { echo "  --help: $help"; return 1; }
}
e2e_check "--help (naming the moved data folder) and --version exit 0" answers_help_and_version

# --- the menu from the installed content -----------------------------------------------------
# The installed menu sheet upside down: a title the source's assets/ cannot draw.
convert "$P/share/games/maruk/Graphics/menu_iter2.bmp" -flip -type truecolor \
  "BMP3:$E2E_TMP/flipped.bmp" && cp "$E2E_TMP/flipped.bmp" "$P/share/games/maruk/Graphics/menu_iter2.bmp" ||
  e2e_die "cannot change the installed menu sheet"
convert "$P/share/games/maruk/Graphics/menu_iter2.bmp" -crop 128x32+0+0 +repage -scale 200% \
  "$E2E_TMP/title.ppm"
convert "$MARUK_SOURCE/assets/Graphics/menu_iter2.bmp" -crop 128x32+0+0 +repage -scale 200% \
  "$E2E_TMP/source-title.ppm"

e2e_xvfb
SDL_AUDIODRIVER=dummy e2e_launch "$P/games/maruk"
e2e_find_window || e2e_die "the installed game opened no window"

title_differs() {  # SHOT REF: how many of the title's pixels differ on screen
  "$PROBES/picture_probe" differ "$1" "$2" 48 16 | cut -d' ' -f1
}
menu_from_installed_content() {
  local deadline=$(($(date +%s) + E2E_PATIENCE)) shot=$E2E_TMP/menu.ppm
  while :; do
    if e2e_screenshot "$E2E_TMP/menu.png" && convert "$E2E_TMP/menu.png" "$shot" &&
      [ "$(title_differs "$shot" "$E2E_TMP/title.ppm")" = 0 ]; then
      # ... and not what the source tree would have drawn.
      [ "$(title_differs "$shot" "$E2E_TMP/source-title.ppm")" != 0 ]
      return
    fi
    [ "$(date +%s)" -ge "$deadline" ] && { echo "  no title from the installed sheet (menu.png)"; return 1; }
    sleep 0.2
  done
}
e2e_check "started elsewhere, the moved game draws its menu from the installed content" \
  menu_from_installed_content

no_load_message() {
  [ ! -s "$E2E_ERR" ] || { echo "  standard error:"; sed 's/^/    /' "$E2E_ERR"; return 1; }
}
e2e_check "no load message" no_load_message

e2e_check "Alt+F4 ends it with status 0" e2e_alt_f4_exits

# --- one line and a failed status ------------------------------------------------------------
# Runs the installed game with a hang guard; sets RAN_STATUS, RAN_ERR, RAN_OUT and RAN_MS.
run_briefly() {
  local start
  start=$(date +%s%N)
  timeout "$E2E_PATIENCE" "$@" >"$E2E_TMP/brief.out" 2>"$E2E_TMP/brief.err"
  RAN_STATUS=$?
  RAN_MS=$((($(date +%s%N) - start) / 1000000))
  RAN_ERR=$(cat "$E2E_TMP/brief.err")
  RAN_OUT=$(cat "$E2E_TMP/brief.out")
}
one_line_and_failure() {  # REGEX
  echo "  ${RAN_MS} ms, status $RAN_STATUS: $RAN_ERR"
  [ "$RAN_STATUS" != 0 ] && [ "$RAN_STATUS" != 124 ] || return 1
  [ "$(wc -l <"$E2E_TMP/brief.err")" = 1 ] && grep -qE "$1" <<<"$RAN_ERR" && [ -z "$RAN_OUT" ]
}

# A login session has a runtime folder; without one SDL's Wayland library adds a line of its own.
mkdir -m 700 "$E2E_TMP/runtime"
no_display() {
  run_briefly env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$E2E_TMP/runtime" \
    SDL_AUDIODRIVER=dummy "$P/games/maruk"
  one_line_and_failure '^maruk: no display'
}
e2e_check "no display: one line and a failed status" no_display

# A folder with part of a game (a mod before it is named one): the installed game is played, and
# one line says so and how to play the folder as a mod.
mkdir -p "$E2E_TMP/partial/Data"
cp "$P/share/games/maruk/Data/prototypes_weapon.txt" "$E2E_TMP/partial/Data/"
partial_folder_named() {
  (cd "$E2E_TMP/partial" && run_briefly env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER \
    XDG_RUNTIME_DIR="$E2E_TMP/runtime" SDL_AUDIODRIVER=dummy "$P/games/maruk"
  local want="maruk: this folder holds only part of a game (Data/): playing the game in"
  want+=" $P/share/games/maruk; to play this folder over it as a mod: maruk --mod ."
  echo "  status $RAN_STATUS: $RAN_ERR"
  [ "$(sed -n 1p "$E2E_TMP/brief.err")" = "$want" ] && grep -q '^maruk: no display' "$E2E_TMP/brief.err")
}
e2e_check "a folder with part of a game: one line naming the content played and --mod ." \
  partial_folder_named

# maruk-check outside any game folder names the installed one; with --mod it checks over it.
check_outside_a_game() {
  run_briefly "$P/games/maruk-check"
  local want="maruk-check: the working folder is no game folder: none of Data/, Graphics/, Path/,"
  want+=" Sound/ and test_map_save_iter3_1.txt; the installed game is in $P/share/games/maruk"
  echo "  status $RAN_STATUS: $RAN_ERR"
  [ "$RAN_STATUS" = 2 ] && [ "$RAN_ERR" = "$want" ] && [ -z "$RAN_OUT" ] || return 1
  run_briefly "$P/games/maruk-check" --strict --mod "$E2E_TMP/partial"
  echo "  with --mod: status $RAN_STATUS: $RAN_OUT $RAN_ERR"
  [ "$RAN_STATUS" = 0 ] && [ -z "$RAN_ERR" ]
}
e2e_check "maruk-check outside a game folder names the installed game; --mod checks over it" \
  check_outside_a_game

headless_when_asked() {
  env -u DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$P/games/maruk" \
    >"$E2E_TMP/asked.out" 2>"$E2E_TMP/asked.err" &
  local pid=$!
  e2e_track "$pid"
  sleep 1.5
  kill -0 "$pid" 2>/dev/null || { echo "  it ended: $(cat "$E2E_TMP/asked.err")"; return 1; }
  kill "$pid"
}
e2e_check "the offscreen driver runs the game when asked for by name" headless_when_asked

rm -rf "$P/share/games/maruk"
no_content() {
  run_briefly "$P/games/maruk"
  one_line_and_failure "^maruk: no game content .* in $E2E_TMP/elsewhere or $P/share/games/maruk\$"
}
e2e_check "no content anywhere: one line naming where it looked, a failed status" no_content

e2e_finish
