#!/usr/bin/env bash
# A short fuzz run of one target: smoke.sh TARGET CORPUS ARTIFACTS SECONDS [KEEP]
# Every committed input runs first; new inputs go to a scratch folder, so CORPUS is only read,
# or to the folder KEEP when one is given (a longer run that goes on from where it stopped).
# The target's dictionary (dict/NAME.dict beside this script) is used when there is one.
# Fails on any crash, hang, leak, sanitizer report or runaway allocation (one allocation above
# 128 MB is a finding: no content the game accepts needs one); what triggered it is kept in
# ARTIFACTS.
set -euo pipefail
# The target works in a scratch folder of its own: every path it gets must be absolute.
mkdir -p "$3"
target=$(realpath "$1") corpus=$(realpath "$2") artifacts=$(realpath "$3") seconds=$4
if [ -n "${5:-}" ]; then
  mkdir -p "$5"
  scratch=$(realpath "$5")
else
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/maruk-fuzz-corpus.XXXXXX")
  trap 'rm -rf "$scratch"' EXIT
fi
options=()
dict=$(realpath "$(dirname "$0")")/dict/$(basename "$corpus").dict
[ -f "$dict" ] && options+=(-dict="$dict")
"$target" "${options[@]}" -max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=128 -timeout=10 -max_len=65536 \
  -print_final_stats=1 -artifact_prefix="$artifacts/" "$scratch" "$corpus"
