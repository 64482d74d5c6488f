#!/usr/bin/env bash
# The whole game as a player meets it: the real maruk, started in assets/ under Xvfb with its
# sound going to SDL's disk driver, driven by held keys and the mouse, and checked on
# screenshots, on fast reads of the window (for what shows one frame only) and on the sound
# capture (raw float32 stereo at 44100 Hz, written at the pace it is heard).
source "$(dirname "$0")/lib.sh"
e2e_begin game
GAME=$MARUK_BUILD/maruk
PROBES=$MARUK_BUILD/tests/e2e
ASSETS=${MARUK_SOURCE:?}/assets
for program in "$GAME" "$PROBES/picture_probe" "$PROBES/window_probe" "$PROBES/audio_probe"; do
  [ -x "$program" ] || e2e_die "not built: $program"
done
for tool in sox lame openbox xprop; do
  command -v "$tool" >/dev/null || e2e_die "missing tool: $tool"
done

REF=$E2E_TMP/ref
mkdir -p "$REF"
CAPTURE=$E2E_TMP/capture.raw

# --- what the game should show and play, from the shipped files ----------------------------
# Sprites doubled as the window shows them; ImageMagick reads the sheets top row first.
sprite() {  # SHEET W H COLUMN ROW NAME
  convert "$ASSETS/Graphics/$1.bmp" -crop "$2x$3+$(($2 * $4))+$(($3 * $5))" +repage \
    -scale 200% "$REF/$6.ppm" || e2e_die "cannot cut $6 from $1"
}
for i in 0 1 2 3 4; do sprite menu_iter2 128 32 0 "$i" "menu$i"; done
for i in 0 1 2; do sprite player_iter0 32 32 "$i" 0 "ship$i"; done
for i in 0 1 2; do sprite bullet_iter0 16 16 "$i" 1 "bullet$i"; done
for row in 0 1; do
  for column in 0 1 2 3; do
    sprite enemy_iter0 32 32 "$column" "$row" "enemy$row$column"
    sprite boss_iter0 32 32 "$column" "$row" "boss$row$column"
  done
done
SHIPS=("$REF"/ship?.ppm)
BULLETS=("$REF"/bullet?.ppm)
ENEMIES=()
for frame in "$REF"/enemy??.ppm "$REF"/boss??.ppm; do  # the cells that hold a sprite
  inked=$(convert "$frame" -fill black -opaque magenta -fill white +opaque black \
    -format '%[fx:maxima > 0]' info:)
  [ "$inked" = 1 ] && ENEMIES+=("$frame")
done
# The explosion palette without its darkest and lightest colours (no sheet uses these five).
EXPLOSION=790000,A4320F,F26522,FBAF5D,FFF799

text() { "$PROBES/picture_probe" text 2 "$1" "$REF/$2.ppm" || e2e_die "cannot draw '$1'"; }
text "Loading Graphics..." load0
text "Loading Sounds..." load1
text "Loading Music..." load2
text "Loading Map..." load3
text "Points:" points
convert "$REF"/load?.ppm -background magenta -append "$REF/loading.ppm"

sound() {  # FILE NAME: raw float32 stereo, as the capture is written
  sox "$1" -t raw -e floating-point -b 32 -L -c 2 "$REF/$2.raw" || e2e_die "cannot convert $1"
}
for track in track04_iter3 track01_iter1; do
  lame --quiet --decode "$ASSETS/Sound/$track.mp3" "$E2E_TMP/$track.wav" ||
    e2e_die "cannot decode $track"
  sound "$E2E_TMP/$track.wav" "$track"
done
for effect in laser1_iter1 explode1_iter1 eshot_iter1 eshot2_iter1; do
  sound "$ASSETS/Sound/$effect.wav" "$effect"
done
MENU_TRACK=$REF/track04_iter3.raw
LEVEL_TRACK=$REF/track01_iter1.raw
LASER=$REF/laser1_iter1.raw
EXPLODE=$REF/explode1_iter1.raw
ENEMY_SHOTS=("$REF/eshot_iter1.raw" "$REF/eshot2_iter1.raw")

