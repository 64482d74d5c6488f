#!/usr/bin/env bash
# The window can be resized and made fullscreen: the picture is then enlarged by the largest
# whole factor of its cells that fits (the probe draws as the game does, in 2 x 2 cells that
# stand for the playfield's pixels, so 3 playfield factors show the picture at 1.5 times),
# centred on black, nearest, and the mouse still reads picture pixels (-1 over the borders).
# F11 toggles fullscreen and back to 352 x 480.
source "$(dirname "$0")/lib.sh"
e2e_begin platform_scaling
PROBE="$MARUK_BUILD/tests/e2e/platform_probe"
[ -x "$PROBE" ] || e2e_die "probe not built: $PROBE"

SCREEN_W=1600 SCREEN_H=2000
e2e_xvfb "${SCREEN_W}x${SCREEN_H}x24"

# The pattern comes as 176 x 240 cells, one pixel each.
start_probe() {
  e2e_launch "$PROBE" cell 2
  e2e_find_window || e2e_die "the probe opened no window"
  e2e_send "dump $E2E_TMP/pattern.ppm"
  e2e_expect '^dumped ok$' || e2e_die "the probe wrote no pattern"
}

# The picture at K window pixels per cell with its top-left corner at window pixel (X, Y);
# everything else in the window black. The probe draws the new size at its next frame.
picture_at() { e2e_until picture_shown "$@" || picture_shown "$@"; }
picture_shown() {
  local k=$1 x=$2 y=$3 name=$4 w=$((176 * $1)) h=$((240 * $1)) stray
  e2e_geometry
  e2e_screenshot "$E2E_TMP/$name.png" || return 1
  convert "$E2E_TMP/pattern.ppm" -sample "$((k * 100))%" "$E2E_TMP/pattern-$k.png" &&
    convert "$E2E_TMP/$name.png" -crop "${w}x${h}+${x}+${y}" +repage "$E2E_TMP/$name-picture.png" &&
    e2e_same_image "$E2E_TMP/$name-picture.png" "$E2E_TMP/pattern-$k.png" || return 1
  stray=$(convert "$E2E_TMP/$name.png" -fill black \
    -draw "rectangle $x,$y $((x + w - 1)),$((y + h - 1))" -fill white +opaque black \
    -format '%[fx:round(mean*w*h)]' info:)
  [ "$stray" = 0 ] || { echo "  $stray pixels outside the picture are not black"; return 1; }
}

# Window pixel (X, Y) must read as picture pixel PX PY (or -1 -1), once the probe has taken
# the move in.
mouse_reads() {
  e2e_mouse $((E2E_WX + $1)) $((E2E_WY + $2))
  e2e_until pointer_reads "$@" || pointer_reads "$@"
}
pointer_reads() {
  e2e_mark
  e2e_send mouse
  e2e_expect '^pointer ' || return 1
  local got
  got=$(e2e_last '^pointer ')
  [ "$got" = "pointer $3 $4 0" ] || { echo "  window pixel $1,$2: $got, not $3 $4"; return 1; }
}

# At K window pixels per cell with the picture at (OX, OY): the first window pixel of cell
# (5, 10) is picture pixel (10, 20), the last one of the last cell picture pixel (351, 479), and
# the borders read -1.
mouse_at() {
  local k=$1 ox=$2 oy=$3
  mouse_reads $((ox + 5 * k)) $((oy + 10 * k)) 10 20 || return 1
  mouse_reads $((ox + 5 * k + k - 1)) $((oy + 10 * k + k - 1)) 11 21 || return 1
  mouse_reads $((ox + 176 * k - 1)) $((oy + 240 * k - 1)) 351 479 || return 1
  if [ "$ox" -gt 0 ]; then
    mouse_reads $((ox - 1)) $((oy + 100)) -1 -1 || return 1
    mouse_reads $((ox + 176 * k)) $((oy + 100)) -1 -1 || return 1
  fi
  if [ "$oy" -gt 0 ]; then mouse_reads $((ox + 100)) $((oy - 1)) -1 -1 || return 1; fi
  return 0
}

resized_to() {
  local w=$1 h=$2 k=$3 ox=$(( ($1 - 176 * $3) / 2 )) oy=$(( ($2 - 240 * $3) / 2 ))
  xdotool windowmove --sync "$E2E_WID" 0 0 2>/dev/null
  xdotool windowsize --sync "$E2E_WID" "$w" "$h" 2>/dev/null
  picture_at "$k" "$ox" "$oy" "resized-${w}x$h" || return 1
  mouse_at "$k" "$ox" "$oy" || return 1
  mouse_reads $((ox + 100)) $((h - 1)) -1 -1
}

