#!/usr/bin/env bash
# Runs several builds of the game at the same time, each in its own window under its own Xvfb,
# beside a bare SDL2 window (bench/bare_window_sdl.cpp, the streaming-texture one), and reads each
# process's CPU over the same seconds. Two builds measured one after the other differ by what the
# machine's other load did meanwhile; measured side by side, they share it. Repeated in rounds,
# each round starting every program afresh, the builds on the X servers and in the order of
# starting turned by one.
#
#   bash bench/measure_side_by_side.sh [menu|play] SECONDS ROUNDS BUILD_DIR...
#
# menu: at the menu over the demo. play: play started from the menu, Z held the whole time while
# the ship sweeps left and right (as in bench/measure_mix.sh), measured from a second after the
# level is in. Every program is pinned to CORES (default 12-14). Prints each round's CPU shares
# (% of one core, every thread), then for each build the median and range of its share, of its
# ratio to the first build's and of its ratio to the bare window's. The bare window comes from
# the first build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mode=$1 seconds=$2 rounds=$3
shift 3
builds=("$@")
cores=${CORES:-12-14}
[ "$mode" = menu ] || [ "$mode" = play ] || { echo "mode: menu or play" >&2; exit 1; }
for b in "${builds[@]}"; do
  [ -x "$b/maruk" ] || { echo "no game in $b" >&2; exit 1; }
done
bare=${builds[0]}/bench/bare_window
[ -x "$bare" ] || { echo "no bare window in ${builds[0]}/bench" >&2; exit 1; }
n=${#builds[@]}

work=$(mktemp -d)
servers=() programs=()
stop_programs() {
  local p
  for p in "${programs[@]}"; do kill -TERM "$p" 2>/dev/null || true; done
  for p in "${programs[@]}"; do wait "$p" 2>/dev/null || true; done
  programs=()
}
cleanup() {
  stop_programs
  local p
  for p in "${servers[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${servers[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# One X server per game and one for the bare window (the last); the games turn over the rest.
displays=()
for i in $(seq 0 "$n"); do
  taskset -c "$cores" Xvfb -displayfd 3 -screen 0 640x600x24 -nolisten tcp -br -noreset \
    3>"$work/display$i" 2>"$work/xvfb$i.log" &
  servers+=($!)
done
for i in $(seq 0 "$n"); do
  for _ in $(seq 100); do
    [ -s "$work/display$i" ] && break
    sleep 0.1
  done
  displays+=(":$(head -n1 "$work/display$i")")
  # Outside the window to come: moved in, the mouse would choose a menu line.
  DISPLAY=${displays[i]} xdotool mousemove 0 0
done

# Every thread's time on a core so far, in nanoseconds.
cpu_ns() {
  local sum=0 task t
  for task in "/proc/$1/task/"*; do
    t=$(cut -d' ' -f1 "$task/schedstat" 2>/dev/null) || continue
    sum=$((sum + t))
  done
  echo "$sum"
}

hold() {
  DISPLAY=$1 xdotool keydown "$2"
  sleep "$3"
  DISPLAY=$1 xdotool keyup "$2"
}
sweep() {  # until killed
  DISPLAY=$1 xdotool keydown z
  while :; do
    hold "$1" Left 0.5
    hold "$1" Right 1.0
    hold "$1" Left 0.5
  done
}

for round in $(seq "$rounds"); do
  pids=() d=()
  for i in $(seq 0 $((n - 1))); do d[i]=${displays[(i + round) % n]}; done
  for k in $(seq 0 $((n - 1))); do
    i=$(((k + round) % n))
    (cd "$root/assets" && DISPLAY=${d[i]} SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
      exec taskset -c "$cores" "${builds[i]}/maruk" >/dev/null 2>&1) &
    pids[i]=$!
    programs+=($!)
  done
  DISPLAY=${displays[n]} taskset -c "$cores" "$bare" texture &
  barepid=$!
  programs+=($!)
  sleep 4
  if [ "$mode" = play ]; then
    for i in $(seq 0 $((n - 1))); do
      hold "${d[i]}" Return 0.15 &
    done
    sleep 4  # the level loads and the music crossfades
    sweepers=()
    for i in $(seq 0 $((n - 1))); do
      sweep "${d[i]}" &
      sweepers+=($!)
    done
    sleep 1
  fi
  before=()
  for i in $(seq 0 $((n - 1))); do before[i]=$(cpu_ns "${pids[i]}"); done
  bare0=$(cpu_ns "$barepid")
  sleep "$seconds"
  after=()
  for i in $(seq 0 $((n - 1))); do after[i]=$(cpu_ns "${pids[i]}"); done
  bare1=$(cpu_ns "$barepid")
  if [ "$mode" = play ]; then
    for s in "${sweepers[@]}"; do kill "$s" 2>/dev/null || true; done
    for s in "${sweepers[@]}"; do wait "$s" 2>/dev/null || true; done
    for i in $(seq 0 $((n - 1))); do DISPLAY=${d[i]} xdotool keyup z Left Right 2>/dev/null || true; done
  fi
  line="round $round:"
  for i in $(seq 0 $((n - 1))); do
    line+=" $(awk -v d="$((after[i] - before[i]))" -v s="$seconds" 'BEGIN { printf "%.3f", d / 1e7 / s }')"
  done
  line+=" bare $(awk -v d="$((bare1 - bare0))" -v s="$seconds" 'BEGIN { printf "%.3f", d / 1e7 / s }')"
  echo "$line" | tee -a "$work/rounds"
  stop_programs
done

echo "mode $mode, $rounds rounds of $seconds s, cores $cores; shares in % of one core"
awk -v n="$n" -v names="${builds[*]}" '
function median(a, m,   i, j, t) {
  for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
  return m % 2 ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2
}
function lo(a, m,   i, v) { v = a[1]; for (i = 2; i <= m; i++) if (a[i] < v) v = a[i]; return v }
function hi(a, m,   i, v) { v = a[1]; for (i = 2; i <= m; i++) if (a[i] > v) v = a[i]; return v }
{ r++; for (i = 0; i < n; i++) share[i, r] = $(3 + i); barev[r] = $(4 + n) }
END {
  split(names, name, " ")
  for (k = 1; k <= r; k++) b[k] = barev[k]
  printf "bare window: median %.3f (%.3f to %.3f)\n", median(b, r), lo(b, r), hi(b, r)
  for (i = 0; i < n; i++) {
    for (k = 1; k <= r; k++) { s[k] = share[i, k]; q[k] = share[i, k] / share[0, k]; w[k] = share[i, k] / barev[k] }
    printf "%s: median %.3f (%.3f to %.3f)", name[i + 1], median(s, r), lo(s, r), hi(s, r)
    printf "; / first %.3f (%.3f to %.3f)", median(q, r), lo(q, r), hi(q, r)
    printf "; / bare %.3f (%.3f to %.3f)\n", median(w, r), lo(w, r), hi(w, r)
  }
}' "$work/rounds"
