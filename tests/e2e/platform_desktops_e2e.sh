#!/usr/bin/env bash
# The window on the desktops players have: X at 16, 24 and 30 bits and without shared memory,
# under no window manager, openbox and i3, and a display at 8 bits where no window can open.
# Everywhere the picture is shown at the largest whole factor of its cells that fits the size
# the window really got (the probe draws in 2 x 2 cells), centred on black, and the mouse reads
# picture pixels; F11 fills the screen and F11 again gives the window back.
source "$(dirname "$0")/lib.sh"
e2e_begin platform_desktops
PROBE="$MARUK_BUILD/tests/e2e/platform_probe"
[ -x "$PROBE" ] || e2e_die "probe not built: $PROBE"
for tool in i3 i3-msg xprop weston Xwayland; do command -v "$tool" >/dev/null || e2e_die "missing tool: $tool"; done

SCREEN_W=1024 SCREEN_H=768
DEPTH=24

# Retries CMD until it succeeds, up to SECS, then once more for its complaint: the states
# waited for (a window's size, a frame on screen) come when the machine gets to them.
until_ok() {
  local secs=$1 deadline
  shift
  deadline=$(($(date +%s%N) + secs * 1000000000))
  while [ "$(date +%s%N)" -lt "$deadline" ]; do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.2
  done
  "$@"
}

stop_pid() {
  kill "$1" 2>/dev/null
  e2e_reap "$1" 5 || { kill -9 "$1" 2>/dev/null; e2e_reap "$1" 2; }
  e2e_untrack "$1"
}

new_display() {
  [ -n "$XVFB_PID" ] && stop_pid "$XVFB_PID"
  SCREEN_W=$1 SCREEN_H=$2 DEPTH=$3
  e2e_xvfb "${1}x${2}x$3" "${@:4}"
  XVFB_PID=${E2E_PIDS[${#E2E_PIDS[@]} - 1]}
}

start_i3() {
  local n
  printf 'font pango:monospace 8\nfocus_follows_mouse no\n' >"$E2E_TMP/i3.config"
  i3 -c "$E2E_TMP/i3.config" >"$E2E_TMP/i3.log" 2>&1 &
  E2E_WM_PID=$!
  e2e_track "$E2E_WM_PID"
  for ((n = 0; n < 600; n++)); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.1
  done
  e2e_die "i3 did not start"
}

# The pattern at K window pixels per cell, as the display's depth keeps it: 16 bits keep the
# top 5, 6 and 5 bits of red, green and blue (SDL cuts the rest), which the screenshot reads
# back as fractions of 31 and 63.
reference() {
  local k=$1 file="$E2E_TMP/reference-$DEPTH-$1.png"
  [ -s "$file" ] || if [ "$DEPTH" = 16 ]; then
    convert "$E2E_TMP/pattern.ppm" -depth 16 -channel R -fx 'floor(u*255/8)/31' \
      -channel G -fx 'floor(u*255/4)/63' -channel B -fx 'floor(u*255/8)/31' +channel \
      -sample "$((k * 100))%" -depth 16 "$file"
  else
    convert "$E2E_TMP/pattern.ppm" -sample "$((k * 100))%" "$file"
  fi
  echo "$file"
}

# Rounding of the screenshot's 16-bit samples, and at 30 bits one step of 8 bits (GL's
# rounding of 10 bits): far below what a shifted, blurred or wrongly scaled picture changes.
fuzz() {
  case $DEPTH in
    16) echo 0.01% ;;
    30) echo 0.5% ;;
    *) echo 0 ;;
  esac
}

# Where the picture stands in the window as it really is: K window pixels per cell, corner OX OY.
layout() {
  e2e_geometry
  K=$((E2E_WW / 176 < E2E_WH / 240 ? E2E_WW / 176 : E2E_WH / 240))
  [ "$K" -ge 1 ] || K=1
  OX=$(((E2E_WW - 176 * K) / 2)) OY=$(((E2E_WH - 240 * K) / 2))
}

# The picture at the window's whole factor, centred, everything else in the window black.
picture_follows() {
  local name=$1 w h stray count
  layout
  w=$((176 * K)) h=$((240 * K))
  e2e_screenshot "$E2E_TMP/$name.png" || return 1
  convert "$E2E_TMP/$name.png" -crop "${w}x${h}+${OX}+${OY}" +repage "$E2E_TMP/$name-picture.png"
  count=$(compare -fuzz "$(fuzz)" -metric AE "$E2E_TMP/$name-picture.png" "$(reference "$K")" \
    null: 2>&1)
  [ "$count" = 0 ] || {
    echo "  ${E2E_WW}x$E2E_WH window, $K per cell at $OX,$OY: $count pixels differ"
    return 1
  }
  stray=$(convert "$E2E_TMP/$name.png" -fill black \
    -draw "rectangle $OX,$OY $((OX + w - 1)),$((OY + h - 1))" -fill white +opaque black \
    -format '%[fx:round(mean*w*h)]' info:)
  [ "$stray" = 0 ] || { echo "  $stray pixels outside the picture are not black"; return 1; }
}

