# Shared helpers of the end-to-end tests: a private X server, a program under test, keys, mouse,
# screenshots and checks. Source it from a *_e2e.sh script:
#
#   source "$(dirname "$0")/lib.sh"
#   e2e_begin my_test                 # temp dir, artifact dir, clean-up on exit
#   e2e_xvfb                          # private Xvfb on a free display (optionally WxHxD)
#   e2e_launch "$MARUK_BUILD/tests/e2e/platform_probe"
#   e2e_find_window                   # E2E_WID, E2E_WX, E2E_WY, E2E_WW, E2E_WH
#   e2e_hold_until z e2e_expect 'keys 44$'   # held until the program shows it saw the key
#   e2e_check "Z released reads as none" e2e_expect 'keys -$'
#   e2e_finish                        # prints the summary, exit status 0 when all passed
#
# Every wait waits for a state (a window, a line, a picture, an exit) and returns as soon as it is
# there; its limit only decides when to give up, so it is generous: E2E_PATIENCE seconds (60, for
# a machine under full load) unless a call gives its own.
#
# Functions (all print what they do on failure; none exits except e2e_die and e2e_finish):
#   e2e_begin NAME         set up E2E_TMP (removed at exit) and E2E_ARTIFACTS
#                          ("$MARUK_BUILD/e2e-artifacts/NAME"); installs the clean-up trap.
#   e2e_xvfb [SCREEN [ARG..]]  start Xvfb (default 1024x768x24, -nolisten tcp -br -noreset, then
#                          the ARGs) on a display it picks itself; exports DISPLAY.
#   e2e_openbox            start the openbox window manager and wait until it manages the screen.
#   e2e_stop_openbox       stop it again.
#   e2e_launch CMD [ARG..] start a program: stdin from a pipe (e2e_send), stdout and stderr in
#                          E2E_OUT and E2E_ERR. Sets E2E_PID. One program at a time.
#   e2e_send LINE          write one line to the program's stdin.
#   e2e_find_window [SECS] wait for the program's visible window, the same one twice in a row (SDL
#                          may recreate it while starting); sets E2E_WID and geometry
#                          E2E_WX E2E_WY E2E_WW E2E_WH (root coordinates). Returns 1 on timeout.
#   e2e_geometry           refresh the E2E_W* geometry variables.
#   e2e_until CMD..        run CMD (quietly) until it succeeds; 1 when E2E_PATIENCE ran out.
#   e2e_hold_until KEY CMD..  hold a key (xdotool key name, e.g. Left, ctrl+F4) until CMD succeeds
#                          (the program has acted on it), then release it; 1 if it never did.
#   e2e_hold KEY SECS      hold a key for SECS, where the length of the hold is what is tested.
#   e2e_mouse X Y          move the pointer to root coordinates X Y.
#   e2e_expect REGEX [SECS] wait until a stdout line after the mark matches (extended regex);
#                          moves the mark past it. Returns 1 on timeout.
#   e2e_seen REGEX         e2e_expect without waiting: whether such a line is there already.
#   e2e_mark               move the mark to the end of the output seen so far.
#   e2e_last REGEX         print the last stdout line matching REGEX (empty if none).
#   e2e_screenshot FILE [X Y W H]  screenshot of the root window cropped to the program's
#                          window (or the given root rectangle), written to FILE (PNG).
#   e2e_same_image A B     0 when two images are pixel-identical; prints the count otherwise.
#   e2e_probe_caught_up    (platform_probe) the probe has taken in every event sent before: it
#                          reports the pointer moved into its window (the X server delivers a
#                          client's events in order; the pointer is left outside).
#   e2e_title_reference    the menu's title as the game's window shows it, cut from the shipped
#                          sheet into E2E_TMP/title.ppm.
#   e2e_title_shown        whether the window shows that title (the menu is up).
#   e2e_check DESC CMD..   run CMD; print "ok - DESC" or "FAIL - DESC" and count the failure.
#   e2e_wait_exit [SECS]   wait for the program to end; sets E2E_STATUS, 124 on
#                          timeout (the program is then left to the clean-up). 0 if it ended.
#   e2e_die MSG            count a failure, save artifacts and exit 1 (for broken set-ups).
#   e2e_finish             save artifacts if anything failed, print the summary and exit.
#
# Screenshots written by e2e_screenshot, the program's stdout and stderr are copied into
# E2E_ARTIFACTS when a check fails. Everything started here is stopped by process id at exit.

