#!/usr/bin/env bash
# The game's executable decodes sound with libsndfile, libmpg123 and libsoxr, and no longer
# links libmad: check_sound_links.sh EXECUTABLE
set -euo pipefail
exe=${1:?usage: check_sound_links.sh EXECUTABLE}
needed=$(readelf -d "$exe" | awk '/\(NEEDED\)/ { print $NF }')
for lib in libsndfile libmpg123 libsoxr; do
  grep -q "^\[$lib\.so" <<<"$needed" || { echo "$exe does not link $lib"; exit 1; }
done
if grep -q "libmad" <<<"$needed"; then
  echo "$exe still links libmad"
  exit 1
fi
echo "$exe links libsndfile, libmpg123 and libsoxr, not libmad"
