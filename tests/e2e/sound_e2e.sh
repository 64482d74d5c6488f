#!/usr/bin/env bash
# The sound kit on SDL2's disk driver: the capture must hold the effect, the first track, the
# crossfade and the second track where the probe says it made them; with no usable driver the
# start must fail with a reason. The capture is raw float32 little-endian, 44100 Hz, 2 channels.
set -euo pipefail
build=${MARUK_BUILD:?}
probe=$build/tests/e2e/sound_probe
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Tones at half scale: the effect at 880 Hz, the tracks at 440 and 660 Hz, whole cycles per
# second so each loops cleanly.
# MARUK_EFFECT_FORMAT: sox's format options for the effect (sound_encodings_e2e.sh sets it).
# shellcheck disable=SC2086
sox -n ${MARUK_EFFECT_FORMAT:--r 44100 -c 2 -b 16} "$work/effect.wav" synth 0.2 sine 880 gain -6.0206
sox -n -r 44100 -c 2 -b 16 "$work/first.wav" synth 1 sine 440 gain -6.0206
sox -n -r 44100 -c 2 -b 16 "$work/second.wav" synth 1 sine 660 gain -6.0206
lame --quiet -b 160 "$work/first.wav" "$work/first.mp3"
lame --quiet -b 160 "$work/second.wav" "$work/second.mp3"

capture=$work/capture.raw
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$capture \
  "$probe" "$work/effect.wav" "$work/first.mp3" "$work/second.mp3" >"$work/events" \
  2>"$work/probe.err" || { echo "probe failed:"; cat "$work/probe.err"; exit 1; }
bytes=$(stat -c %s "$capture")
echo "capture: $bytes bytes ($(awk -v b="$bytes" 'BEGIN { printf "%.2f", b / 352800 }') s)"

# When the probe made an event, in seconds of output: "before" or "after" it.
before() { awk -v n="$1" '$2 == n { print $3 }' "$work/events"; }
after() { awk -v n="$1" '$2 == n { print $4 }' "$work/events"; }

# RMS of the left channel within a band (or "all") from START to END seconds, the band filtered
# over the whole capture first so no window edge smears it.
rms() {
  local filter=()
  [ "$3" != all ] && filter=(sinc -n 4096 "$3")
  sox -t raw -e floating-point -b 32 -r 44100 -c 2 -L "$capture" -n remix 1 "${filter[@]}" \
    trim "$1" "=$2" stat 2>&1 | awk '/^RMS +amplitude/ { print $3 }'
}

failures=0
# expect START END BAND LOW HIGH WHAT
expect() {
  local value
  if ! awk -v s="$1" -v e="$2" 'BEGIN { exit !(e - s >= 0.02) }'; then
    echo "FAIL $6: no room between $1 and $2 (the probe's events came too late)"
    failures=$((failures + 1))
    return
  fi
  value=$(rms "$1" "$2" "$3")
  if awk -v v="$value" -v lo="$4" -v hi="$5" 'BEGIN { exit !(v >= lo && v <= hi) }'; then
    echo "ok   $6: $value"
  else
    echo "FAIL $6: $value not in [$4, $5] from $1 to $2 s"
    failures=$((failures + 1))
  fi
}
at() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.5f", a + b }'; }

# A step sounds from at most one device buffer after it; windows start a little later still.
buffer=$(awk '$1 == "buffer" { print $2 }' "$work/events")
lag=$(awk -v b="$buffer" 'BEGIN { printf "%.5f", b + 0.005 }')
effect0=$(before effect) effect1=$(after effect)
first0=$(before first) first1=$(after first)
fade0=$(before fade0) half0=$(after fade10) half1=$(before fade11)
second1=$(after second) stop0=$(before stop)

# A half-scale sine has an RMS of 0.354; lame's encoding leaves the tracks at about 0.336.
expect 0 "$(at "$effect0" -0.01)" all 0 0.0001 "silence before the effect"
# A lossy encoding of the effect (MARUK_EFFECT_LOW) may come out a little quieter.
expect "$(at "$effect1" "$lag")" "$(at "$effect0" 0.17)" 800-960 "${MARUK_EFFECT_LOW:-0.33}" 0.37 \
  "the effect at 880 Hz"
expect "$(at "$(at "$effect1" "$lag")" 0.2)" "$(at "$first0" -0.01)" all 0 0.0001 \
  "silence after the effect"
expect "$(at "$first1" "$lag")" "$(at "$fade0" -0.05)" 400-480 0.31 0.37 "the first track alone"
expect "$(at "$first1" "$lag")" "$(at "$fade0" -0.05)" 600-720 0 0.01 "no second track yet"
expect "$half0" "$half1" 400-480 0.15 0.25 "the first track halfway down the fade"
expect "$half0" "$half1" 600-720 0.15 0.25 "the second track halfway up the fade"
expect "$(at "$second1" "$lag")" "$(at "$stop0" -0.01)" 600-720 0.31 0.37 "the second track alone"
expect "$(at "$second1" "$lag")" "$(at "$stop0" -0.01)" 400-480 0 0.01 "the first track gone"
expect "$(at "$first1" "$lag")" "$(at "$stop0" -0.01)" all 0.2 0.4 "music throughout, never a gap"

# No usable driver: the start fails and says why.
if SDL_AUDIODRIVER=no_such_driver "$probe" "$work/effect.wav" "$work/first.mp3" \
  "$work/second.mp3" >/dev/null 2>"$work/none.err"; then
  echo "FAIL the probe started without a driver"
  failures=$((failures + 1))
elif grep -Eq '^sound start failed: .{8,}' "$work/none.err"; then
  echo "ok   no driver: $(cat "$work/none.err")"
else
  echo "FAIL no readable reason: $(cat "$work/none.err")"
  failures=$((failures + 1))
fi

exit $((failures > 0))
