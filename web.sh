#!/usr/bin/env bash
# The game in a web browser: ./web.sh builds it into build-web/site/ (a page of its own beside the
# loader, the game and its content), ./web.sh serve [PORT] serves that folder on 127.0.0.1 alone.
# Everything comes from Debian: Emscripten, and SDL2, libsndfile, libmpg123 and libsoxr compiled
# from Debian's source packages into build-web/prefix/ (once; a stamp per library keeps them).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
cd "$root"
out=$root/build-web
site=$out/site

if [ "${1:-}" = serve ]; then
  port=${2:-8000}
  [ -f "$site/index.html" ] || { echo "web.sh: no page yet; run ./web.sh first" >&2; exit 1; }
  echo "Serving $site on http://127.0.0.1:$port/"
  exec python3 -m http.server --bind 127.0.0.1 --directory "$site" "$port"
fi
[ $# -eq 0 ] || { echo "usage: ./web.sh [serve [PORT]]" >&2; exit 2; }

bash scripts/setup.sh packages-web.txt
prefix=$out/prefix
logs=$out/logs
mkdir -p "$prefix" "$logs"
# Emscripten's linker runs node scripts that need Debian's acorn; the loader it writes fetches
# the .wasm with a fetch() that fails on file paths, which CMake's configure checks run in node.
export NODE_PATH=/usr/share/nodejs
node=$(command -v node || command -v nodejs)
emulator="-DCMAKE_CROSSCOMPILING_EMULATOR=$node;--no-experimental-fetch"

# --- Debian's source packages, through a private apt state under build-web/apt --------------
apt_dir=$out/apt
apt_opts=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "Debug::NoLocking=1")
# The machine's own deb entries as deb-src entries, with the same archives, suites, components
# and keys.
derive_sources() {
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  rm -f "$apt_dir/sources.list.d/"*
  local f n=0
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    n=$((n + 1))
    sed -E 's/^Types:.*$/Types: deb-src/' "$f" > "$apt_dir/sources.list.d/$n-$(basename "$f")"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    grep -q -E '^[[:space:]]*deb[[:space:]]' "$f" || continue
    n=$((n + 1))
    grep -E '^[[:space:]]*deb[[:space:]]' "$f" | sed -E 's/^[[:space:]]*deb[[:space:]]/deb-src /' \
      > "$apt_dir/sources.list.d/$n-$(basename "$f" .list).list"
  done
  [ "$n" -gt 0 ] || { echo "web.sh: no apt sources to derive source entries from" >&2; exit 1; }
  apt-get "${apt_opts[@]}" update > "$logs/apt-update.log" 2>&1 ||
    { cat "$logs/apt-update.log"; exit 1; }
}
# Unpacks source package $1 into build-web/src/ and prints its folder. The signature of an
# upstream tarball may be missing from the archive (mpg123's is): apt has checked every file
# against the signed index by then, so the unpacking need not check it again.
unpack_source() {
  local name=$1 dsc
  mkdir -p "$out/src"
  (cd "$out/src" && apt-get "${apt_opts[@]}" source --download-only "$name") > "$logs/source-$name.log" 2>&1 || true
  dsc=$(ls -t "$out/src/${name}_"*.dsc 2>/dev/null | head -n1)
  [ -n "$dsc" ] || { cat "$logs/source-$name.log" >&2; exit 1; }
  rm -rf "$out/src/$name.unpacked"
  dpkg-source --no-check -x "$dsc" "$out/src/$name.unpacked" > "$logs/unpack-$name.log" 2>&1 ||
    { cat "$logs/unpack-$name.log" >&2; exit 1; }
  echo "$out/src/$name.unpacked"
}

# --- the four libraries, each once, side by side ---------------------------------------------
# The answers of a library's configure checks under Debian 12's Emscripten, where there are some:
# the checks, a compile and link each, take minutes.
seed_for() {
  if [ -f "$root/web/seeds/$1.cmake" ] && emcc --version | head -n1 | grep -q ' 3\.1\.6 '; then
    echo "-C$root/web/seeds/$1.cmake"
  fi
}
cmake_web() {  # cmake_web NAME SOURCE [cmake options...]: configure, build, install into prefix
  local name=$1 source=$2 seed
  shift 2
  seed=$(seed_for "$name")
  emcmake cmake ${seed:+"$seed"} -S "$source" -B "$out/lib-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release "$emulator" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" &&
    cmake --build "$out/lib-$name" -j "$(nproc)" &&
    cmake --install "$out/lib-$name"
}
build_library() {
  local name=$1 source
  source=$(unpack_source "$name")
  case $name in
    libsdl2)
      # SDL's own file of answers for Emscripten in place of its configure (minutes of checks).
      cmake_web "$name" "$root/web/sdl2" -DSDL_SOURCE="$source" ;;
    libsndfile)
      cmake_web "$name" "$source" -DENABLE_EXTERNAL_LIBS=OFF -DENABLE_MPEG=OFF -DBUILD_PROGRAMS=OFF \
        -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DENABLE_CPACK=OFF -DINSTALL_MANPAGES=OFF ;;
    mpg123)
      # Its CMake calls check_type_size without including the module under Emscripten.
      echo 'include(CheckTypeSize)' > "$out/mpg123-include.cmake"
      cmake_web "$name" "$source/ports/cmake" -DCMAKE_PROJECT_INCLUDE="$out/mpg123-include.cmake" \
        -DBUILD_LIBOUT123=OFF -DBUILD_PROGRAMS=OFF -DNETWORK=OFF ;;
    libsoxr)
      cmake_web "$name" "$source" -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF -DWITH_OPENMP=OFF \
        -DWITH_LSR_BINDINGS=OFF -DWITH_CR32S=OFF -DWITH_CR64S=OFF -DWITH_VR32=OFF ;;
  esac
}
libraries=(libsdl2 libsndfile mpg123 libsoxr)
missing=()
for name in "${libraries[@]}"; do
  [ -f "$prefix/stamp-$name" ] || missing+=("$name")
done
if [ ${#missing[@]} -gt 0 ]; then
  started=$(date +%s)
  echo "Building for the web from Debian's source packages: ${missing[*]}"
  derive_sources
  pids=()
  for name in "${missing[@]}"; do
    (build_library "$name" > "$logs/$name.log" 2>&1 && date -R > "$prefix/stamp-$name") &
    pids+=($!)
  done
  failed=0
  for i in "${!pids[@]}"; do
    wait "${pids[$i]}" || { failed=1; echo "web.sh: ${missing[$i]} failed:" >&2; tail -n 40 "$logs/${missing[$i]}.log" >&2; }
  done
  [ "$failed" -eq 0 ] || exit 1
  echo "Libraries built in $(( $(date +%s) - started )) s"
fi

# --- the game ---------------------------------------------------------------------------------
started=$(date +%s)
PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig emcmake cmake -S "$root" -B "$out/game" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release -DMARUK_WERROR=ON -DMARUK_TESTS=OFF -DMARUK_TOOLS=OFF -DMARUK_BENCH=OFF \
  "$emulator" -DSDL2_DIR="$prefix/lib/cmake/SDL2" -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=BOTH \
  > "$out/game.configure.log" 2>&1 || { cat "$out/game.configure.log"; exit 1; }
cmake --build "$out/game" -j "$(nproc)" --target maruk
mkdir -p "$site"
cp "$out/game/maruk.js" "$out/game/maruk.wasm" "$out/game/maruk.data" "$root/web/index.html" "$site/"
echo "Game built in $(( $(date +%s) - started )) s: $site/index.html (./web.sh serve to play it)"
