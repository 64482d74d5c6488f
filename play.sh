#!/usr/bin/env bash
# Installs what building and running the game needs, builds the game alone and starts it. It
# runs on the content of assets/; the tests and tools are left to test.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
bash "$root/scripts/setup.sh" packages.txt
TARGET=maruk bash "$root/scripts/build.sh" build-game -DCMAKE_BUILD_TYPE=Release \
  -DMARUK_TESTS=OFF -DMARUK_TOOLS=OFF -DMARUK_BENCH=OFF
cd "$root/assets"
exec "$root/build-game/maruk" "$@"