start_probe
e2e_check "352 x 480 shows the picture at 1x" picture_at 2 0 0 plain
e2e_check "352 x 480 reads the mouse in picture pixels" mouse_at 2 0 0
# Sizes with even spare room, so the centre is a whole pixel.
e2e_check "600 x 800 shows it at 3 per cell (1.5x), centred" resized_to 600 800 3
e2e_check "754 x 990 shows it at 4 per cell (2x), centred" resized_to 754 990 4
e2e_check "1300 x 1000 (the height decides) shows it at 4 per cell, centred" \
  resized_to 1300 1000 4
e2e_check "900 x 1250 shows it at 5 per cell (2.5x), centred" resized_to 900 1250 5
e2e_check "1100 x 1500 shows it at 6 per cell (3x), centred" resized_to 1100 1500 6
e2e_check "1448 x 1960 shows it at 8 per cell (4x), centred" resized_to 1448 1960 8

sized() { e2e_geometry && [ "$E2E_WW" = "$1" ] && [ "$E2E_WH" = "$2" ]; }
# F11 toggles as it goes down, once.
fullscreen_and_back() {
  e2e_hold_until F11 sized "$SCREEN_W" "$SCREEN_H" ||
    { echo "  fullscreen window is ${E2E_WW}x$E2E_WH at $E2E_WX,$E2E_WY"; return 1; }
  local k=$((SCREEN_W / 176 < SCREEN_H / 240 ? SCREEN_W / 176 : SCREEN_H / 240))
  local ox=$(( (SCREEN_W - 176 * k) / 2 )) oy=$(( (SCREEN_H - 240 * k) / 2 ))
  picture_at "$k" "$ox" "$oy" "fullscreen$1" || return 1
  mouse_at "$k" "$ox" "$oy" || return 1
  e2e_hold_until F11 sized 352 480 || { echo "  back from fullscreen at ${E2E_WW}x$E2E_WH"; return 1; }
  picture_at 2 0 0 "restored$1"
}
xdotool windowsize --sync "$E2E_WID" 352 480 2>/dev/null
e2e_check "F11 fills the screen at 8 per cell (4x) and F11 again restores 352 x 480" fullscreen_and_back
xdotool windowsize --sync "$E2E_WID" 1100 1500 2>/dev/null
e2e_check "F11 from a resized window, then back to 352 x 480" fullscreen_and_back -resized

e2e_send "print Loading Graphics..."
e2e_expect '^printed$'
console_after_resize() {
  xdotool windowmove --sync "$E2E_WID" 0 0 2>/dev/null
  xdotool windowsize --sync "$E2E_WID" 754 990 2>/dev/null
  e2e_until console_shown || console_shown
}
console_shown() {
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
e2e_alt_f4_exits || e2e_die "the probe did not end"
e2e_openbox
start_probe
xdotool windowactivate --sync "$E2E_WID" 2>/dev/null
e2e_check "under openbox F11 fills the screen at 8 per cell and F11 again restores 352 x 480" \
  fullscreen_and_back -openbox
wm_resized() {
  xdotool windowsize --sync "$E2E_WID" 1100 1500 2>/dev/null || return 1
  e2e_until eval 'e2e_geometry && [ "$E2E_WW" != 352 ]'
  picture_at 6 $(( (E2E_WW - 1056) / 2 )) $(( (E2E_WH - 1440) / 2 )) openbox-resized
}
e2e_check "under openbox a resized window shows the picture at 6 per cell (3x), centred" wm_resized

# A display of 1024 x 768: fullscreen shows 3 per cell, 528 x 720, where whole factors of the
# picture would stay at 352 x 480.
e2e_send pattern
e2e_until eval 'xdotool key alt+F4; e2e_reap "$E2E_PID" 1' || e2e_die "the probe did not end"
e2e_untrack "$E2E_PID"
e2e_stop_openbox
SCREEN_W=1024 SCREEN_H=768
e2e_xvfb "${SCREEN_W}x${SCREEN_H}x24"
start_probe
e2e_check "in 1024 x 768 F11 fills the screen at 3 per cell (528 x 720) and F11 again restores" \
  fullscreen_and_back -1024

e2e_finish