shows_picture() { until_ok 60 picture_follows "$1"; }

# Window pixel (X, Y) must read as picture pixel PX PY (or -1 -1).
mouse_reads() {
  e2e_mouse $((E2E_WX + $1)) $((E2E_WY + $2))
  local n got
  for ((n = 0; n < 50; n++)); do
    e2e_mark
    e2e_send mouse
    e2e_expect '^pointer ' 60 || return 1
    got=$(e2e_last '^pointer ')
    [ "$got" = "pointer $3 $4 0" ] && return 0
    sleep 0.1
  done
  echo "  window pixel $1,$2: $got, not $3 $4"
  return 1
}

# The first window pixel of cell (5, 10) is picture pixel (10, 20), the last of the last cell
# (351, 479), and the borders read -1.
mouse_follows() {
  layout
  mouse_reads $((OX + 5 * K)) $((OY + 10 * K)) 10 20 || return 1
  mouse_reads $((OX + 176 * K - 1)) $((OY + 240 * K - 1)) 351 479 || return 1
  if [ "$OX" -gt 0 ]; then mouse_reads $((OX - 1)) $((OY + 100)) -1 -1 || return 1; fi
  if [ "$OY" -gt 0 ]; then mouse_reads $((OX + 100)) $((OY - 1)) -1 -1 || return 1; fi
  return 0
}

size_is() {
  e2e_geometry
  [ "$E2E_WW" = "$1" ] && [ "$E2E_WH" = "$2" ] || {
    echo "  the window is ${E2E_WW}x$E2E_WH at $E2E_WX,$E2E_WY, not $1x$2"
    return 1
  }
}
size_is_not() { e2e_geometry; [ "$E2E_WW" != "$1" ] || [ "$E2E_WH" != "$2" ]; }

start_probe() {
  e2e_launch "$PROBE" cell 2
  e2e_find_window || e2e_die "the probe opened no window ($1)"
  e2e_send "dump $E2E_TMP/pattern.ppm"
  e2e_expect '^dumped ok$' 60 || e2e_die "the probe wrote no pattern"
  xdotool windowactivate --sync "$E2E_WID" 2>/dev/null
}

stop_probe() {
  e2e_send pattern
  e2e_hold alt+F4 0.1
  e2e_wait_exit 60 || stop_pid "$E2E_PID"
}

# F11 fills the screen, F11 again gives the window back: at 352 x 480 where the game may size
# its window, at the tile's size under i3.
fullscreen_and_back() {
  local name=$1 before_w=352 before_h=480
  e2e_geometry
  [ "$2" = tiled ] && before_w=$E2E_WW before_h=$E2E_WH
  e2e_hold F11 0.15
  until_ok 60 size_is "$SCREEN_W" "$SCREEN_H" || return 1
  shows_picture "$name-fullscreen" || return 1
  mouse_follows || return 1
  e2e_hold F11 0.15
  until_ok 60 size_is "$before_w" "$before_h" || return 1
  shows_picture "$name-back"
}

# A resize to an odd size, with odd room on both sides of the picture.
resized_odd() {
  local name=$1
  xdotool windowmove --sync "$E2E_WID" 0 0 2>/dev/null
  xdotool windowsize --sync "$E2E_WID" 601 743 2>/dev/null
  until_ok 60 size_is 601 743 || return 1
  shows_picture "$name-601x743" || return 1
  mouse_follows
}

desktop() {
  local name=$1 wm=$2
  case $wm in
    openbox) e2e_openbox ;;
    i3) start_i3 ;;
  esac
  start_probe "$name"
  e2e_check "$name: the window shows the picture whole, centred" shows_picture "$name-start"
  e2e_check "$name: the mouse reads picture pixels" mouse_follows
  e2e_check "$name: F11 fills the screen and F11 again gives the window back" \
    fullscreen_and_back "$name" "$([ "$wm" = i3 ] && echo tiled)"
  if [ "$wm" = i3 ]; then
    # Tiled windows keep the tile's size; a floating one takes the size it asks for.
    i3-msg -q "[id=$E2E_WID] floating enable" >/dev/null 2>&1
    until_ok 60 size_is_not "$SCREEN_W" "$SCREEN_H" >/dev/null
  fi
  e2e_check "$name: a resize to 601 x 743 shows the picture at 3 per cell, centred" \
    resized_odd "$name"
  e2e_check "$name: F11 from the resized window and back" fullscreen_and_back "$name-resized"
  stop_probe
  [ -n "$E2E_WM_PID" ] && e2e_stop_openbox
}

