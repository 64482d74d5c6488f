#!/usr/bin/env bash
# The game with its effects in other WAV encodings and one effect that is no sound file: the
# others load without a word, and for the bad one standard error shows the game's message line
# and, on the next line, the decoder's reason.
source "$(dirname "$0")/lib.sh"
e2e_begin sound_files
GAME="$MARUK_BUILD/maruk"
[ -x "$GAME" ] || e2e_die "the game is not built: $GAME"

e2e_game_folder
convert_effect() {
  local name=$1
  shift
  sox "$MARUK_SOURCE/assets/Sound/$name.wav" "$@" "Sound/$name.wav" || e2e_die "sox failed on $name"
}
convert_effect laser1_iter1 -e ima-adpcm -r 22050
convert_effect laser2_iter1 -e gsm-full-rate -r 8000
convert_effect explode1_iter1 -e ms-adpcm -r 32000 -c 2
convert_effect eshot2_iter1 -b 24 -r 48000 -c 4
head -c 5000 /dev/zero | tr '\0' 'Z' >Sound/eshot_iter1.wav

e2e_xvfb
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$E2E_TMP/capture.raw" e2e_launch "$GAME"
e2e_find_window || e2e_die "the game opened no window"

# Each failure waits for a key: answer until the menu is up. A key that comes between the line
# and the wait is not the wait's, so a key goes every half second while the menu is not there.
e2e_title_reference || e2e_die "cannot cut the title from the menu sheet"
answered() {
  grep -q "couldn't load" "$E2E_ERR" && xdotool key space
  e2e_title_shown || { sleep 0.5; return 1; }
}
e2e_until answered || e2e_die "the menu never came up"

reports_the_bad_file_with_its_reason() {
  local failures lines ok=0
  failures=$(grep -c "couldn't load" "$E2E_ERR" || true)
  [ "$failures" -ge 1 ] || ok=1
  # Every message line names the bad file and is followed by the decoder's reason for it.
  lines=$(grep -n "couldn't load" "$E2E_ERR" | cut -d: -f1)
  for n in $lines; do
    [ "$(sed -n "${n}p" "$E2E_ERR")" = "couldn't load sound file:Sound/eshot_iter1.wav" ] || ok=1
    sed -n "$((n + 1))p" "$E2E_ERR" | grep -q -E '^Sound/eshot_iter1\.wav: .{8,}' || ok=1
  done
  [ "$ok" = 0 ] || { echo "  standard error:"; sed 's/^/    /' "$E2E_ERR"; return 1; }
  echo "  $(sed -n "$((${lines%%$'\n'*} + 1))p" "$E2E_ERR")"
}
e2e_check "the bad effect's message line, then its reason, and no other sound fails" \
  reports_the_bad_file_with_its_reason

e2e_check "Alt+F4 ends the game with status 0" e2e_alt_f4_exits

e2e_finish
