#!/usr/bin/env bash
# Measures the game's sound as a player hears it in a busy minute: the real game in a window
# under Xvfb, its output captured by SDL's disk driver (raw float32 stereo at 44100 Hz, written
# at the pace it is heard), play started from the menu, Z held the whole time while the ship
# sweeps left and right, so the gun fires ten times a second and enemies explode.
#
#   bash bench/measure_mix.sh [BUILD_DIR] [SECONDS] [KEEP_CAPTURE_AS]
#
# Prints the levels of the busy stretch (peak and RMS in dBFS, samples at full scale), of each
# second in it, whether the level track and the effects are heard in it, and, when gdb can
# attach to the game, the limiter's own count of how long it reduced the gain and by how much.
# It also prints the levels of each shipped source on its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/${1:-build}
seconds=${2:-60}
keep=${3:-}
game=$build/maruk
probe=$build/tests/e2e/audio_probe
[ -x "$game" ] && [ -x "$probe" ] || { echo "build maruk and audio_probe in $build first" >&2; exit 1; }
for tool in Xvfb xdotool sox lame; do
  command -v "$tool" >/dev/null || { echo "missing tool: $tool" >&2; exit 1; }
done

work=$(mktemp -d)
capture=$work/capture.raw
pids=()
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 640x600x24 -nolisten tcp -br -noreset 3>"$work/display" \
  2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
export DISPLAY=":$(head -n1 "$work/display")"
xdotool mousemove 0 0

heard() { awk -v b="$(stat -c %s "$capture" 2>/dev/null || echo 0)" 'BEGIN { printf "%.3f", b / 352800 }'; }
# The whole length of a raw capture-format file, rounded down to the frame.
seconds_of() { awk -v b="$(stat -c %s "$1")" 'BEGIN { printf "%.6f", int(b / 8) / 44100 }'; }
hold() {
  xdotool keydown "$1"
  sleep "$2"
  xdotool keyup "$1"
}

(cd "$root/assets" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$capture exec "$game") \
  >"$work/game.out" 2>"$work/game.err" &
game_pid=$!
pids+=("$game_pid")
wid=$(timeout 20 xdotool search --sync --onlyvisible --pid "$game_pid" | head -n1)
sleep 0.5
wid=$(timeout 20 xdotool search --sync --onlyvisible --pid "$game_pid" | head -n1)
[ -n "$wid" ] || { echo "the game opened no window" >&2; exit 1; }
sleep 3
menu0=$(heard)
hold Return 0.15
sleep 4  # the level loads and the music crossfades
start=$(heard)
xdotool keydown z
end_at=$(($(date +%s) + seconds))
while [ "$(date +%s)" -lt "$end_at" ]; do
  hold Left 0.5
  hold Right 1.0
  hold Left 0.5
done
xdotool keyup z
stop=$(heard)

# The limiter's own record, read from the running game (needs gdb and debug symbols).
limiter=
if command -v gdb >/dev/null; then
  limiter=$(gdb -p "$game_pid" -batch -ex 'print kitLimiterStats()' 2>/dev/null |
    sed -n 's/^\$1 = //p') || true
fi
kill -TERM "$game_pid"
wait "$game_pid" 2>/dev/null || true
[ -n "$keep" ] && cp "$capture" "$keep"

length=$(awk -v a="$start" -v b="$stop" 'BEGIN { printf "%.3f", b - a }')
echo "machine: $(nproc) cores; capture $(heard) s; menu from $menu0 s; busy play $start-$stop s"
echo "menu (3 s):      $("$probe" levels "$capture" "$menu0" 3 2>&1 || true)"
echo "busy ($length s): $("$probe" levels "$capture" "$start" "$length")"
[ -n "$limiter" ] && echo "limiter: $limiter"

# Each second: its levels; how many seconds reach full scale.
echo "per second (peak dBFS, rms dBFS, samples at full scale):"
loudest=-200 quietest=200 clipped=0
for ((s = 0; s < ${length%.*}; s++)); do
  read -r _ peak _ rms _ full _ < <("$probe" levels "$capture" "$(awk -v a="$start" -v s="$s" 'BEGIN { print a + s }')" 1)
  printf '  %3d %7s %7s %5s\n' "$s" "$peak" "$rms" "$full"
  [ "$full" -gt 0 ] && clipped=$((clipped + 1))
  loudest=$(awk -v a="$loudest" -v b="$rms" 'BEGIN { print (b > a ? b : a) }')
  quietest=$(awk -v a="$quietest" -v b="$rms" 'BEGIN { print (b < a ? b : a) }')