new_display 1024 768 24
desktop "24 bits, no window manager" none
desktop "24 bits, openbox" openbox
desktop "24 bits, i3" i3
new_display 1024 768 24 -extension MIT-SHM
desktop "24 bits without MIT-SHM" none
new_display 1024 768 16
desktop "16 bits" none
desktop "16 bits, openbox" openbox
new_display 1024 768 30
desktop "30 bits" none
desktop "30 bits, i3" i3

# Wayland: weston with its X11 backend inside Xvfb (its headless backend crashes SDL), at output
# scales 1 and 2, and X programs under it through Xwayland. Weston places the window itself, so
# the picture is found by its yellow frame in weston's output; fullscreen, the window is the
# output.
WESTON_INI="$E2E_TMP/weston.ini"
printf '[core]\nidle-time=0\n[shell]\nbackground-color=0xff204060\npanel-position=none\n' \
  >"$WESTON_INI"
start_weston() {
  local scale=$1 n
  new_display $((1024 * scale + 40)) $((768 * scale + 40)) 24
  export XDG_RUNTIME_DIR="$E2E_TMP/xdg-$scale"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  weston --backend=x11-backend.so --socket=maruk-e2e --config="$WESTON_INI" --use-pixman \
    --width=1024 --height=768 --scale="$scale" --xwayland >"$E2E_TMP/weston-$scale.log" 2>&1 &
  WESTON_PID=$!
  e2e_track "$WESTON_PID"
  OUTPUT_W=$((1024 * scale)) OUTPUT_H=$((768 * scale))
  for ((n = 0; n < 600; n++)); do
    WESTON_WID=$(xwininfo -root -children 2>/dev/null | awk '/"Weston Compositor/ {print $1; exit}')
    XWAYLAND=$(grep -o 'xserver listening on display :[0-9]*' "$E2E_TMP/weston-$scale.log" |
      grep -o ':[0-9]*$')
    [ -S "$XDG_RUNTIME_DIR/maruk-e2e" ] && [ -n "$WESTON_WID" ] && [ -n "$XWAYLAND" ] && break
    sleep 0.1
  done
  [ -n "$WESTON_WID" ] && [ -n "$XWAYLAND" ] || e2e_die "weston did not start (scale $scale)"
  # Weston's output window, in Xvfb's root.
  E2E_WID=$WESTON_WID
  e2e_geometry
  OUTPUT_X=$E2E_WX OUTPUT_Y=$E2E_WY
  xdotool windowfocus --sync "$WESTON_WID" 2>/dev/null
}
stop_weston() {
  stop_pid "$WESTON_PID"
  unset XDG_RUNTIME_DIR
}

# The picture in weston's output at K window pixels per cell: found by its frame, the pattern
# pixel for pixel. With FULL, it is also centred in the output and everything else is black.
output_shows() {
  local name=$1 k=$2 full=$3 box w=$((176 * $2)) h=$((240 * $2)) x y count stray
  # Weston draws its pointer into the output: out of the picture's way, hidden over the window.
  e2e_mouse $((OUTPUT_X + OUTPUT_W - 1)) $((OUTPUT_Y + OUTPUT_H - 1))
  e2e_screenshot "$E2E_TMP/$name.png" "$OUTPUT_X" "$OUTPUT_Y" "$OUTPUT_W" "$OUTPUT_H" || return 1
  box=$(convert "$E2E_TMP/$name.png" -fill black +opaque yellow -format '%@' info:)
  [ "${box%%+*}" = "${w}x$h" ] || { echo "  the picture's frame is $box, not ${w}x$h"; return 1; }
  x=$(cut -d+ -f2 <<<"$box") y=$(cut -d+ -f3 <<<"$box")
  convert "$E2E_TMP/$name.png" -crop "$box" +repage "$E2E_TMP/$name-picture.png"
  count=$(compare -metric AE "$E2E_TMP/$name-picture.png" "$(reference "$k")" null: 2>&1)
  [ "$count" = 0 ] || { echo "  $count pixels of the picture at $x,$y differ"; return 1; }
  [ -n "$full" ] || return 0
  [ "$x" = $(((OUTPUT_W - w) / 2)) ] && [ "$y" = $(((OUTPUT_H - h) / 2)) ] ||
    { echo "  the picture is at $x,$y, not centred"; return 1; }
  stray=$(convert "$E2E_TMP/$name.png" -fill black -draw "rectangle $x,$y $((x + w - 1)),$((y + h - 1))" \
    -fill white +opaque black -format '%[fx:round(mean*w*h)]' info:)
  [ "$stray" = 0 ] || { echo "  $stray pixels outside the picture are not black"; return 1; }
}

