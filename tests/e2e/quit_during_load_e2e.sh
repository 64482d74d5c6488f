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
for probe in window_probe picture_probe; do
  [ -x "$PROBES/$probe" ] || e2e_die "not built: $PROBES/$probe"
done

e2e_game_folder
TABLE=Data/prototypes_enemy.txt
head -2 "$MARUK_SOURCE/assets/$TABLE" >"$E2E_TMP/big.txt"
awk 'BEGIN { for (i = 1; i < 1000000; i++)
  printf "x\te%d\t3\t1\tenemy_iter0\t20\t20\t6\t6\tenemy_iter0\t0\t0\t110\t260\t100\n", i }' \
  >>"$E2E_TMP/big.txt"
cp "$MARUK_SOURCE/assets/$TABLE" "$E2E_TMP/shipped.txt"

e2e_xvfb
e2e_openbox

now_ms() { local t=${EPOCHREALTIME/./}; echo $((t / 1000)); }
# The processor time a process has had so far, in ms (utime + stime).
TICK_MS=$((1000 / $(getconf CLK_TCK)))
cpu_ms() {
  local stat
  read -r stat <"/proc/$1/stat" || return 1
  set -- ${stat##*) }
  echo $(((${12} + ${13}) * TICK_MS))
}
# Waits for the game to end, polling without a process of its own; sets GONE_MS (the clock) and
# GONE_CPU_MS (its processor time, as last read: the shell reaps it at once).
wait_gone() {  # START_MS CPU_MS
  local deadline=$(($(now_ms) + E2E_PATIENCE * 1000)) stat last=$2
  while [ "$(now_ms)" -lt "$deadline" ]; do
    read -r stat <"/proc/$E2E_PID/stat" 2>/dev/null || break
    set -- "$1" "$2" ${stat##*) }
    last=$(((${14} + ${15}) * TICK_MS))
    [ "$3" = Z ] && break
    sleep 0.01
  done
  GONE_MS=$(($(now_ms) - $1))
  GONE_CPU_MS=$((last - $2))
  e2e_wait_exit
}
e2e_title_reference || e2e_die "cannot cut the title from the menu sheet"
menu_up() { e2e_title_shown; }
# The message that no sound device opened, on standard error.
waiting_for_key() { [ "$(wc -l <"$E2E_ERR")" -ge 2 ]; }
loading() { ! menu_up; }

# Starts the game and asks it to quit by HOW (a signal name, or "close") once WHEN holds (and
# still holds after DELAY seconds); prints how long it took to go. Within 1 s by the clock, or,
# on a machine so loaded that the game did not get that second, within 1 s of its own processor
# time (the load and the frames do not sleep; the wait for a key ends on the signal).
quit_after() {  # HOW WHEN DELAY
  e2e_launch "$GAME"
  e2e_find_window || { echo "  no window"; return 1; }
  e2e_until "$2" || { echo "  never $2"; return 1; }
  sleep "$3"
  "$2" || { echo "  no longer $2"; return 1; }
  kill -0 "$E2E_PID" 2>/dev/null || { echo "  the game ended by itself"; return 1; }
  local start cpu
  GONE_MS=-1 GONE_CPU_MS=-1
  cpu=$(cpu_ms "$E2E_PID") || return 1
  start=$(now_ms)
  if [ "$1" = close ]; then
    "$PROBES/window_probe" close "$E2E_WID" >/dev/null || return 1
  else
    kill -s "$1" "$E2E_PID"
  fi
  wait_gone "$start" "$cpu"
  echo "  $1 while $2: gone in ${GONE_MS} ms, ${GONE_CPU_MS} ms of its own (status $E2E_STATUS)"
  [ "$E2E_STATUS" != 124 ] && [ "$GONE_MS" -ge 0 ] &&
    { [ "$GONE_MS" -le 1000 ] || [ "$GONE_CPU_MS" -le 1000 ]; }
}

# A silent sound device, so that nothing waits for a key (but in the last case).
export SDL_AUDIODRIVER=dummy
cp "$E2E_TMP/big.txt" "$TABLE"
for how in TERM INT close; do
  e2e_check "$how during the load of a million enemy rows ends the game within 1 s" \
    quit_after "$how" loading 0.5
done

cp "$E2E_TMP/shipped.txt" "$TABLE"
for how in TERM INT close; do
  e2e_check "$how while frames run ends the game within 1 s, with status 0" \
    eval 'quit_after "$how" menu_up 0.5 && [ "$E2E_STATUS" = 0 ]'
done

# No sound device at all: the game waits for a key with its message on screen.
export SDL_AUDIODRIVER=no_such_driver
e2e_check "TERM while the game waits for a key ends it within 1 s, with status 0" \
  eval 'quit_after TERM waiting_for_key 0.5 && [ "$E2E_STATUS" = 0 ]'

e2e_finish
