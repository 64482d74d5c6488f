#!/usr/bin/env bash
# Configures and builds one build folder: build.sh DIR [cmake options...]
# With TARGET set, builds only that target.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
cmake -S "$root" -B "$root/$dir" -G Ninja "$@" > "$root/$dir.configure.log" 2>&1 || { cat "$root/$dir.configure.log"; exit 1; }
cmake --build "$root/$dir" -j "$(nproc)" ${TARGET:+--target "$TARGET"}