wayland() {
  local scale=$1 name="Wayland at scale $1" full_k
  start_weston "$scale"
  full_k=$((OUTPUT_W / 176 < OUTPUT_H / 240 ? OUTPUT_W / 176 : OUTPUT_H / 240))
  e2e_launch env SDL_VIDEODRIVER=wayland WAYLAND_DISPLAY=maruk-e2e "$PROBE" cell 2
  e2e_send "dump $E2E_TMP/pattern.ppm"
  e2e_expect '^dumped ok$' 60 || e2e_die "the probe wrote no pattern ($name)"
  e2e_check "$name: the window shows the picture at $((2 * scale)) per cell, crisp" \
    until_ok 60 output_shows "wayland-$scale-start" $((2 * scale))
  wayland_fullscreen() {
    e2e_hold F11 0.15
    # Weston passes the X pointer on to its clients only now and then when driven by xdotool:
    # the mouse is checked under Xwayland and X, not here.
    e2e_send "cursor 0"
    until_ok 60 output_shows "wayland-$scale-fullscreen" "$full_k" full || return 1
    e2e_hold F11 0.15
    until_ok 60 output_shows "wayland-$scale-back" $((2 * scale))
  }
  e2e_check "$name: F11 fills the output at $full_k per cell, centred, and F11 again gives the window back" \
    wayland_fullscreen
  stop_probe

  # Xwayland: an X window manager (weston's) that reports no frame extents. The window is
  # Xwayland's, the screenshot Xvfb's.
  local display=$DISPLAY
  export DISPLAY=$XWAYLAND
  start_probe "Xwayland at scale $scale"
  e2e_send "cursor 0"
  xwayland_fullscreen() {
    e2e_hold F11 0.15
    until_ok 60 size_is 1024 768 || return 1
    # At scale 2 weston smooths X windows up from their points (SDL's X11 knows no HiDPI).
    [ "$scale" = 1 ] || { DISPLAY=$display e2e_screenshot "$E2E_TMP/xwayland-$scale.png" \
      "$OUTPUT_X" "$OUTPUT_Y" "$OUTPUT_W" "$OUTPUT_H"; return; }
    DISPLAY=$display until_ok 60 output_shows "xwayland-$scale-fullscreen" 3 full || return 1
    e2e_hold F11 0.15
    until_ok 60 size_is 352 480
  }
  e2e_check "Xwayland at scale $scale: F11 fills the output, the picture centred, and back" \
    xwayland_fullscreen
  stop_probe
  export DISPLAY=$display
  stop_weston
}
wayland 1
wayland 2

# At 8 bits SDL has no window for the game: one line says why, and the game ends at once.
new_display 1024 768 8
no_window() {
  e2e_launch "$PROBE" cell 2
  e2e_wait_exit 60 || { echo "  the probe still runs"; return 1; }
  [ "$E2E_STATUS" = 2 ] || { echo "  exit status $E2E_STATUS"; return 1; }
  local lines
  lines=$(grep -c 'the window failed to open' "$E2E_ERR")
  [ "$lines" = 1 ] || { echo "  $lines lines say why"; cat "$E2E_ERR"; return 1; }
  grep -q 'the window failed to open (x11 video, a display of 8 bits): .' "$E2E_ERR" ||
    { cat "$E2E_ERR"; return 1; }
}
e2e_check "8 bits: no window, one line that says why, and the probe ends" no_window
game_without_window() {
  e2e_game_folder
  e2e_launch "$MARUK_BUILD/maruk"
  e2e_wait_exit 60 || { echo "  the game still runs with no window"; return 1; }
  [ "$E2E_STATUS" = 1 ] || { echo "  exit status $E2E_STATUS"; return 1; }
  grep -q '^maruk: the window failed to open' "$E2E_ERR" || { cat "$E2E_ERR"; return 1; }
}
e2e_check "8 bits: the game says why and ends with status 1" game_without_window

e2e_finish
