#!/usr/bin/env bash
# The SDL platform in a real X window: title and size, the picture on screen, scan codes,
# mouse, text output, sleep and wait, reopening, and the two ways Alt+F4 ends the program.
source "$(dirname "$0")/lib.sh"
e2e_begin platform
PROBE="$MARUK_BUILD/tests/e2e/platform_probe"
[ -x "$PROBE" ] || e2e_die "probe not built: $PROBE"

e2e_xvfb
e2e_launch "$PROBE"
e2e_find_window || e2e_die "the probe opened no window"

title_and_size() {
  local title
  title=$(xdotool getwindowname "$E2E_WID")
  [ "$title" = "Maruk Alpha V${MARUK_VERSION:?}" ] || { echo "  title is '$title'"; return 1; }
  [ "$E2E_WW" = 352 ] && [ "$E2E_WH" = 480 ] || { echo "  size is ${E2E_WW}x$E2E_WH"; return 1; }
}
# The title is set once the window is open: it may come a moment later.
e2e_check "window titled \"Maruk Alpha V$MARUK_VERSION\", 352 x 480" eval 'e2e_until title_and_size || title_and_size'

e2e_send "dump $E2E_TMP/pattern.ppm"
e2e_expect '^dumped ok$' || e2e_die "the probe wrote no pattern"
pattern_shown() {
  e2e_screenshot "$E2E_TMP/$1.png" && e2e_same_image "$E2E_TMP/$1.png" "$E2E_TMP/pattern.ppm"
}
# The probe draws every frame: the first frames may come late, so the screen is read until they
# have (and once more, to say what differs).
pattern_on_screen() { e2e_until pattern_shown "$1" || pattern_shown "$1"; }
e2e_check "the drawn pattern reaches the screen pixel for pixel" pattern_on_screen window