# shellcheck disable=SC2034  # the E2E_* results are read by the scripts that source this
E2E_FAILED=0
E2E_PASSED=0
E2E_PIDS=()
E2E_PID=
E2E_MARK=0
E2E_PATIENCE=${E2E_PATIENCE:-60}

e2e_begin() {
  E2E_NAME=$1
  E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/maruk-e2e-$E2E_NAME.XXXXXX")
  E2E_ARTIFACTS="${MARUK_BUILD:-$PWD}/e2e-artifacts/$E2E_NAME"
  # The game keeps every play as a replay: here, not in the home of whoever runs the tests.
  export XDG_DATA_HOME="$E2E_TMP/data"
  trap e2e_cleanup EXIT
  trap 'exit 130' INT TERM
  for tool in Xvfb xdotool import compare xdpyinfo; do
    command -v "$tool" >/dev/null || e2e_die "missing tool: $tool"
  done
}

e2e_cleanup() {
  local i
  for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
    kill "${E2E_PIDS[i]}" 2>/dev/null
    e2e_reap "${E2E_PIDS[i]}" 5 || { kill -9 "${E2E_PIDS[i]}" 2>/dev/null; e2e_reap "${E2E_PIDS[i]}" 2; }
  done
  E2E_PIDS=()
  exec 9>&- 2>/dev/null
  [ -n "$E2E_TMP" ] && rm -rf "$E2E_TMP"
}

# Waits up to SECS for a child process to end and collects its status in E2E_REAPED.
e2e_reap() {
  local pid=$1 secs=${2:-$E2E_PATIENCE} state deadline
  deadline=$(($(date +%s%N) + ${secs%.*} * 1000000000))
  while :; do
    state=$(ps -o stat= -p "$pid" 2>/dev/null)
    [ -z "$state" ] || [ "${state:0:1}" = Z ] && break
    [ "$(date +%s%N)" -ge "$deadline" ] && return 1
    sleep 0.05
  done
  wait "$pid" 2>/dev/null
  E2E_REAPED=$?
  return 0
}

e2e_track() { E2E_PIDS+=("$1"); }

e2e_untrack() {
  local kept=() pid
  for pid in "${E2E_PIDS[@]}"; do [ "$pid" != "$1" ] && kept+=("$pid"); done
  E2E_PIDS=("${kept[@]}")
}

