#!/usr/bin/env bash
# The command line of the real game: a refused option, argument, mod folder or --at (one line, the
# usage, status 2, no window), --help listing every option, --fullscreen and --window (the last
# one counts), and --nosound with no sound device (no message, no wait for a key) under the
# ship's icon.
source "$(dirname "$0")/lib.sh"
e2e_begin command_line
GAME=$MARUK_BUILD/maruk
[ -x "$GAME" ] || e2e_die "not built: $GAME"
for tool in xprop python3 convert; do
  command -v "$tool" >/dev/null || e2e_die "missing tool: $tool"
done
e2e_game_folder
e2e_xvfb 1024x768x24
# The usage: the lines of the help before its first sentence.
USAGE=$("$GAME" --help | sed '/^Maruk Alpha/,$d')

# --- refused -------------------------------------------------------------------------------
refused() {  # LINE ARGUMENT...
  local line=$1
  shift
  timeout 10 "$GAME" "$@" >"$E2E_TMP/refused.out" 2>"$E2E_TMP/refused.err"
  local status=$?
  [ "$status" = 2 ] && [ ! -s "$E2E_TMP/refused.out" ] &&
    [ "$(sed -n 1p "$E2E_TMP/refused.err")" = "$line" ] &&
    [ "$(sed -n '2,$p' "$E2E_TMP/refused.err")" = "$USAGE" ] &&
    [ "$(wc -l <"$E2E_TMP/refused.err")" = $((1 + $(wc -l <<<"$USAGE"))) ] ||
    { echo "  status $status, standard error:"; sed 's/^/    /' "$E2E_TMP/refused.err"; return 1; }
}
while IFS='|' read -r argument line; do
  # shellcheck disable=SC2086 # the words of a case are its arguments
  e2e_check "maruk $argument: \"$line\", the usage, status 2" refused "$line" $argument
done <<'CASES'
--bogus|maruk: unknown option '--bogus'
-x|maruk: unknown option '-x'
--fullscreen=yes|maruk: unknown option '--fullscreen=yes'
/some/folder|maruk: unexpected argument '/some/folder'
--mod /no/such/mod|maruk: no mod folder '/no/such/mod'
--mod|maruk: --mod needs a folder
--mod /some/folder|maruk: no mod folder '/some/folder'
--at|maruk: --at needs seconds
--at soon|maruk: --at takes seconds from 0 to 3600, not 'soon'
--at -5|maruk: --at takes seconds from 0 to 3600, not '-5'
--at 3601|maruk: --at takes seconds from 0 to 3600, not '3601'
CASES

lists_every_option() {
  local help option missing=0
  help=$("$GAME" --help) || return 1
  [[ $USAGE == "Usage: maruk "* ]] || { echo "  usage: $USAGE"; return 1; }
  for option in "-f, --fullscreen" "-w, --window" "--nosound" "--mod DIR" "--at SECONDS" "-h, --help" "--version" \
    "--record FILE" "--replay FILE" "--verify FILE" "--timedemo FILE"; do
    grep -qF -- "$option" <<<"$help" || { echo "  no $option"; missing=1; }
  done
  [ "$("$GAME" -h)" = "$help" ] || { echo "  -h is not --help"; missing=1; }
  return $missing
}
e2e_check "--help (and -h) lists every option" lists_every_option

# --- window or fullscreen ------------------------------------------------------------------
read -r SCREEN_W SCREEN_H < <(xdpyinfo | sed -n 's/.*dimensions: *\([0-9]*\)x\([0-9]*\) pixels.*/\1 \2/p')
opens_as() {  # WIDTH HEIGHT ARG..: the window's size, then Alt+F4 ends it with 0
  local w=$1 h=$2
  shift 2
  SDL_AUDIODRIVER=dummy e2e_launch "$GAME" "$@"
  e2e_find_window 20 || { echo "  no window"; return 1; }
  sleep 0.5
  e2e_geometry
  [ "$E2E_WW" = "$w" ] && [ "$E2E_WH" = "$h" ] || { echo "  ${E2E_WW}x$E2E_WH at $E2E_WX,$E2E_WY"; e2e_alt_f4_exits; return 1; }
  e2e_alt_f4_exits
}
e2e_check "--fullscreen covers the screen" opens_as "$SCREEN_W" "$SCREEN_H" --fullscreen
e2e_check "-f -w: the last one counts, a window of 352 x 480" opens_as 352 480 -f -w
e2e_check "-w -f: the last one counts, fullscreen" opens_as "$SCREEN_W" "$SCREEN_H" -w -f