done
echo "seconds with a sample at full scale: $clipped; rms per second from $quietest to $loudest dBFS"

# What is heard: the level track (its fit over 2 s stretches), the gun and the explosions.
ref=$work/ref
mkdir -p "$ref"
lame --quiet --decode "$root/assets/Sound/track01_iter1.mp3" "$work/track.wav"
sox "$work/track.wav" -t raw -e floating-point -b 32 -L -c 2 "$ref/track.raw"
for effect in laser1_iter1 explode1_iter1 eshot_iter1 eshot2_iter1; do
  sox "$root/assets/Sound/$effect.wav" -t raw -e floating-point -b 32 -L -c 2 "$ref/$effect.raw"
done
music=0 stretches=0 lasers=0 booms=0
for ((s = 0; s + 5 <= ${length%.*}; s += 5)); do
  at=$(awk -v a="$start" -v s="$s" 'BEGIN { print a + s }')
  read -r _ _ _ ncc _ gain _ < <("$probe" find "$capture" "$ref/track.raw" "$at" 2)
  stretches=$((stretches + 1))
  awk -v n="$ncc" -v g="$gain" 'BEGIN { exit !(n >= 0.5 && g >= 0.8 && g <= 1.2) }' &&
    music=$((music + 1))
  read -r _ n _ < <("$probe" hits "$capture" "$ref/track.raw" "$ref/laser1_iter1.raw" "$at" 5)
  lasers=$((lasers + n))
  read -r _ n _ < <("$probe" hits "$capture" "$ref/track.raw" "$ref/explode1_iter1.raw" "$at" 5 \
    "$ref/laser1_iter1.raw" "$ref/eshot_iter1.raw" "$ref/eshot2_iter1.raw")
  booms=$((booms + n))
done
echo "the level track fits (ncc >= 0.5, gain 0.8-1.2) in $music of $stretches stretches of 2 s"
echo "heard: $lasers laser shots, $booms explosions"

# Each source on its own; the gun as heard while firing: ten shots a second.
echo "sources (peak dBFS, rms dBFS over the sound's length):"
for effect in laser1_iter1 laser2_iter1 explode1_iter1 eshot_iter1 eshot2_iter1; do
  sox "$root/assets/Sound/$effect.wav" -t raw -e floating-point -b 32 -L -c 2 "$work/effect.raw"
  echo "  $effect: $("$probe" levels "$work/effect.raw" 0 "$(seconds_of "$work/effect.raw")")"
done
for track in track01_iter1 track04_iter3; do
  lame --quiet --decode "$root/assets/Sound/$track.mp3" "$work/$track.wav"
  sox "$work/$track.wav" -t raw -e floating-point -b 32 -L -c 2 "$work/$track.raw"
  echo "  $track: $("$probe" levels "$work/$track.raw" 0 "$(seconds_of "$work/$track.raw")")"
done
sox "$root/assets/Sound/laser1_iter1.wav" -c 2 "$work/shot.wav" pad 0 0.1 trim 0 0.1
sox "$work/shot.wav" "$work/gun.wav" repeat 99
sox "$work/gun.wav" -t raw -e floating-point -b 32 -L -c 2 "$work/gun.raw"
echo "  the gun, ten shots a second: $("$probe" levels "$work/gun.raw" 0 10)"
echo "bands, rms dBFS (the gun at ten shots a second, the level track):"
for band in 100-500 500-1000 1000-2000 2000-4000 4000-8000; do
  g=$(sox "$work/gun.wav" -n remix 1 sinc -n 4096 "$band" stat 2>&1 | awk '/^RMS +amplitude/ { print 20 * log($3) / log(10) }')
  m=$(sox "$work/track01_iter1.wav" -n remix 1 sinc -n 4096 "$band" stat 2>&1 | awk '/^RMS +amplitude/ { print 20 * log($3) / log(10) }')
  printf '  %-10s gun %6.1f  music %6.1f  gun - music %5.1f dB\n' "$band" "$g" "$m" \
    "$(awk -v g="$g" -v m="$m" 'BEGIN { print g - m }')"
done
