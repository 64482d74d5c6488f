#!/usr/bin/env bash
# verify_golden.sh MARUK REPLAY: the game checks a golden replay in the working folder's content,
# and a failure says how to make the golden replays again when the change of play is meant.
set -uo pipefail
"$1" --verify "$2" && exit 0
echo "the golden replay $(basename "$2") no longer plays back: if the content or the play changed" \
  "on purpose, make the golden replays again with: bash scripts/make_golden_replays.sh build" >&2
exit 1
