#!/usr/bin/env bash
# Measures the real game in a window under Xvfb, with SDL's disk audio driver standing in for a
# sound card: how long after the process starts it shows its first menu frame (the median of
# several starts), and its whole-process CPU use (and each thread's) and peak memory at the menu
# over the demo (the probe, which hashes every picture, is left out of that run), beside two bare
# SDL2 windows that show a 352 x 480 frame every 12 ms (bench/bare_window_sdl.cpp), measured over
# the same seconds on the same X server: one through a streaming texture and SDL's software
# renderer (the usual way, and the yardstick of the game's target), one copying into the window
# surface (the least any program can do).
#
#   bash bench/measure_game.sh [BUILD_DIR] [STARTS] [SECONDS] [short]
#
# With "short" the game runs on a copy of the assets whose two music tracks are one second long,
# which shows what start-up costs without decoding the shipped tracks (made with sox and lame).
#
# BUILD_DIR (default build) must hold the game and the probe (bench/present_probe_sdl.cpp),
# which prints the time of every new picture shown. The first cycle shows, in order: the opened
# window (black), the four loading lines one by one, then the first menu frame: picture 6. (The
# first frame, in which the demo and the menu are entered, draws nothing new.)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/${1:-build}
starts=${2:-7}
seconds=${3:-20}
music=${4:-shipped}
game=$build/maruk
probe=$build/bench/libpresent_probe.so
bare=$build/bench/bare_window
[ -x "$game" ] && [ -f "$probe" ] && [ -x "$bare" ] ||
  { echo "build the game, the probe and the bare window in $build first" >&2; exit 1; }

work=$(mktemp -d)
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp -br >"$work/xvfb.log" 2>&1 &
xvfb=$!
cleanup() {
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 100); do
  [ -e "/tmp/.X11-unix/X${display#:}" ] && break
  sleep 0.05
done

assets=$root/assets
if [ "$music" = short ]; then
  cp -r "$root/assets" "$work/assets"
  assets=$work/assets
  for track in "$assets"/Sound/*.mp3; do
    sox -q -n -r 44100 -c 2 -b 16 -t wav - synth 1 sine 440 gain -12 2>/dev/null |
      lame --quiet -b 128 - "$track"
  done
fi

# Starts the game in the asset folder with the probe; its stderr goes to $1.
start_game() {
  (cd "$assets" && DISPLAY=$display SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
    LD_PRELOAD=$probe exec "$game" 2>"$1") &
}

# Waits until the log shows picture $2 (at most 10 s); prints its time.
picture_time() {
  for _ in $(seq 200); do
    line=$(grep -m1 "^probe: picture $2 at" "$1" || true)
    if [ -n "$line" ]; then
      echo "${line##* at }"
      return 0
    fi
    sleep 0.05
  done
  return 1
}

stop_game() {
  kill -TERM "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

echo "music: $music"
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)"
echo "start to first menu frame (picture 6), $starts starts:"
times=()
for run in $(seq "$starts"); do
  log=$work/start$run.log
  t0=$EPOCHREALTIME
  start_game "$log"
  pid=$!
  tmenu=$(picture_time "$log" 6) || { echo "no menu frame in 10 s" >&2; cat "$log" >&2; exit 1; }
  t1=$(picture_time "$log" 1)
  stop_game "$pid"
  line=$(awk -v a="$t0" -v w="$t1" -v m="$tmenu" 'BEGIN { printf "%.3f %.3f", w - a, m - a }')
  echo "  run $run: window shown after ${line% *} s, first menu frame after ${line#* } s"
  times+=("${line#* }")
done
printf '%s\n' "${times[@]}" | sort -n | awk '{ v[NR] = $1 } END { printf "median: %.3f s\n", v[int((NR + 1) / 2)] }'

echo "at the menu over the demo, $seconds s after a 5 s settle (without the probe), beside the bare windows:"
(cd "$assets" && DISPLAY=$display SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
  exec "$game" 2>/dev/null) &
pid=$!
DISPLAY=$display "$bare" texture &
texturepid=$!
DISPLAY=$display "$bare" &
surfacepid=$!
sleep 5
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# Each thread's time on a core in nanoseconds, exactly (schedstat), as "name time" lines.
threads() {
  for task in "/proc/$1/task/"*; do
    printf '%s %s\n' "$(tr ' ' _ <"$task/comm")" "$(cut -d' ' -f1 "$task/schedstat")"
  done
}
threads "$pid" >"$work/threads0"
c0=$(ticks "$pid")
t0=$(ticks "$texturepid")
s0=$(ticks "$surfacepid")
sleep "$seconds"
c1=$(ticks "$pid")
threads "$pid" >"$work/threads1"
t1=$(ticks "$texturepid")
s1=$(ticks "$surfacepid")
hz=$(getconf CLK_TCK)
awk -v c="$((c1 - c0))" -v t="$((t1 - t0))" -v w="$((s1 - s0))" -v hz="$hz" -v s="$seconds" '
function share(n) { return 100 * n / hz / s }
BEGIN {
  printf "  CPU: %.1f %% of one core (user and system, every thread)\n", share(c)
  printf "  bare window, streaming texture: %.1f %%", share(t)
  if (t > 0) printf "; game / bare: %.2f", c / t
  printf "\n  bare window, window surface: %.1f %%", share(w)
  if (w > 0) printf "; game / bare: %.2f", c / w
  printf "\n"
}'
# Threads that started or ended meanwhile count from zero or not at all.
awk -v s="$seconds" 'NR == FNR { before[$1] += $2; next } { after[$1] += $2 }
END {
  for (name in after) {
    share = (after[name] - before[name]) / 1e7 / s
    if (share >= 0.05) printf "  thread %s: %.2f %%\n", name, share
  }
}' "$work/threads0" "$work/threads1" | sort
grep -E '^(VmHWM|VmRSS|Threads)' "/proc/$pid/status" | sed 's/^/  /'
stop_game "$pid"
stop_game "$texturepid"
stop_game "$surfacepid"
