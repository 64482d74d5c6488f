#!/usr/bin/env bash
# A play steered with a game controller: the south button confirms the menu and fires, the
# d-pad steers, Start pauses and Back leaves play, all through the game's own key reads.
source "$(dirname "$0")/lib.sh"
e2e_begin game_pad
PROBE="$MARUK_BUILD/tests/e2e/game_pad_probe"
[ -x "$PROBE" ] || e2e_die "probe not built: $PROBE"

e2e_xvfb
xdotool mousemove 0 0  # keep the pointer off the menu, so the first entry stays chosen
cd "$MARUK_SOURCE/assets" || e2e_die "no assets folder"
SDL_AUDIODRIVER=dummy e2e_launch "$PROBE"
e2e_find_window || e2e_die "the game opened no window"

pad() {
  e2e_mark
  e2e_send "pad $*"
  e2e_expect '^pad (ok|failed)$' && [ "$(e2e_last '^pad ')" = "pad ok" ]
}
# Sets STATE, SHIP_X, SHIP_Y, FIRING, PAUSED from the game.
read_state() {
  e2e_mark
  e2e_send state
  e2e_expect '^state ' || return 1
  read -r _ STATE PAUSED SHIP_X SHIP_Y FIRING <<<"$(e2e_last '^state ')"
}
in_state() { read_state && [ "$STATE" = "$1" ]; }
# Waits for the game machine to reach a state.
reach_state() {
  e2e_until in_state "$1" && return 0
  echo "  game state is $STATE, not $1"
  return 1
}
# A button held until CMD.. holds (the game reads the pad once a frame, and acts on a button
# going down), then let go.
press_until() {  # BUTTON CMD..
  local button=$1 status
  shift
  pad button "$button" 1 || return 1
  e2e_until "$@"
  status=$?
  pad button "$button" 0 || return 1
  return $status
}
paused_is() { read_state && [ "$PAUSED" = "$1" ]; }

e2e_check "a controller plugs into the running game" pad attach
e2e_check "the demo runs behind the menu" reach_state 1

e2e_check "the south button confirms the first entry and play starts" \
  eval 'press_until a in_state 2 || reach_state 2'

# Play begins before the ship is there (x -1 until then).
steers_right() {
  e2e_until eval 'read_state && [ "$SHIP_X" != -1 ]' || { echo "  no ship"; return 1; }
  local before=$SHIP_X
  press_until dpright eval 'read_state && [ "$SHIP_X" -ge $((before + 40)) ]'
  read_state || return 1
  echo "  ship x $before -> $SHIP_X"
  [ "$SHIP_X" -ge $((before + 40)) ]
}
e2e_check "the d-pad steers the ship right" steers_right

steers_up() {
  read_state || return 1
  local before=$SHIP_Y
  pad axis lefty -32768 || return 1
  e2e_until eval 'read_state && [ "$SHIP_Y" -le $((before - 30)) ]'
  pad axis lefty 0 || return 1
  read_state || return 1
  echo "  ship y $before -> $SHIP_Y"
  [ "$SHIP_Y" -le $((before - 30)) ]
}
e2e_check "the left stick steers the ship up" steers_up

firing_is() { read_state && [ "$FIRING" = "$1" ]; }
fires_while_held() {
  pad button a 1 || return 1
  e2e_until firing_is -1
  local held=$FIRING
  pad button a 0 || return 1
  e2e_until firing_is 0
  echo "  firing $held while held, $FIRING after"
  [ "$held" = -1 ] && [ "$FIRING" = 0 ]
}
e2e_check "the south button fires while held" fires_while_held

pauses() {
  press_until start paused_is -1 || { echo "  paused $PAUSED"; return 1; }
  press_until start paused_is 0 || { echo "  paused $PAUSED"; return 1; }
}
e2e_check "Start pauses and resumes" pauses

e2e_check "Back leaves play for the menu over the demo" eval 'press_until back in_state 1 || reach_state 1'

# A new player who leaves a paused game and starts again gets a game that runs.
pause_left_behind() {
  press_until a in_state 2 || reach_state 2 || return 1
  press_until start paused_is -1 || { echo "  paused $PAUSED"; return 1; }
  press_until back in_state 1 || reach_state 1 || return 1
  echo "  paused $PAUSED behind the menu"
  [ "$PAUSED" = 0 ] || return 1
  press_until a in_state 2 || reach_state 2 || return 1
  steers_right
}
e2e_check "Back while paused ends the pause: the next play runs" pause_left_behind

e2e_check "the game ends cleanly with status 0" e2e_alt_f4_exits
e2e_finish
