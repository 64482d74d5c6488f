#!/usr/bin/env bash
# The sound kit's run on SDL2's disk driver again, with the effect written in each encoding a
# WAV effect may come in: it must sound at its pitch and level for its length, then silence
# (a block encoding's padding decoded as noise would show there).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
status=0
# Each: sox's format options, then the least level of the tone (GSM 6.10, a speech codec,
# loses about 1 dB of it).
while read -r low format; do
  echo "== effect as: $format"
  MARUK_EFFECT_FORMAT=$format MARUK_EFFECT_LOW=$low bash "$here/sound_e2e.sh" || status=1
done <<'FORMATS'
0.30 -r 8000 -c 1 -e gsm-full-rate
0.33 -r 22050 -c 1 -e ima-adpcm
0.33 -r 22050 -c 2 -e ms-adpcm
0.33 -r 8000 -c 1 -e u-law
0.33 -r 11025 -c 2 -e a-law
0.33 -r 48000 -c 6 -b 32 -e float
FORMATS
exit $status
