#!/usr/bin/env bash
# Regenerates the content into a scratch folder and compares it byte for byte with assets/.
# Usage: check_assets.sh GENERATOR SOURCE_ROOT
set -euo pipefail
gen=$1
root=$2
if ! command -v lame >/dev/null 2>&1; then
  echo "FAIL: lame is not installed; the music cannot be regenerated (apt-get install lame)" >&2
  exit 1
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$gen" "$root/tools/sources" "$scratch/assets" >"$scratch/report.txt"
# Every generated file must match, and assets/ must hold nothing the generator no longer makes.
if ! diff -r "$scratch/assets" "$root/assets" >"$scratch/diff.txt"; then
  cat "$scratch/diff.txt" >&2
  echo "FAIL: assets/ differs from what tools/sources generates; run:" >&2
  echo "  $gen $root/tools/sources $root/assets" >&2
  exit 1
fi
echo "assets/ matches its sources: $(find "$scratch/assets" -type f | wc -l) files"
