#!/usr/bin/env bash
# A play in the real window, driven by keystrokes, kept with --record and shown again with
# --replay: the game's pictures of both at the same frames are the same, and --verify finds the
# recorded play exact. The game writes its picture after every 250th frame of a play when
# MARUK_REPLAY_PICTURES names a folder.
source "$(dirname "$0")/lib.sh"
e2e_begin replay
GAME=$MARUK_BUILD/maruk
[ -x "$GAME" ] || e2e_die "not built: $GAME"
RUN=$E2E_TMP/run.mrp
mkdir -p "$E2E_TMP/recorded" "$E2E_TMP/replayed"
e2e_title_reference
e2e_xvfb
xdotool mousemove 0 0  # the pointer off the window, so it chooses no menu entry

ended() { ! kill -0 "$E2E_PID" 2>/dev/null || ps -o stat= -p "$E2E_PID" | grep -q '^Z'; }
pictures() { find "$1" -name '*.bmp' | wc -l; }

# --- the play, by keystrokes ----------------------------------------------------------------
MARUK_REPLAY_PICTURES=$E2E_TMP/recorded e2e_launch "$GAME" --nosound --record "$RUN"
e2e_find_window || e2e_die "the game shows no window"
e2e_until e2e_title_shown || e2e_die "the menu never showed"
in_play() { [ "$(pictures "$E2E_TMP/recorded")" -ge 1 ]; }
# Play is the menu's first entry: held until play has run 250 frames.
e2e_hold_until Return in_play || e2e_die "play never started"
xdotool keydown z
for key in Left Up Right Down Left; do e2e_hold "$key" 0.7; done
xdotool key p
sleep 0.5
xdotool key p
for key in Right Up Left; do e2e_hold "$key" 0.7; done
e2e_until eval '[ "$(pictures "$E2E_TMP/recorded")" -ge 3 ]'
xdotool keyup z
e2e_hold_until Escape test -s "$RUN" || e2e_die "leaving play kept no replay"
e2e_hold_until alt+F4 ended
e2e_wait_exit
RECORDED=$(pictures "$E2E_TMP/recorded")
echo "  $RECORDED pictures of the play, $(stat -c %s "$RUN") bytes of replay"

e2e_check "the recorded play verifies exact" "$GAME" --verify "$RUN"

# --- shown again ----------------------------------------------------------------------------
MARUK_REPLAY_PICTURES=$E2E_TMP/replayed e2e_launch "$GAME" --nosound --replay "$RUN"
e2e_find_window || e2e_die "the replay shows no window"
shown_whole() { [ "$(pictures "$E2E_TMP/replayed")" -ge "$RECORDED" ]; }
e2e_check "the replay shows as many frames" e2e_until shown_whole
e2e_check "the replay returns to the menu" e2e_until e2e_title_shown
same_pictures() {
  local picture failed=0
  for picture in "$E2E_TMP/recorded"/*.bmp; do
    e2e_same_image "$picture" "$E2E_TMP/replayed/$(basename "$picture")" || failed=1
  done
  return $failed
}
e2e_check "the replay's pictures are the play's, frame for frame" same_pictures
e2e_hold_until alt+F4 ended
e2e_wait_exit
e2e_check "the game ends with status 0 after the replay" test "$E2E_STATUS" = 0
e2e_finish
