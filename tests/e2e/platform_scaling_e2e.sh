#!/usr/bin/env bash
# The window can be resized and made fullscreen: the picture is then enlarged by the largest
# whole factor that fits, centred on black, never blurred, and the mouse still reads picture
# pixels (-1 over the borders). F11 toggles fullscreen and back to 352 x 480.
source "$(dirname "$0")/lib.sh"
e2e_begin platform_scaling
PROBE="$MARUK_BUILD/tests/e2e/platform_probe"
[ -x "$PROBE" ] || e2e_die "probe not built: $PROBE"

SCREEN_W=1600 SCREEN_H=2000
e2e_xvfb "${SCREEN_W}x${SCREEN_H}x24"

start_probe() {
  e2e_launch "$PROBE"
  e2e_find_window || e2e_die "the probe opened no window"
  e2e_send "dump $E2E_TMP/pattern.ppm"
  e2e_expect '^dumped ok$' || e2e_die "the probe wrote no pattern"
}

# The picture at whole factor S with its top-left corner at window pixel (X, Y); everything
# else in the window black.
picture_at() {
  local s=$1 x=$2 y=$3 name=$4 w=$((352 * $1)) h=$((480 * $1)) stray
  sleep 0.3
  e2e_geometry
  e2e_screenshot "$E2E_TMP/$name.png" || return 1
  convert "$E2E_TMP/pattern.ppm" -scale "$((s * 100))%" "$E2E_TMP/pattern-$s.png" &&
    convert "$E2E_TMP/$name.png" -crop "${w}x${h}+${x}+${y}" +repage "$E2E_TMP/$name-picture.png" &&
    e2e_same_image "$E2E_TMP/$name-picture.png" "$E2E_TMP/pattern-$s.png" || return 1
  stray=$(convert "$E2E_TMP/$name.png" -fill black \
    -draw "rectangle $x,$y $((x + w - 1)),$((y + h - 1))" -fill white +opaque black \
    -format '%[fx:round(mean*w*h)]' info:)
  [ "$stray" = 0 ] || { echo "  $stray pixels outside the picture are not black"; return 1; }
}

# Window pixel (X, Y) must read as picture pixel PX PY (or -1 -1).
mouse_reads() {
  e2e_mouse $((E2E_WX + $1)) $((E2E_WY + $2))
  sleep 0.1
  e2e_mark
  e2e_send mouse
  e2e_expect '^pointer ' 3 || return 1
  local got
  got=$(e2e_last '^pointer ')
  [ "$got" = "pointer $3 $4 0" ] || { echo "  window pixel $1,$2: $got, not $3 $4"; return 1; }
}

resized_to() {
  local w=$1 h=$2 s=$3 ox=$(( ($1 - 352 * $3) / 2 )) oy=$(( ($2 - 480 * $3) / 2 ))
  xdotool windowmove --sync "$E2E_WID" 0 0 2>/dev/null
  xdotool windowsize --sync "$E2E_WID" "$w" "$h" 2>/dev/null
  picture_at "$s" "$ox" "$oy" "resized-${w}x$h" || return 1
  mouse_reads $((ox + 10 * s + s - 1)) $((oy + 20 * s)) 10 20 || return 1
  mouse_reads $((ox + 351 * s)) $((oy + 479 * s + s - 1)) 351 479 || return 1
  mouse_reads $((ox - 1)) $((oy + 100)) -1 -1 || return 1
  mouse_reads $((ox + 352 * s)) $((oy + 100)) -1 -1 || return 1
  mouse_reads $((ox + 100)) $((h - 1)) -1 -1
}

start_probe
e2e_check "352 x 480 shows the picture at 1x" picture_at 1 0 0 plain
# Sizes with even spare room, so the centre is a whole pixel.
e2e_check "754 x 990 shows it at 2x, centred" resized_to 754 990 2
e2e_check "1300 x 1000 (the height decides) shows it at 2x, centred" resized_to 1300 1000 2
e2e_check "1100 x 1500 shows it at 3x, centred" resized_to 1100 1500 3
e2e_check "1448 x 1960 shows it at 4x, centred" resized_to 1448 1960 4

fullscreen_and_back() {
  e2e_hold F11 0.15
  sleep 0.3
  e2e_geometry
  [ "$E2E_WW" = "$SCREEN_W" ] && [ "$E2E_WH" = "$SCREEN_H" ] ||
    { echo "  fullscreen window is ${E2E_WW}x$E2E_WH at $E2E_WX,$E2E_WY"; return 1; }
  picture_at 4 $(( (SCREEN_W - 1408) / 2 )) $(( (SCREEN_H - 1920) / 2 )) "fullscreen$1" || return 1
  mouse_reads $(( (SCREEN_W - 1408) / 2 + 4 * 20 )) $(( (SCREEN_H - 1920) / 2 + 4 * 30 )) 20 30 ||
    return 1
  e2e_hold F11 0.15
  sleep 0.3
  e2e_geometry
  [ "$E2E_WW" = 352 ] && [ "$E2E_WH" = 480 ] ||
    { echo "  back from fullscreen at ${E2E_WW}x$E2E_WH"; return 1; }
  picture_at 1 0 0 "restored$1"
}
xdotool windowsize --sync "$E2E_WID" 352 480 2>/dev/null
e2e_check "F11 fills the screen at 4x and F11 again restores 352 x 480" fullscreen_and_back
xdotool windowsize --sync "$E2E_WID" 1100 1500 2>/dev/null
e2e_check "F11 from a resized window, then back to 352 x 480" fullscreen_and_back -resized

e2e_send "print Loading Graphics..."
e2e_expect '^printed$' 3
console_after_resize() {
  xdotool windowmove --sync "$E2E_WID" 0 0 2>/dev/null
  xdotool windowsize --sync "$E2E_WID" 754 990 2>/dev/null
  sleep 0.3
  e2e_geometry
  e2e_screenshot "$E2E_TMP/console-2x.png" || return 1
  local white
  white=$(convert "$E2E_TMP/console-2x.png" -crop 704x16+25+15 +repage -fill black +opaque white \
    -format '%[fx:round(mean*w*h)]' info:)
  [ "$white" -gt 400 ] || { echo "  $white white pixels in the 2x line"; return 1; }
}
e2e_check "a text line stays on screen through a resize, at the new scale" console_after_resize

# The same under a window manager: F11 and back, and a window it resizes.
e2e_send pattern
e2e_hold alt+F4 0.1
e2e_wait_exit 3
e2e_openbox
start_probe
xdotool windowactivate --sync "$E2E_WID" 2>/dev/null
e2e_check "under openbox F11 fills the screen at 4x and F11 again restores 352 x 480" \
  fullscreen_and_back -openbox
wm_resized() {
  xdotool windowsize --sync "$E2E_WID" 1100 1500 2>/dev/null || return 1
  sleep 0.3
  e2e_geometry
  picture_at 3 $(( (E2E_WW - 1056) / 2 )) $(( (E2E_WH - 1440) / 2 )) openbox-resized
}
e2e_check "under openbox a resized window shows the picture at 3x, centred" wm_resized

e2e_finish