e2e_save_artifacts() {
  rm -rf "$E2E_ARTIFACTS"
  mkdir -p "$E2E_ARTIFACTS" || return
  cp "$E2E_TMP"/*.png "$E2E_TMP"/*.out "$E2E_TMP"/*.err "$E2E_TMP"/*.log "$E2E_ARTIFACTS"/ \
    2>/dev/null
  echo "artifacts (screenshots, program output) saved in $E2E_ARTIFACTS"
}

e2e_die() {
  echo "FAIL - $*"
  E2E_FAILED=$((E2E_FAILED + 1))
  e2e_save_artifacts
  exit 1
}

e2e_finish() {
  if [ "$E2E_FAILED" -gt 0 ]; then
    e2e_save_artifacts
    echo "$E2E_NAME: $E2E_FAILED failed, $E2E_PASSED passed"
    exit 1
  fi
  echo "$E2E_NAME: all $E2E_PASSED passed"
  exit 0
}

e2e_check() {
  local desc=$1
  shift
  if "$@"; then
    echo "ok - $desc"
    E2E_PASSED=$((E2E_PASSED + 1))
  else
    echo "FAIL - $desc"
    E2E_FAILED=$((E2E_FAILED + 1))
  fi
}

# The shipped content copied into a scratch game folder, which becomes the working folder (the
# game reads its content from there): a script may change the copy as it likes.
e2e_game_folder() {
  mkdir -p "$E2E_TMP/game"
  cp -r "$MARUK_SOURCE/assets/." "$E2E_TMP/game/"
  cd "$E2E_TMP/game" || e2e_die "no game folder"
}

e2e_xvfb() {
  local screen=${1:-1024x768x24} fdfile="$E2E_TMP/display" n
  rm -f "$fdfile"  # a second server must not be taken for the first
  # -noreset: the server would otherwise reset whenever its last client leaves, and refuse the
  # next one for a moment.
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -br -noreset "${@:2}" 3>"$fdfile" \
    2>"$E2E_TMP/xvfb.log" &
  e2e_track $!
  e2e_until test -s "$fdfile" || e2e_die "Xvfb did not start"
  DISPLAY=":$(head -n1 "$fdfile")"
  export DISPLAY
  e2e_until xdpyinfo || e2e_die "Xvfb on $DISPLAY does not answer"
}

e2e_openbox() {
  openbox --sm-disable >"$E2E_TMP/openbox.log" 2>&1 &
  E2E_WM_PID=$!
  e2e_track "$E2E_WM_PID"
  e2e_until e2e_wm_ready || e2e_die "openbox did not start"
}

# openbox sets its check window before it takes map requests, and a window mapped in between
# stays unmapped for good (SDL then waits for it for ever): the manager is ready once a window
# mapped now is shown.
e2e_wm_ready() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || return 1
  local pid shown=1 i
  xmessage -title maruk-wm-check -geometry +0+0 check >/dev/null 2>&1 &
  pid=$!
  for i in $(seq 30); do
    xdotool search --onlyvisible --name '^maruk-wm-check$' >/dev/null 2>&1 && { shown=0; break; }
    sleep 0.1
  done
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  return $shown
}

e2e_stop_openbox() {
  [ -n "$E2E_WM_PID" ] || return 0
  kill "$E2E_WM_PID" 2>/dev/null
  e2e_reap "$E2E_WM_PID"
  e2e_untrack "$E2E_WM_PID"
  E2E_WM_PID=
}

e2e_launch() {
  local fifo="$E2E_TMP/stdin.fifo"
  E2E_RUNS=$((${E2E_RUNS:-0} + 1))
  E2E_OUT="$E2E_TMP/program$E2E_RUNS.out"
  E2E_ERR="$E2E_TMP/program$E2E_RUNS.err"
  rm -f "$fifo"
  mkfifo "$fifo"
  exec 9<>"$fifo"  # held open both ways, so neither side blocks or sees an early end
  "$@" <"$fifo" >"$E2E_OUT" 2>"$E2E_ERR" &
  E2E_PID=$!
  e2e_track "$E2E_PID"
  E2E_MARK=0
}

e2e_send() { printf '%s\n' "$*" >&9; }

e2e_geometry() {
  # The client window itself: under a window manager its frame starts elsewhere.
  local info
  info=$(xwininfo -id "$E2E_WID" 2>/dev/null)
  E2E_WX=$(sed -n 's/.*Absolute upper-left X: *\(-\?[0-9]*\).*/\1/p' <<<"$info")
  E2E_WY=$(sed -n 's/.*Absolute upper-left Y: *\(-\?[0-9]*\).*/\1/p' <<<"$info")
  E2E_WW=$(sed -n 's/.*Width: *\([0-9]*\).*/\1/p' <<<"$info")
  E2E_WH=$(sed -n 's/.*Height: *\([0-9]*\).*/\1/p' <<<"$info")
}

e2e_visible_window() { xdotool search --onlyvisible --pid "$E2E_PID" 2>/dev/null | head -n1; }

e2e_find_window() {
  local deadline=$(($(date +%s) + ${1:-$E2E_PATIENCE})) seen=
  E2E_WID=
  while [ "$(date +%s)" -lt "$deadline" ]; do
    if ! kill -0 "$E2E_PID" 2>/dev/null; then
      echo "  process $E2E_PID ended without a window"
      return 1
    fi
    E2E_WID=$(e2e_visible_window)
    # SDL may recreate its window once while starting: the same window twice in a row.
    [ -n "$E2E_WID" ] && [ "$E2E_WID" = "$seen" ] && break
    seen=$E2E_WID
    E2E_WID=
    sleep 0.3
  done
  [ -n "$E2E_WID" ] || { echo "  no window for process $E2E_PID"; return 1; }
  xdotool windowfocus --sync "$E2E_WID" 2>/dev/null
  e2e_geometry
}

e2e_until() {
  local deadline=$(($(date +%s) + E2E_PATIENCE))
  until "$@" >/dev/null 2>&1; do
    [ "$(date +%s)" -ge "$deadline" ] && return 1
    sleep 0.1
  done
}

