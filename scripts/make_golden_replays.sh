#!/usr/bin/env bash
# Makes the golden replays of tests/game/replays again from the shipped content, with the
# scripted player of maruk-golden. Needed when the content or the way the game plays changes
# on purpose; the replay tests then pass again.
#
#   scripts/make_golden_replays.sh [BUILD_DIR]     (build by default, built with the tools)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target maruk-golden >/dev/null
for seed in 1 2; do
  "$build/tools/maruk-golden" assets "tests/game/replays/level1_seed$seed.mrp" "$seed" 60
done
