#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the suite, the same suite
# under AddressSanitizer and UndefinedBehaviorSanitizer, the sound tests under ThreadSanitizer
# (music decodes on threads of its own), the end-to-end runs, the installed tree and the Debian
# package, fuzz smoke runs, a short benchmark run, and the web build played in headless
# Chromium. The main build is Release, as users and packagers build it; warnings are errors in
# every build here.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
cd "$root"
bash scripts/setup.sh packages.txt packages-tests.txt packages-web.txt
jobs=$(nproc)
# The web build (web.sh) goes on beside the others: most of its time is its libraries' configure
# checks, which run one at a time. Its output is in build-web.configure.log.
bash ./web.sh >build-web.configure.log 2>&1 &
web_build=$!
trap 'kill "$web_build" 2>/dev/null || true' EXIT

bash scripts/build.sh build -DCMAKE_BUILD_TYPE=Release -DMARUK_WERROR=ON
bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DMARUK_SANITIZE=ON -DMARUK_WERROR=ON
TARGET=maruk_tests bash scripts/build.sh build-tsan -DCMAKE_BUILD_TYPE=Debug -DMARUK_SANITIZE_THREAD=ON \
  -DMARUK_WERROR=ON
if [ -f fuzz/CMakeLists.txt ]; then
  bash scripts/build.sh build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMARUK_FUZZ=ON -DMARUK_WERROR=ON \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
# The one leak of a library under SDL_Init, so that a leak the game makes still fails a run.
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE 'e2e|fuzz|bench'
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure -j "$jobs" \
  -R 'Kit|Mixer|Mp3|SoundSystem|Limiter'
ctest --test-dir build --output-on-failure -j "$jobs"
if [ -f fuzz/CMakeLists.txt ]; then
  ctest --test-dir build-fuzz --output-on-failure -j "$jobs" -L fuzz
fi

# The web build, served and played in headless Chromium through its DevTools protocol: the menu
# as the desktop draws it, play, the keys, the sound and the console.
wait "$web_build" || { cat build-web.configure.log; echo "test.sh: ./web.sh failed" >&2; exit 1; }
python3 tests/web/web_test.py build-web/site assets build-web/shots