# --- no sound ------------------------------------------------------------------------------
SDL_AUDIODRIVER=no_such_driver e2e_launch "$GAME" --nosound
e2e_find_window 20 || e2e_die "the game opened no window"

# The title sheet is drawn at the top, with no key pressed: far more than a line of text.
menu_without_a_key() {
  local deadline=$(($(date +%s) + 15)) top
  while :; do
    e2e_screenshot "$E2E_TMP/menu.png" &&
      top=$(convert "$E2E_TMP/menu.png" -crop 256x64+48+16 +repage -fill black +opaque black \
        -negate -format '%[fx:mean*w*h]' info:) && [ "${top%.*}" -gt 2000 ] && return 0
    [ "$(date +%s)" -ge "$deadline" ] && { echo "  only $top lit pixels where the title is"; return 1; }
    sleep 0.2
  done
}
e2e_check "--nosound without a sound device: the menu comes up with no key pressed" \
  menu_without_a_key

demo_runs() {
  sleep 0.5
  e2e_screenshot "$E2E_TMP/menu-later.png" || return 1
  ! e2e_same_image "$E2E_TMP/menu.png" "$E2E_TMP/menu-later.png" >/dev/null ||
    { echo "  the picture stands still"; return 1; }
}
e2e_check "... and the demo runs behind it" demo_runs

nothing_said() {
  [ ! -s "$E2E_ERR" ] || { echo "  standard error:"; sed 's/^/    /' "$E2E_ERR"; return 1; }
}
e2e_check "... and nothing is said of the device" nothing_said

# The window's _NET_WM_ICON against the ship's first frame of the sheet the game reads, magenta
# clear.
convert "Graphics/player_iter0.bmp" -crop 32x32+0+0 +repage -depth 8 "rgb:$E2E_TMP/ship.rgb" ||
  e2e_die "cannot cut the ship's frame"
icon_is_the_ship() {
  xprop -id "$E2E_WID" -f _NET_WM_ICON 32c ' = $0+' _NET_WM_ICON >"$E2E_TMP/icon.txt" || return 1
  python3 - "$E2E_TMP/icon.txt" "$E2E_TMP/ship.rgb" <<'PY'
import sys
text = open(sys.argv[1]).read()
if "=" not in text:
    print("  no icon: " + text.strip())
    sys.exit(1)
values = [int(v) for v in text.split("=", 1)[1].replace(",", " ").split()]
width, height, pixels = values[0], values[1], values[2:2 + values[0] * values[1]]
if (width, height) != (32, 32):
    print(f"  the icon is {width} x {height}")
    sys.exit(1)
rgb = open(sys.argv[2], "rb").read()
wrong = 0
for i, got in enumerate(pixels):
    r, g, b = rgb[3 * i:3 * i + 3]
    want = 0 if (r, g, b) == (255, 0, 255) else 0xFF000000 | r << 16 | g << 8 | b
    wrong += got & 0xFFFFFFFF != want
clear = sum(1 for p in pixels if p >> 24 == 0)
print(f"  32 x 32, {clear} clear pixels, {wrong} differ from the ship's frame")
sys.exit(1 if wrong or clear == 0 or clear == len(pixels) else 0)
PY
}
e2e_check "the window's icon (_NET_WM_ICON) is the ship's first frame" icon_is_the_ship

e2e_check "Alt+F4 ends it with status 0" e2e_alt_f4_exits

e2e_finish
