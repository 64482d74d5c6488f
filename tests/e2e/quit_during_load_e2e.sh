#!/usr/bin/env bash
# The game leaves within a second of SIGTERM, SIGINT or the window's close button at any moment:
# while it loads an enemy table of a million rows (made here), while frames run, and while it
# waits for a key. GAME may
# name another build of the game to measure it the same way.
source "$(dirname "$0")/lib.sh"
e2e_begin quit_during_load
GAME=${GAME:-$MARUK_BUILD/maruk}
PROBES=$MARUK_BUILD/tests/e2e
[ -x "$GAME" ] || e2e_die "the game is not built: $GAME"
[ -x "$PROBES/window_probe" ] || e2e_die "not built: $PROBES/window_probe"

e2e_game_folder
TABLE=Data/prototypes_enemy.txt
head -2 "$MARUK_SOURCE/assets/$TABLE" >"$E2E_TMP/big.txt"
awk 'BEGIN { for (i = 1; i < 1000000; i++)
  printf "x\te%d\t3\t1\tenemy_iter0\t20\t20\t6\t6\tenemy_iter0\t0\t0\t110\t260\t100\n", i }' \
  >>"$E2E_TMP/big.txt"
cp "$MARUK_SOURCE/assets/$TABLE" "$E2E_TMP/shipped.txt"

e2e_xvfb
e2e_openbox

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Starts the game and asks it to quit DELAY seconds after its window is up, by HOW (a signal
# name, or "close"); prints how long it took to go.
quit_after() {  # HOW DELAY
  e2e_launch "$GAME"
  e2e_find_window 10 || { echo "  no window"; return 1; }
  sleep "$2"
  kill -0 "$E2E_PID" 2>/dev/null || { echo "  the game ended by itself"; return 1; }
  local start
  start=$(now_ms)
  if [ "$1" = close ]; then
    "$PROBES/window_probe" close "$E2E_WID" >/dev/null || return 1
  else
    kill -s "$1" "$E2E_PID"
  fi
  e2e_wait_exit 20
  QUIT_MS=$(($(now_ms) - start))
  echo "  $1 after ${2}s: gone in ${QUIT_MS} ms (status $E2E_STATUS)"
  [ "$E2E_STATUS" != 124 ] && [ "$QUIT_MS" -le 1000 ]
}

# A silent sound device, so that nothing waits for a key (but in the last case).
export SDL_AUDIODRIVER=dummy
cp "$E2E_TMP/big.txt" "$TABLE"
for how in TERM INT close; do
  e2e_check "$how during the load of a million enemy rows ends the game within 1 s" \
    quit_after "$how" 0.5
done

cp "$E2E_TMP/shipped.txt" "$TABLE"
for how in TERM INT close; do
  e2e_check "$how while frames run ends the game within 1 s, with status 0" \
    eval 'quit_after "$how" 3 && [ "$E2E_STATUS" = 0 ]'
done

# No sound device at all: the game waits for a key with its message on screen.
export SDL_AUDIODRIVER=no_such_driver
e2e_check "TERM while the game waits for a key ends it within 1 s, with status 0" \
  eval 'quit_after TERM 1 && [ "$E2E_STATUS" = 0 ]'

e2e_finish
