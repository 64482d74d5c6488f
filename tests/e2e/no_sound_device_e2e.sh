#!/usr/bin/env bash
# The game with no sound device it can open: it says so on standard error and in the window,
# waits for a key, then runs the menu over the demo without sound, and Alt+F4 ends it with 0.
source "$(dirname "$0")/lib.sh"
e2e_begin no_sound_device
GAME="$MARUK_BUILD/maruk"
[ -x "$GAME" ] || e2e_die "the game is not built: $GAME"

e2e_game_folder

e2e_xvfb
SDL_AUDIODRIVER=no_such_driver e2e_launch "$GAME"
e2e_find_window || e2e_die "the game opened no window"

# Standard error: the two lines, the second one the reason, and nothing else yet.
reported_on_stderr() {
  e2e_until eval '[ "$(wc -l <"$E2E_ERR")" -ge 2 ]'
  [ "$(sed -n 1p "$E2E_ERR")" = "error: fbs_Init() !" ] &&
    [ -n "$(sed -n 2p "$E2E_ERR")" ] && [ "$(wc -l <"$E2E_ERR")" = 2 ] ||
    { echo "  standard error:"; sed 's/^/    /' "$E2E_ERR"; return 1; }
}
e2e_check "\"error: fbs_Init() !\" and the reason on standard error" reported_on_stderr
echo "  reason: $(sed -n 2p "$E2E_ERR")"

# Rows of at most 44 characters, broken at spaces; a longer word is cut at the row's end.
rows_of() {
  awk -v w=44 '{
    n = split($0, word, " "); rows = 0; len = -1
    for (i = 1; i <= n; i++) {
      l = length(word[i])
      if (len >= 0 && len + 1 + l <= w) { len += 1 + l; continue }
      rows++
      while (l > w) { rows++; l -= w }
      len = l
    }
    print rows ? rows : 1
  }' <<<"$1"
}

# The window: white text in rows of 8 pixels, 44 characters to a row broken at spaces, and black
# below it.
reported_in_window() {
  e2e_screenshot "$E2E_TMP/waiting.png" || return 1
  local reason rows text rest last
  reason=$(sed -n 2p "$E2E_ERR")
  rows=$((1 + $(rows_of "$reason")))
  text=$(convert "$E2E_TMP/waiting.png" -crop "352x$((rows * 8))+0+0" +repage \
    -fill black +opaque white -format '%[fx:mean*w*h]' info:)
  rest=$(convert "$E2E_TMP/waiting.png" -crop "352x$((480 - rows * 8))+0+$((rows * 8))" +repage \
    -format '%[fx:maxima]' info:)
  last=$(convert "$E2E_TMP/waiting.png" -crop "352x8+0+$((rows * 8 - 8))" +repage \
    -format '%[fx:maxima]' info:)
  [ "${text%.*}" -gt 100 ] && [ "$rest" = 0 ] && [ "$last" != 0 ] ||
    { echo "  $text white pixels in $rows rows of text (the last one's brightest $last)," \
      "brightest below them $rest"; return 1; }
  echo "  $rows rows for \"$reason\""
}
# Drawn a moment after they are printed.
e2e_check "both lines in the window, broken at spaces" eval 'e2e_until reported_in_window || reported_in_window'

# Waiting: the picture stands still and the game is still there.
waits_for_a_key() {
  sleep 1
  e2e_screenshot "$E2E_TMP/still-waiting.png" &&
    e2e_same_image "$E2E_TMP/waiting.png" "$E2E_TMP/still-waiting.png" &&
    kill -0 "$E2E_PID" 2>/dev/null
}
e2e_check "the game waits for a key" waits_for_a_key

# A key: the menu comes up over the running demo, so one picture follows another.
waiting_picture_gone() {
  e2e_screenshot "$E2E_TMP/after-key.png" &&
    ! e2e_same_image "$E2E_TMP/waiting.png" "$E2E_TMP/after-key.png"
}
menu_running() {
  e2e_screenshot "$E2E_TMP/menu1.png" || return 1
  sleep 0.5
  e2e_screenshot "$E2E_TMP/menu2.png" || return 1
  if e2e_same_image "$E2E_TMP/menu1.png" "$E2E_TMP/menu2.png" >/dev/null; then
    echo "  the picture did not change"
    return 1
  fi
  e2e_same_image "$E2E_TMP/waiting.png" "$E2E_TMP/menu2.png" >/dev/null &&
    { echo "  still the waiting picture"; return 1; }
  # The title menu's sheet is drawn at the top: far more than two lines of text.
  local top
  top=$(convert "$E2E_TMP/menu2.png" -crop 256x64+48+16 +repage -fill black +opaque black \
    -negate -format '%[fx:mean*w*h]' info:)
  [ "${top%.*}" -gt 2000 ] || { echo "  only $top lit pixels where the menu's title is"; return 1; }
}
runs_after_a_key() {
  e2e_hold_until space waiting_picture_gone || return 1
  e2e_until menu_running || menu_running
}
e2e_check "after a key the menu runs over the demo" runs_after_a_key

# Without a kit the sound manager loads nothing, so it reports no sound file and waits no more.
silent() {
  ! grep -q "couldn't load" "$E2E_ERR" && kill -0 "$E2E_PID" 2>/dev/null ||
    { echo "  standard error:"; sed 's/^/    /' "$E2E_ERR"; return 1; }
}
e2e_check "the game runs on silently" silent

e2e_check "Alt+F4 ends the game with status 0" e2e_alt_f4_exits

e2e_finish