e2e_hold_until() {
  local key=$1 status
  shift
  xdotool keydown "$key"
  e2e_until "$@"
  status=$?
  xdotool keyup "$key"
  [ $status = 0 ] || echo "  $key held for ${E2E_PATIENCE}s, and still not: $*"
  return $status
}

e2e_hold() {
  xdotool keydown "$1"
  sleep "$2"
  xdotool keyup "$1"
}

e2e_mouse() { xdotool mousemove --sync "$1" "$2" 2>/dev/null || xdotool mousemove "$1" "$2"; }

e2e_mark() { E2E_MARK=$(wc -l <"$E2E_OUT"); }

e2e_expect() {
  local regex=$1 secs=${2:-$E2E_PATIENCE} deadline line
  deadline=$(($(date +%s%N) + ${secs%.*} * 1000000000))
  while :; do
    line=$(tail -n +"$((E2E_MARK + 1))" "$E2E_OUT" | grep -n -E -m1 -- "$regex")
    if [ -n "$line" ]; then
      E2E_MARK=$((E2E_MARK + ${line%%:*}))
      return 0
    fi
    if [ "$(date +%s%N)" -ge "$deadline" ]; then
      echo "  no line matching /$regex/ within ${secs}s; last lines:"
      tail -n 5 "$E2E_OUT" | sed 's/^/    /'
      return 1
    fi
    sleep 0.05
  done
}

e2e_seen() { e2e_expect "$1" 0; }

e2e_last() { grep -E -- "$1" "$E2E_OUT" | tail -n1; }

e2e_screenshot() {
  local file=$1 x=${2:-$E2E_WX} y=${3:-$E2E_WY} w=${4:-$E2E_WW} h=${5:-$E2E_WH}
  local raw="$E2E_TMP/root-$$.png"
  import -window root "$raw" 2>>"$E2E_TMP/import.log" &&
    convert "$raw" -crop "${w}x${h}+${x}+${y}" +repage "$file" 2>>"$E2E_TMP/import.log"
  local status=$?
  rm -f "$raw"
  return $status
}

E2E_SYNC_X=0
e2e_probe_caught_up() {
  E2E_SYNC_X=$(((E2E_SYNC_X + 1) % 2))
  e2e_mouse $((E2E_WX + 7 + E2E_SYNC_X)) $((E2E_WY + 9))
  e2e_expect "^mouse $((7 + E2E_SYNC_X)) 9 0\$" || return 1
  e2e_mouse 2 2
  e2e_expect '^mouse -1 -1 0$'
}

e2e_title_reference() {
  convert "$MARUK_SOURCE/assets/Graphics/menu_iter2.bmp" -crop 128x32+0+0 +repage -scale 200% \
    "$E2E_TMP/title.ppm"
}

e2e_title_shown() {
  e2e_screenshot "$E2E_TMP/title-shot.png" &&
    convert "$E2E_TMP/title-shot.png" "$E2E_TMP/title-shot.ppm" &&
    [ "$("$MARUK_BUILD/tests/e2e/picture_probe" differ "$E2E_TMP/title-shot.ppm" \
      "$E2E_TMP/title.ppm" 48 16 | cut -d' ' -f1)" = 0 ]
}

e2e_same_image() {
  local count
  count=$(compare -metric AE "$1" "$2" null: 2>&1)
  [ "$count" = 0 ] && return 0
  echo "  $1 and $2 differ in $count pixels"
  return 1
}

e2e_wait_exit() {
  if e2e_reap "$E2E_PID" "${1:-$E2E_PATIENCE}"; then
    E2E_STATUS=$E2E_REAPED
    e2e_untrack "$E2E_PID"
    return 0
  fi
  E2E_STATUS=124
  return 1
}

# Alt+F4 held as keys (no window manager) until the game ends: it must end, with status 0. The
# game reads keys once a frame, and a frame may be long in coming while it loads.
e2e_alt_f4_exits() {
  xdotool keydown Alt_L
  sleep 0.1
  xdotool keydown F4
  e2e_wait_exit
  xdotool keyup F4 keyup Alt_L
  [ "$E2E_STATUS" = 0 ] || { echo "  exit status ${E2E_STATUS:-none}"; return 1; }
}