# xdotool key name, then the PC set-1 scan code it must read as (xdotool holds Left Shift
# along with Right Shift).
KEYS=(
  Escape 1   1 2   0 11   minus 12   BackSpace 14   Tab 15   q 16   p 25   Return 28
  Control_L 29   Control_R 29   a 30   l 38   Shift_L 42   backslash 43   z 44   m 50
  slash 53   Shift_R "(42 )?54"   Alt_L 56   space 57   F1 59   F4 62   F10 68   F12 88
  Home 71   Up 72   Prior 73   Left 75   Right 77   End 79   Down 80   Next 81
  Insert 82   Delete 83   KP_Enter 28   KP_Divide 53   KP_Up 72   KP_Left 75
)
key_reads_as() {
  e2e_mark
  e2e_hold_until "$1" e2e_seen "^keys $2\$" && e2e_expect '^keys -$'
}
for ((i = 0; i < ${#KEYS[@]}; i += 2)); do
  e2e_check "${KEYS[i]} reads as scan code ${KEYS[i + 1]} while held" \
    key_reads_as "${KEYS[i]}" "${KEYS[i + 1]}"
done

held_through_repeats() {
  e2e_mark
  xdotool keydown a
  e2e_expect '^keys 30$'
  sleep 1.3  # auto-repeat starts after about 660 ms
  xdotool keyup a
  e2e_expect '^keys -$' || return 1
  local changes
  changes=$(tail -n +"$((E2E_MARK - 1))" "$E2E_OUT" | grep -c '^keys')
  [ "$changes" = 2 ] || { echo "  $changes key changes for one long press"; return 1; }
}
e2e_check "a key held through auto-repeat reads held once and is released once" \
  held_through_repeats

both_ctrls() {
  e2e_mark
  xdotool keydown Control_L
  e2e_expect '^keys 29$' || return 1
  xdotool keydown Control_R
  xdotool keyup Control_L
  e2e_probe_caught_up || return 1
  local still
  still=$(e2e_last '^keys')
  xdotool keyup Control_R
  [ "$still" = "keys 29" ] || { echo "  after one Ctrl went up: $still"; return 1; }
  e2e_expect '^keys -$'
}
e2e_check "with both Ctrls down, releasing one keeps 29 held" both_ctrls

mouse_inside_and_out() {
  e2e_mark
  e2e_mouse $((E2E_WX + 10)) $((E2E_WY + 20))
  e2e_expect '^mouse 10 20 0$' || return 1
  xdotool mousedown 1
  e2e_expect '^mouse 10 20 1$' || { xdotool mouseup 1; return 1; }
  xdotool mouseup 1
  e2e_expect '^mouse 10 20 0$' || return 1
  e2e_mouse $((E2E_WX + 351)) $((E2E_WY + 479))
  e2e_expect '^mouse 351 479 0$' || return 1
  e2e_mouse 2 2
  e2e_expect '^mouse -1 -1 0$'
}
e2e_check "mouse in window pixels, left button as bit 0, -1 -1 outside" mouse_inside_and_out

timer_positive() {
  e2e_send timer
  e2e_expect '^timer ' || return 1
  local t
  t=$(e2e_last '^timer ' | cut -d' ' -f2)
  awk -v t="$t" 'BEGIN { exit !(t > 0) }' || { echo "  timer read $t"; return 1; }
}
e2e_check "the timer reads above 0" timer_positive

# The key goes down and up while the probe sleeps. A loaded machine may wake it late, not early:
# the upper limit only says the sleep ended by itself.
sleep_not_cut_short() {
  e2e_mark
  e2e_send "sleep 700"
  e2e_expect '^sleeping$' || return 1
  xdotool keydown z keyup z
  e2e_expect '^slept 700 ' || return 1
  local took
  took=$(e2e_last '^slept 700 ' | cut -d' ' -f3)
  [ "$took" -ge 700 ] && [ "$took" -lt 10000 ] || { echo "  slept $took ms"; return 1; }
}
e2e_check "a 700 ms sleep lasts at least 700 ms through a key press" sleep_not_cut_short

wait_for_key() {
  e2e_mark
  e2e_send wait
  e2e_expect '^waiting$' || return 1
  sleep 0.6
  if e2e_seen '^waited$'; then
    echo "  the wait ended with no key"
    return 1
  fi
  e2e_hold_until x e2e_seen '^waited$'
}
e2e_check "the wait for a key lasts until a key is pressed" wait_for_key

text_on_screen() {
  e2e_screenshot "$E2E_TMP/console.png" || return 1
  local white
  white=$(convert "$E2E_TMP/console.png" -crop 352x16+0+0 +repage -fill black +opaque white \
    -format '%[fx:mean*w*h]' info:)
  [ "${white%.*}" -gt 100 ] || { echo "  $white white pixels in the two lines"; return 1; }
}
console_lines() {
  e2e_send "print Loading Graphics..."
  e2e_send "print failed to load!"
  e2e_expect '^printed$' && e2e_expect '^printed$' || return 1
  # Two lines of text: white on black in rows 0-15, the pattern untouched below.
  e2e_until text_on_screen || text_on_screen || return 1
  convert "$E2E_TMP/console.png" -crop 352x464+0+16 +repage "$E2E_TMP/console-rest.png" &&
    convert "$E2E_TMP/pattern.ppm" -crop 352x464+0+16 +repage "$E2E_TMP/pattern-rest.png" &&
    e2e_same_image "$E2E_TMP/console-rest.png" "$E2E_TMP/pattern-rest.png" || return 1
  grep -q '^Loading Graphics...$' "$E2E_ERR" && grep -q '^failed to load!$' "$E2E_ERR" ||
    { echo "  the lines are not on standard error"; return 1; }
}
e2e_check "text output lines show in the window at once and go to standard error" console_lines
e2e_send pattern
e2e_send beep
e2e_check "a beep without a sound device is harmless" e2e_expect '^beeped$'

reopen() {
  e2e_mark
  local old=$E2E_WID
  e2e_hold_until r e2e_seen '^reopened 1$' || return 1
  e2e_find_window || return 1
  [ "$E2E_WID" != "$old" ] || { echo "  still the old window"; return 1; }
  { e2e_until title_and_size || title_and_size; } && pattern_on_screen reopened
}
e2e_check "closing and opening the window again shows the picture again" reopen

alt_f4_keys() {
  e2e_mark
  xdotool keydown Alt_L
  sleep 0.1
  xdotool keydown F4
  e2e_expect '^quit$'
  local seen=$?
  xdotool keyup F4 keyup Alt_L
  [ $seen = 0 ] && e2e_wait_exit && [ "$E2E_STATUS" = 0 ] ||
    { echo "  exit status ${E2E_STATUS:-none}"; return 1; }
}
e2e_check "Alt+F4 without a window manager ends the program with status 0" alt_f4_keys

# With a window manager Alt+F4 is a close request, not keys.
e2e_openbox
e2e_launch "$PROBE"
e2e_find_window || e2e_die "the probe opened no window under openbox"
# Without the close request the wait would last for ever: the limit of the waits below is the
# limit on how long it may take.
close_request() {
  e2e_mark
  e2e_send wait
  e2e_expect '^waiting$' || return 1
  xdotool windowactivate --sync "$E2E_WID" 2>/dev/null
  e2e_hold_until alt+F4 e2e_seen '^waited$' || return 1
  e2e_expect '^quit$' && e2e_wait_exit && [ "$E2E_STATUS" = 0 ] ||
    { echo "  exit status ${E2E_STATUS:-none}"; return 1; }
}
e2e_check "under openbox Alt+F4 ends a wait and the program (status 0)" close_request

e2e_finish
