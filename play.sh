#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it in its asset folder.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cd "$root/assets"
exec "$root/build/maruk"