# --- helpers --------------------------------------------------------------------------------
now_ns() { date +%s%N; }
# Seconds of sound written so far: the capture's own clock.
heard() {
  awk -v b="$(stat -c %s "$CAPTURE" 2>/dev/null || echo 0)" 'BEGIN { printf "%.3f", b / 352800 }'
}
plus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a + b }'; }
minus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a - b }'; }
heard_at_least() { awk -v h="$(heard)" -v t="$1" 'BEGIN { exit !(h >= t) }'; }
between() { awk -v v="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(v >= lo && v <= hi) }'; }

# A screenshot of the window as NAME.png (kept as an artifact) and NAME.ppm (for the probes).
shot() {
  e2e_screenshot "$E2E_TMP/$1.png" && convert "$E2E_TMP/$1.png" "$E2E_TMP/$1.ppm"
}
differ() {  # SHOT REF X Y: how many of the sprite's pixels differ on screen
  "$PROBES/picture_probe" differ "$E2E_TMP/$1.ppm" "$REF/$2.ppm" "$3" "$4" | cut -d' ' -f1
}
find_sprites() {  # SHOT X Y W H REF..: "COUNT X,Y.."
  local name=$1
  shift
  "$PROBES/picture_probe" find "$E2E_TMP/$name.ppm" "$@"
}
# The score line as read in the game's font, and the number in it (empty if it does not read as
# Points:N). White pixels of an explosion under the text can turn a glyph into a larger one, so
# a number counts only when two screenshots in a row read the same.
score_line() { "$PROBES/picture_probe" read "$E2E_TMP/$1.ppm" 0 0 2 14 | sed 's/ *$//'; }
score_of() { sed -n 's/^Points:\(-\?[0-9]\+\)$/\1/p' <<<"$1"; }

# The menu entries whose pixels differ from the sheet (the highlighted one: grey noise), e.g.
# "2", or "" for none. Fails when the title is not drawn exactly as the sheet has it.
ENTRY_Y=(0 128 192 256 320)
menu_highlight() {
  local d i lit=""
  d=$(differ "$1" menu0 48 16)
  [ "$d" = 0 ] || { echo "title: $d pixels differ from the sheet"; return 1; }
  for i in 1 2 3 4; do
    d=$(differ "$1" "menu$i" 48 "${ENTRY_Y[i]}")
    [ "$d" = 0 ] || lit=$lit$i
  done
  echo "$lit"
}

# Whether a screenshot NAME shows the menu with exactly the entries lit.
highlight_is() {  # EXPECTED NAME
  shot "$2" && HIGHLIGHT=$(menu_highlight "$2") && [ "$HIGHLIGHT" = "$1" ]
}
# Polls screenshots until the menu shows with exactly the entries lit.
wait_highlight() {  # EXPECTED NAME
  HIGHLIGHT=
  e2e_until highlight_is "$1" "$2" || highlight_is "$1" "$2" && return 0
  echo "  expected entry '${1:-none}' lit, saw: ${HIGHLIGHT:-none} (see $2.png)"
  return 1
}
# A key held until the menu shows with exactly the entries lit: the menu acts on a key going
# down, once, whenever its next frame comes.
press_for_highlight() {  # KEY EXPECTED NAME
  e2e_hold_until "$1" highlight_is "$2" "$3" && return 0
  echo "  expected entry '${2:-none}' lit, saw: ${HIGHLIGHT:-none} (see $3.png)"
  return 1
}
# Two screenshots in turn that differ from the one before: the game has drawn a frame that began
# after the first of them was taken, so it has read what was sent before.
frames_pass() {  # NAME
  shot "$1-a" || return 1
  e2e_until changed_since "$1-a" "$1-b" && e2e_until changed_since "$1-b" "$1-c"
}
changed_since() {  # SHOT NEW
  shot "$2" && [ "$(playfield_changes "$1" "$2")" -gt 0 ]
}

# Pixels that changed between two shots outside the menu: both side strips and the band below.
playfield_changes() {
  local a=$E2E_TMP/$1.ppm b=$E2E_TMP/$2.ppm sum=0 n box
  for box in "0 0 48 480" "304 0 48 480" "48 384 256 96"; do
    # shellcheck disable=SC2086
    n=$("$PROBES/picture_probe" changed "$a" "$b" $box)
    sum=$((sum + n))
  done
  echo "$sum"
}

WATCH_SECS=1.5
watch_window() {  # REF X Y: prints "reads N whole W missing M" after WATCH_SECS
  "$PROBES/window_probe" watch "$E2E_WID" "$WATCH_SECS" "$REF/$1.ppm" "$2" "$3"
}

# ============================================================================================
e2e_xvfb 640x600x24
xdotool mousemove 0 0  # outside the window to come: the mouse plays no part until moved in
cd "$ASSETS" || e2e_die "no assets folder"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$CAPTURE e2e_launch "$GAME"
e2e_find_window || e2e_die "the game opened no window"

# --- 1. the window, the title menu over the demo --------------------------------------------
title_and_size() {
  local title
  title=$(xdotool getwindowname "$E2E_WID")
  [ "$title" = "Maruk Alpha V${MARUK_VERSION:?}" ] || { echo "  title is '$title'"; return 1; }
  if [ "$E2E_WW" != 352 ] || [ "$E2E_WH" != 480 ]; then
    echo "  size is ${E2E_WW}x$E2E_WH"
    return 1
  fi
}
# The title is set once the window is open: it may come a moment later.
e2e_check "window titled \"Maruk Alpha V$MARUK_VERSION\", 352 x 480" eval 'e2e_until title_and_size || title_and_size'

e2e_check "the title and the four entries drawn as the menu sheet has them, entry 1 lit" \
  wait_highlight 1 menu-first
T_MENU=$(heard)

# The demo has moved far from the first screenshot, the menu in its place in every screenshot.
demo_moved() {  # FIRST LATER
  shot "$2" || return 1
  local lit
  lit=$(menu_highlight "$2") || { echo "  $lit"; return 2; }
  [ "$lit" = 1 ] || { echo "  lit: '$lit'"; return 2; }
  CHANGES=$(playfield_changes "$1" "$2")
  [ "$CHANGES" -gt 2000 ]
}
demo_moves() {
  local status
  for _ in $(seq $((E2E_PATIENCE * 2))); do
    demo_moved menu-first menu-later
    status=$?
    [ $status = 1 ] || break
    sleep 0.5
  done
  echo "  $CHANGES playfield pixels changed; the title and the plain entries did not"
  [ $status = 0 ]
}
e2e_check "the demo moves behind the menu, the menu stands still" demo_moves

# --- 2. choosing and confirming in the menu -------------------------------------------------
keys_move_highlight() {
  local step key want n=0
  for step in Down:2 Down:3 Up:2 Up:1 Up:4 Down:1; do
    key=${step%:*} want=${step#*:}
    n=$((n + 1))
    press_for_highlight "$key" "$want" "menu-key$n" || { echo "  after $key"; return 1; }
  done
  echo "  Down 2, Down 3, Up 2, Up 1, Up 4 (around), Down 1 (around)"
}
e2e_check "Up and Down move the highlight, around the ends" keys_move_highlight

# xdotool key presses and releases at once, well inside one frame, as a touchpad's tap does:
# every tap moves the highlight by one entry, never by none and never by two.
taps_move_highlight() {
  local n want=1
  for n in $(seq 1 16); do
    xdotool key Down
    want=$((want % 4 + 1))
    wait_highlight "$want" "menu-tap$n" || { echo "  after tap $n"; return 1; }
  done
  for n in 1 2 3 4; do
    xdotool key Up
    want=$(((want + 2) % 4 + 1))
    wait_highlight "$want" "menu-tap-up$n" || { echo "  after tap $n of Up"; return 1; }
  done
  echo "  16 taps of Down and 4 of Up, each one entry"
}
e2e_check "a tap shorter than a frame (xdotool key) moves the highlight every time" \
  taps_move_highlight

mouse_moves_highlight() {
  local step y want n=0
  # Window y of the entries' bands (playfield y / 2 between top + 5 and top + 27), then above
  # them, where nothing is lit.
  for step in 288:3 160:1 100: 224:2; do
    y=${step%:*} want=${step#*:}
    e2e_mouse $((E2E_WX + 176)) $((E2E_WY + y))
    n=$((n + 1))
    wait_highlight "$want" "menu-mouse$n" || { echo "  mouse at window y $y"; return 1; }
  done
  e2e_mouse 0 0
  frames_pass menu-mouse-gone || return 1
  highlight_is 2 menu-mouse-out || { echo "  after the mouse left: ${HIGHLIGHT:-none}"; return 1; }
  echo "  y 288 lights 3, 160 lights 1, 100 none, 224 lights 2; leaving keeps 2"
}
e2e_check "moving the mouse over the entries moves the highlight" mouse_moves_highlight

menu_never_vanishes_alone() {
  local reads whole missing
  read -r _ reads _ whole _ missing < <(watch_window menu0 48 16 2>/dev/null)
  echo "  $reads reads of the title in $WATCH_SECS s, $whole whole, $missing without it"
  [ "$reads" -gt 50 ] && [ "$missing" = 0 ] && [ "$whole" = "$reads" ]
}
e2e_check "with nothing confirmed the title is on screen in every read" menu_never_vanishes_alone

# Confirms with the given command while the window is read: the title must be gone in some
# reads, for no longer than a few frames, and the menu back afterwards with the same entry.
# COMMAND.. runs once the reads have begun, and is given the watcher's process to hold its key or
# button down until the watch is over.
watching() { grep -q '^watching$' "$E2E_TMP/watch.err"; }
vanishes_once() {  # ENTRY COMMAND..
  local entry=$1 attempt reads whole missing watcher
  shift
  for attempt in 1 2 3; do
    watch_window menu0 48 16 >"$E2E_TMP/watch.out" 2>"$E2E_TMP/watch.err" &
    watcher=$!
    e2e_until watching || { echo "  the watch did not begin"; return 1; }
    "$@" "$watcher"
    wait "$watcher"
    read -r _ reads _ whole _ missing <"$E2E_TMP/watch.out"
    [ "$missing" -gt 0 ] && break
    echo "  attempt $attempt: no read caught the menu gone ($reads reads)"
  done
  [ "$missing" -gt 0 ] || return 1
  local gone_ms
  gone_ms=$(awk -v m="$missing" -v r="$reads" -v s="$WATCH_SECS" \
    'BEGIN { printf "%d", m / r * s * 1000 }')
  echo "  the title was gone in $missing of $reads reads: about $gone_ms ms"
  [ "$gone_ms" -le 150 ] || return 1
  wait_highlight "$entry" "menu-after-$entry"
}
CONFIRMS=()
running() { kill -0 "$1" 2>/dev/null; }
# Held until the watch is over: the game acts on the key going down, once.
confirm_two() {  # WATCHER
  CONFIRMS+=("$(heard)")
  e2e_hold_until Return eval '! running '"$1"
}
confirm_three() {  # WATCHER
  e2e_mouse $((E2E_WX + 176)) $((E2E_WY + 288))
  CONFIRMS+=("$(heard)")
  # Held as a finger does, here until the watch is over: the game reads the buttons per frame.
  xdotool mousedown 1
  e2e_until eval '! running '"$1"
  xdotool mouseup 1
  e2e_mouse 0 0
}
e2e_check "Enter on entry 2 hides the menu for a moment, then it is back as it was" \
  vanishes_once 2 confirm_two
e2e_check "a click on entry 3 hides the menu for a moment, then it is back as it was" \
  vanishes_once 3 confirm_three
tap_three() {
  e2e_mouse $((E2E_WX + 176)) $((E2E_WY + 288))
  wait_highlight 3 menu-tap-three  # the pointer has been seen over the entry
  CONFIRMS+=("$(heard)")
  xdotool click 1  # pressed and released at once, as a touchpad's tap
  e2e_mouse 0 0
}
e2e_check "a tapped click (xdotool click) on entry 3 confirms it as well" vanishes_once 3 tap_three

# --- 3. starting play -----------------------------------------------------------------------
T_ENTER=
start_play() {
  press_for_highlight Up 2 menu-start-2 && press_for_highlight Up 1 menu-start || return 1
  local reads whole missing watcher
  WATCH_SECS=4 watch_window loading 0 0 >"$E2E_TMP/watch.out" 2>"$E2E_TMP/watch.err" &
  watcher=$!
  e2e_until watching || { echo "  the watch did not begin"; return 1; }
  T_ENTER=$(heard)
  e2e_hold_until Return eval '! running '"$watcher"
  wait "$watcher"
  read -r _ reads _ whole _ missing <"$E2E_TMP/watch.out"
  echo "  all four loading lines whole in $whole of $reads reads"
  [ "$whole" -gt 0 ]
}
e2e_check "Enter on entry 1 shows the four loading lines piled up top-left" start_play

SCORE0=
score_line_shows() {
  local deadline=$(($(now_ns) + E2E_PATIENCE * 1000000000)) line last=''
  while :; do
    shot play-first && line=$(score_line play-first)
    SCORE0=$(score_of "$line")
    [ -n "$SCORE0" ] && [ "$SCORE0" = "$last" ] && [ "$(differ play-first loading 0 0)" != 0 ] &&
      break
    last=$SCORE0
    [ "$(now_ns)" -ge "$deadline" ] && { echo "  top line reads '$line'"; return 1; }
    sleep 0.1
  done
  echo "  top line: $line"
}
e2e_check "then the terrain covers them and the score line reads Points:N" score_line_shows

# --- 4. steering, firing, enemies and explosions --------------------------------------------
SHIP_X='' SHIP_Y=''
# Screenshots as NAME until the ship is found in one (a shot or an explosion over it may hide
# it for a moment); sets SHIP_X SHIP_Y, its centre.
locate_ship() {
  local attempt found
  for attempt in 1 2 3 4 5; do
    shot "$1" || continue
    found=$(find_sprites "$1" 0 0 352 480 "${SHIPS[@]}")
    if [ "${found%% *}" = 1 ]; then
      SHIP_X=${found#* } SHIP_Y=${SHIP_X#*,} SHIP_X=${SHIP_X%,*}
      return 0
    fi
    sleep 0.1
  done
  echo "  ships found in $1: $found"
  return 1
}
bullets_over_ship() {  # SHOT: the player's shots in the ship's column above it
  find_sprites "$1" $((SHIP_X - 24)) 0 48 $((SHIP_Y - 48)) "${BULLETS[@]}" | cut -d' ' -f1
}
ship_starts() {
  locate_ship play-start || return 1
  echo "  ship at window $SHIP_X,$SHIP_Y"
  between "$SHIP_X" 172 180 && between "$SHIP_Y" 434 442
}
e2e_check "the ship starts at the bottom in the middle" ship_starts

right_moves_ship() {
  local before=$SHIP_X
  e2e_hold_until Right eval 'locate_ship play-right && [ "$SHIP_X" -ge $((before + 30)) ]'
  locate_ship play-right || return 1
  echo "  x $before -> $SHIP_X"
  [ "$SHIP_X" -ge $((before + 30)) ]
}
e2e_check "held Right moves the ship right" right_moves_ship

T_FIRE0='' T_FIRE1=''
z_fires() {
  # A while of play without Z first, to listen to.
  e2e_until heard_at_least "$(plus "$T_ENTER" 4)" || { echo "  the capture stopped at $(heard) s"; return 1; }
  locate_ship play-nofire || return 1
  local idle
  idle=$(bullets_over_ship play-nofire)
  T_FIRE0=$(heard)
  xdotool keydown z
  sleep 0.5
  # Shots that hit an enemy close above vanish into its explosion: a few tries for a clear view.
  local deadline=$(($(now_ns) + E2E_PATIENCE * 1000000000)) first second
  while [ "$(now_ns)" -lt "$deadline" ]; do
    locate_ship play-fire1 || return 1
    first=$(find_sprites play-fire1 $((SHIP_X - 24)) 0 48 $((SHIP_Y - 48)) "${BULLETS[@]}")
    sleep 0.05
    shot play-fire2 || return 1
    second=$(find_sprites play-fire2 $((SHIP_X - 24)) 0 48 $((SHIP_Y - 48)) "${BULLETS[@]}")
    echo "  shots over the ship: $idle before Z; with Z held: ${first%% *}, then ${second%% *}"
    echo "    at $first / $second"
    [ "${first%% *}" -ge 2 ] && [ "${second%% *}" -ge 2 ] && [ "${first#* }" != "${second#* }" ] &&
      break
    sleep 0.3
  done
  [ "$idle" = 0 ] && [ "${first%% *}" -ge 2 ] && [ "${second%% *}" -ge 2 ] &&
    [ "${first#* }" != "${second#* }" ]
}
e2e_check "Z fires a stream of shots up from the ship" z_fires

# Keeps firing while sweeping across the middle until an enemy has been seen, an explosion has
# been seen and the score has grown (or E2E_PATIENCE seconds have passed).
SCORE1=$SCORE0 ENEMIES_SEEN=0 FIRE_SHOTS=0 BOOM=0
hunt() {
  local deadline=$(($(now_ns) + E2E_PATIENCE * 1000000000)) n=0 found boom score last='' key=Left
  while [ "$(now_ns)" -lt "$deadline" ]; do
    n=$((n + 1))
    xdotool keydown "$key"
    sleep 0.25
    xdotool keyup "$key"
    [ $((n % 3)) = 0 ] && { [ "$key" = Left ] && key=Right || key=Left; }
    shot "play-hunt$n" || continue
    found=$(find_sprites "play-hunt$n" 0 16 352 464 "${ENEMIES[@]}" | cut -d' ' -f1)
    [ "${found:-0}" -gt "$ENEMIES_SEEN" ] && ENEMIES_SEEN=$found
    boom=$("$PROBES/picture_probe" colours "$E2E_TMP/play-hunt$n.ppm" 0 16 352 464 "$EXPLOSION" |
      cut -d' ' -f1)
    [ "${boom:-0}" -gt "$BOOM" ] && BOOM=$boom
    score=$(score_of "$(score_line "play-hunt$n")")
    [ -n "$score" ] && [ "$score" = "$last" ] && SCORE1=$score
    last=$score
    [ "$ENEMIES_SEEN" -gt 0 ] && [ "$BOOM" -ge 20 ] && [ "$SCORE1" -gt "$SCORE0" ] &&
      [ "$n" -ge 8 ] && break
  done
  FIRE_SHOTS=$n
  xdotool keyup z
  T_FIRE1=$(heard)
}
hunt
enemies_seen() {
  echo "  at most $ENEMIES_SEEN enemies in one of $FIRE_SHOTS screenshots"
  [ "$ENEMIES_SEEN" -gt 0 ]
}
explosions_seen() {
  echo "  at most $BOOM pixels of explosion colours in one screenshot"
  [ "$BOOM" -ge 20 ]
}
score_grew() {
  echo "  Points:$SCORE0 -> Points:$SCORE1"
  [ "$SCORE1" -gt "$SCORE0" ]
}
e2e_check "enemies arrive" enemies_seen
e2e_check "hits explode in the particle colours" explosions_seen
e2e_check "destroyed enemies add to the score" score_grew

# --- 5. pause -------------------------------------------------------------------------------
# Two screenshots half a second apart that are the same.
still() {
  shot "$1-a" && sleep 0.5 && shot "$1-b" && e2e_same_image "$E2E_TMP/$1-a.png" "$E2E_TMP/$1-b.png"
}
pause_freezes() {
  e2e_hold_until p still paused || return 1
  sleep 0.7
  shot paused-c && e2e_same_image "$E2E_TMP/paused-a.png" "$E2E_TMP/paused-c.png" || return 1
  echo "  the picture stood still for 1.2 s, with its score line: $(score_line paused-c)"
  [ "$(differ paused-c points 0 0)" = 0 ]
}
e2e_check "P freezes the picture" pause_freezes

moving() {
  shot resumed-a && sleep 0.3 && shot resumed-b || return 1
  CHANGES=$("$PROBES/picture_probe" changed "$E2E_TMP/resumed-a.ppm" "$E2E_TMP/resumed-b.ppm" \
    0 16 352 464)
  [ "$CHANGES" -gt 2000 ]
}
p_resumes() {
  e2e_hold_until p moving
  local status=$?
  echo "  $CHANGES pixels changed in 0.3 s"
  return $status
}
e2e_check "P again lets it run on" p_resumes

# --- 6. back to the menu, and a rebuild -----------------------------------------------------
T_ESC=
esc_returns() {
  T_ESC=$(heard)
  press_for_highlight Escape 1 menu-again-a || return 1
  local status
  for _ in $(seq $((E2E_PATIENCE * 2))); do
    sleep 0.5
    demo_moved menu-again-a menu-again-b
    status=$?
    [ $status = 1 ] || break
  done
  echo "  the menu is back with entry 1 lit; $CHANGES playfield pixels changed behind it"
  [ $status = 0 ]
}
e2e_check "Esc in play returns to the menu over the demo" esc_returns

# The menu track heard again for a while, for the checks on the sound below.
e2e_until heard_at_least "$(plus "$T_ESC" 2.4)"
T_SAVED=$(heard)
cp "$CAPTURE" "$E2E_TMP/heard.raw"  # the rebuild starts the capture afresh

gone() { ! xwininfo -id "$1" >/dev/null 2>&1; }
ctrl_f4_rebuilds() {
  local old=$E2E_WID deadline wid
  e2e_hold_until ctrl+F4 gone "$old" || return 1
  deadline=$(($(now_ns) + E2E_PATIENCE * 1000000000))
  while :; do
    wid=$(xdotool search --onlyvisible --pid "$E2E_PID" 2>/dev/null | head -n1)
    if ! xwininfo -id "$old" >/dev/null 2>&1 && [ -n "$wid" ] && [ "$wid" != "$old" ]; then
      break
    fi
    [ "$(now_ns)" -ge "$deadline" ] && { echo "  window $old still there or no new one"; return 1; }
    sleep 0.1
  done
  e2e_find_window || return 1
  echo "  window $old closed, window $E2E_WID opened"
  { e2e_until title_and_size || title_and_size; } && wait_highlight 1 menu-rebuilt
}
e2e_check "Ctrl+F4 closes the window and builds the game anew: a new window, the menu" \
  ctrl_f4_rebuilds

rebuilt_music_from_start() {
  e2e_until heard_at_least 2 || { echo "  the new capture holds $(heard) s"; return 1; }
  local length fit pos
  length=$(heard)
  fit=$("$PROBES/audio_probe" find "$CAPTURE" "$MENU_TRACK" "$(plus "$length" -0.6)" 0.5)
  pos=$(awk '{ print $2 }' <<<"$fit")
  echo "  new capture ${length} s; its last 0.6 s: $fit"
  awk -v f="$fit" 'BEGIN { split(f, a, " "); exit !(a[4] >= 0.99) }' &&
    awk -v p="$pos" -v l="$length" 'BEGIN { exit !(p < l - 0.5) }'
}
e2e_check "the rebuilt game starts the menu track from its beginning" rebuilt_music_from_start

# --- 7. three ways out ----------------------------------------------------------------------
ends_with_zero() {
  e2e_wait_exit || { echo "  still running ${E2E_PATIENCE} s later"; return 1; }
  echo "  exit status $E2E_STATUS"
  [ "$E2E_STATUS" = 0 ]
}
ended() { ! kill -0 "$E2E_PID" 2>/dev/null || ps -o stat= -p "$E2E_PID" | grep -q '^Z'; }
# Held until the game is gone: it reads keys once a frame, and under a window manager the close
# request comes when the manager gets to it.
alt_f4_quits() {
  e2e_hold_until alt+F4 ended
  ends_with_zero
}
e2e_check "Alt+F4 ends the game with status 0" alt_f4_quits

start_quietly() {  # another run, its sound to nowhere
  xdotool mousemove 639 599
  SDL_AUDIODRIVER=dummy e2e_launch "$GAME"
  e2e_find_window && wait_highlight 1 "$1"
}
e2e_openbox
wm_close_quits() {
  start_quietly menu-openbox || return 1
  alt_f4_quits
}
e2e_check "under a window manager, its Alt+F4 (a close request) ends the game with status 0" \
  wm_close_quits
e2e_stop_openbox

delete_window_quits() {
  start_quietly menu-close || return 1
  "$PROBES/window_probe" close "$E2E_WID" >/dev/null || return 1
  ends_with_zero
}
e2e_check "a WM_DELETE_WINDOW request ends the game with status 0" delete_window_quits

only_sdl_lines() {
  local own
  own=$(cat "$E2E_TMP"/program*.err | grep -v -E '^CRITICAL: +(You are using|Writing to file)')
  [ -z "$own" ] || { echo "  $own"; return 1; }
}
e2e_check "the game printed no message of its own (no file was missing)" only_sdl_lines

# --- 8. what was heard ----------------------------------------------------------------------
HEARD=$E2E_TMP/heard.raw
echo "# events in the capture (s): menu $T_MENU, confirms ${CONFIRMS[*]}, enter $T_ENTER," \
  "fire $T_FIRE0-$T_FIRE1, esc $T_ESC, saved $T_SAVED"
# "START NCC GAIN REST" of the track in the stretch: START is when the track began to play.
fit() {  # TRACK FROM LENGTH
  "$PROBES/audio_probe" find "$HEARD" "$1" "$2" "$3" |
    awk -v from="$2" '{ printf "%.3f %s %s %s\n", from - $2, $4, $6, $8 }'
}
plays() {  # WHAT TRACK FROM LENGTH: the track alone at full volume
  local f
  f=$(fit "$2" "$3" "$4")
  echo "  $1 at $3 s: began at ${f%% *} s (correlation, gain, rest: ${f#* })"
  fits_well "$f" 0.99 0.1
}
# Whether a fit correlates at MIN or more, at full volume (gain within 5 %), leaving at most
# REST of the sound unexplained.
fits_well() {  # FIT MIN REST
  awk -v f="$1" -v min="$2" -v rest="$3" 'BEGIN {
    split(f, a, " ")
    exit !(a[2] >= min && a[3] >= 0.95 && a[3] <= 1.05 && a[4] <= rest)
  }'
}
began_at() { fit "$@" | cut -d' ' -f1; }
# The menu track loops: on a slow machine the menu may outlast it, and the fit then finds the
# start of the loop heard last. Whether two starts are one and the same play of the track, apart
# from its loops.
MENU_TRACK_SECS=$(awk -v b="$(stat -c %s "$MENU_TRACK")" 'BEGIN { printf "%.6f", b / 352800 }')
same_play() {  # START START
  awk -v d="$(minus "$2" "$1")" -v l="$MENU_TRACK_SECS" 'BEGIN {
    r = d - l * int(d / l + (d < 0 ? -0.5 : 0.5))
    exit !(r >= -0.005 && r <= 0.005)
  }'
}
hits() {  # MUSIC EFFECT FROM TO [OTHER EFFECTS..]
  local music=$1 effect=$2 from=$3 to=$4
  shift 4
  "$PROBES/audio_probe" hits "$HEARD" "$music" "$effect" "$from" "$(minus "$to" "$from")" "$@" |
    cut -d' ' -f2
}

menu_music_from_start() {
  local a b
  # Past the first second, in which it fades in.
  plays "the menu track" "$MENU_TRACK" "$(plus "$T_MENU" 1.5)" 0.5 || return 1
  plays "the menu track" "$MENU_TRACK" "$(plus "${CONFIRMS[0]}" -0.6)" 0.5 || return 1
  a=$(began_at "$MENU_TRACK" "$(plus "$T_MENU" 1.5)" 0.5)
  b=$(began_at "$MENU_TRACK" "$(plus "${CONFIRMS[0]}" -0.6)" 0.5)
  between "$a" 0 "$T_MENU" && same_play "$a" "$b"
}
e2e_check "the menu track plays from the start, once" menu_music_from_start

confirms_keep_music() {
  local first later
  first=$(began_at "$MENU_TRACK" "$(plus "$T_MENU" 1.5)" 0.5)
  plays "the menu track after entry 2" "$MENU_TRACK" "$(plus "${CONFIRMS[0]}" 0.6)" 0.5 &&
    plays "the menu track after entry 3" "$MENU_TRACK" "$(plus "$T_ENTER" -0.6)" 0.5 || return 1
  later=$(began_at "$MENU_TRACK" "$(plus "$T_ENTER" -0.6)" 0.5)
  same_play "$first" "$later"
}
e2e_check "entries 2 and 3 do not restart the music" confirms_keep_music

menu_is_silent_otherwise() {
  local lasers booms
  lasers=$(hits "$MENU_TRACK" "$LASER" "$(plus "$T_MENU" 0.2)" "$(plus "$T_ENTER" -0.2)")
  booms=$(hits "$MENU_TRACK" "$EXPLODE" "$(plus "$T_MENU" 0.2)" "$(plus "$T_ENTER" -0.2)")
  echo "  over the menu: $lasers laser shots, $booms explosions heard (the demo fires and explodes)"
  [ "$lasers" = 0 ] && [ "$booms" = 0 ]
}
e2e_check "the demo behind the menu makes no sound effects" menu_is_silent_otherwise

level_music() {
  local t f good=0 first=
  # Past the loading and the one-second crossfade, before Z is pressed. Enemies' shots sound
  # over these stretches, so the track is not alone in them: it must fit at full volume and
  # every fit must put the start of the track at the same moment, shortly after Enter.
  for t in 2.5 2.8 3.1 3.4 3.7; do
    f=$(fit "$LEVEL_TRACK" "$(plus "$T_ENTER" "$t")" 0.25)
    echo "  the level track at $(plus "$T_ENTER" "$t") s: began at ${f%% *} s (${f#* })"
    fits_well "$f" 0.8 1 || continue
    first=${first:-${f%% *}}
    between "$(minus "${f%% *}" "$first")" -0.005 0.005 && good=$((good + 1))
  done
  local menu
  menu=$(fit "$MENU_TRACK" "$(plus "$T_ENTER" 2.5)" 1.5 | cut -d' ' -f2)
  echo "  $good of 5 agree; the menu track fits at $menu"
  [ "$good" -ge 4 ] && between "$first" "$T_ENTER" "$(plus "$T_ENTER" 2)" &&
    awk -v m="$menu" 'BEGIN { exit !(m < 0.8) }'
}
e2e_check "play has the level track in place of the menu's" level_music

lasers_while_firing() {
  local before during
  before=$(hits "$LEVEL_TRACK" "$LASER" "$(plus "$T_ENTER" 2.5)" "$(plus "$T_FIRE0" -0.1)")
  during=$(hits "$LEVEL_TRACK" "$LASER" "$(plus "$T_FIRE0" 0.1)" "$T_FIRE1")
  echo "  laser shots heard: $before before Z, $during while it was held"
  [ "$before" = 0 ] && [ "$during" -ge 5 ]
}
e2e_check "the laser sounds while Z is held, and only then" lasers_while_firing

explosions_heard() {
  local booms
  # The lasers and the enemies' shots are taken out first: at ten shots a second they would
  # mask the explosion under them.
  booms=$(hits "$LEVEL_TRACK" "$EXPLODE" "$(plus "$T_ENTER" 2.5)" "$T_ESC" \
    "$LASER" "${ENEMY_SHOTS[@]}")
  echo "  explosions heard in play: $booms (the score grew by $((SCORE1 - SCORE0)))"
  [ "$booms" -ge 1 ]
}
e2e_check "destroyed enemies explode with a sound" explosions_heard

esc_restarts_menu_music() {
  local began
  plays "the menu track after Esc" "$MENU_TRACK" "$(plus "$T_ESC" 1.8)" 0.4 || return 1
  began=$(began_at "$MENU_TRACK" "$(plus "$T_ESC" 1.8)" 0.4)
  between "$began" "$(plus "$T_ESC" -0.1)" "$(plus "$T_ESC" 1)"
}
e2e_check "back in the menu the menu track plays again from its beginning" esc_restarts_menu_music

# The limiter at the end of the mix keeps every sample under full scale, firing and explosions
# included.
never_full_scale() {
  local length levels
  length=$(awk -v b="$(stat -c %s "$HEARD")" 'BEGIN { printf "%.6f", int(b / 8) / 44100 }')
  levels=$("$PROBES/audio_probe" levels "$HEARD" 0 "$length") || return 1
  echo "  the capture's $length s: $levels (dBFS; samples at full scale, at 0.99 or more)"
  awk -v l="$levels" 'BEGIN { split(l, a, " "); exit !(a[2] < 0 && a[6] == 0 && a[8] == 0) }'
}
e2e_check "no sample of the sound reaches full scale" never_full_scale

e2e_finish
