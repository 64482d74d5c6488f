#!/usr/bin/env bash
# Game controllers, plugged in and out while the program runs (SDL's virtual joystick inside
# the probe): d-pad and left stick read as the arrow keys, south button as Z, Start as P and
# Back as Esc.
source "$(dirname "$0")/lib.sh"
e2e_begin platform_pad
PROBE="$MARUK_BUILD/tests/e2e/platform_probe"
[ -x "$PROBE" ] || e2e_die "probe not built: $PROBE"

e2e_xvfb
e2e_launch "$PROBE"
e2e_find_window || e2e_die "the probe opened no window"

pad() {
  e2e_mark
  e2e_send "pad $*"
  e2e_expect '^pad (ok|failed)$' && [ "$(e2e_last '^pad ')" = "pad ok" ]
}

# pad control (button NAME / axis NAME), pressed value, released value, expected keys.
press_reads_as() {
  local kind=$1 name=$2 on=$3 off=$4 keys=$5
  pad "$kind" "$name" "$on" || return 1
  e2e_expect "^keys $keys\$" || { pad "$kind" "$name" "$off"; return 1; }
  pad "$kind" "$name" "$off" && e2e_expect '^keys -$'
}

plugged_in() { pad attach && e2e_probe_caught_up; }
e2e_check "a virtual controller plugs in while the probe runs" plugged_in

CONTROLS=(
  button a 1 0 44          button start 1 0 25       button back 1 0 1
  button dpup 1 0 72       button dpdown 1 0 80      button dpleft 1 0 75
  button dpright 1 0 77
  axis leftx -32768 0 75   axis leftx 32767 0 77     axis lefty -32768 0 72
  axis lefty 32767 0 80
)
for ((i = 0; i < ${#CONTROLS[@]}; i += 5)); do
  e2e_check "pad ${CONTROLS[i]} ${CONTROLS[i + 1]} at ${CONTROLS[i + 2]} reads as scan code ${CONTROLS[i + 4]}" \
    press_reads_as "${CONTROLS[@]:i:5}"
done

small_tilt_ignored() {
  pad axis leftx 8000 && e2e_probe_caught_up || return 1
  local keys
  keys=$(e2e_last '^keys')
  pad axis leftx 0
  [ "$keys" = "keys -" ] || { echo "  a small tilt read as $keys"; return 1; }
}
e2e_check "a small stick tilt reads as nothing" small_tilt_ignored

pad_and_keyboard_together() {
  pad button a 1 || return 1
  e2e_expect '^keys 44$' || return 1
  xdotool keydown z
  e2e_probe_caught_up || { xdotool keyup z; return 1; }
  pad button a 0
  e2e_probe_caught_up || { xdotool keyup z; return 1; }
  local still
  still=$(e2e_last '^keys')
  xdotool keyup z
  [ "$still" = "keys 44" ] || { echo "  with Z still down: $still"; return 1; }
  e2e_expect '^keys -$'
}
e2e_check "releasing the pad button keeps Z held while the key is down" pad_and_keyboard_together

unplug_releases() {
  pad button start 1 || return 1
  e2e_expect '^keys 25$' || return 1
  pad detach && e2e_expect '^keys -$'
}
e2e_check "unplugging a controller releases what it held" unplug_releases

replugged() {
  plugged_in && press_reads_as button a 1 0 44
}
e2e_check "a controller plugged in again works again" replugged

e2e_check "the probe ends cleanly with status 0" e2e_alt_f4_exits

e2e_finish
