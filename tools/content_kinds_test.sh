#!/usr/bin/env bash
# Each kind of content made on its own (--only KIND, as the content target runs it) writes its
# own folder and nothing else, byte for byte what assets/ holds. Music, which takes seconds, is
# left to content.assets_match_sources.
# Usage: content_kinds_test.sh GENERATOR SOURCE_ROOT
set -euo pipefail
gen=$1
root=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
out=$scratch/assets
fail() { echo "FAIL: $*" >&2; exit 1; }
declare -A made=([sprites]="Graphics/*.bmp" [effects]="Sound/*.wav" [paths]="Path/*.path"
                 [data]="Data/*.txt" [level]="test_map_save_iter3_1.txt")
before=0
for kind in sprites effects paths data level; do
  "$gen" "$root/tools/sources" "$out" --only "$kind" >/dev/null
  now=$(find "$out" -type f | wc -l)
  # shellcheck disable=SC2206
  files=("$root"/assets/${made[$kind]})
  expected=${#files[@]}
  [ "$((now - before))" -eq "$expected" ] ||
    fail "--only $kind wrote $((now - before)) files, not the $expected of its kind"
  before=$now
done
( cd "$out" && find . -type f ) | while read -r file; do
  cmp -s "$out/$file" "$root/assets/$file" || fail "$file differs from assets/"
done
echo "each kind alone makes its own files: $before of them"
