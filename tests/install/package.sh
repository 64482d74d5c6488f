#!/usr/bin/env bash
# The Debian package, built with cpack from this build: its listing holds the programs, the
# content, the desktop entry, the icons, the metainfo, the man pages and the licence under /usr;
# it declares the libraries it runs on; its desktop entry and metainfo pass their validators.
set -uo pipefail
build=${MARUK_BUILD:?}
id=${MARUK_APP_ID:?}
failed=0
check() {  # DESC CMD..
  local desc=$1
  shift
  if "$@"; then echo "ok - $desc"; else echo "FAIL - $desc"; failed=$((failed + 1)); fi
}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/maruk-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

rm -f "$build"/package/maruk_*.deb
(cd "$build" && cpack -G DEB) >"$scratch/cpack.log" 2>&1 || { cat "$scratch/cpack.log"; exit 1; }
debs=("$build"/package/maruk_*.deb)
[ -f "${debs[0]}" ] && [ ${#debs[@]} = 1 ] || { echo "FAIL - no single maruk_*.deb in $build/package"; exit 1; }
deb=${debs[0]}
echo "package: $deb ($(stat -c %s "$deb") bytes)"
dpkg-deb -c "$deb" | awk '{ print $NF }' | sed 's|^\./|/|' >"$scratch/listing"

listed() {
  local file missing=0
  for file in /usr/bin/maruk /usr/bin/maruk-check /usr/bin/maruk-paths \
    /usr/share/maruk/test_map_save_iter3_1.txt /usr/share/maruk/Graphics/player_iter0.bmp \
    /usr/share/maruk/Sound/track01_iter1.mp3 /usr/share/maruk/Data/prototypes_weapon.txt \
    /usr/share/maruk/Path/zigzag.path \
    "/usr/share/applications/$id.desktop" "/usr/share/metainfo/$id.metainfo.xml" \
    /usr/share/icons/hicolor/{32x32,64x64,128x128,256x256}/apps/maruk.png \
    /usr/share/man/man6/maruk.6 /usr/share/man/man1/maruk-check.1 \
    /usr/share/man/man1/maruk-paths.1 /usr/share/doc/maruk/copyright; do
    grep -qxF "$file" "$scratch/listing" || { echo "  not in the package: $file"; missing=1; }
  done
  return $missing
}
check "the listing holds the binaries, content, desktop entry, icons, metainfo, man pages" listed

# Every file of the content, and everything under /usr only.
whole_content_under_usr() {
  local n want
  n=$(grep -c '^/usr/share/maruk/.*[^/]$' "$scratch/listing")
  want=$(find "${MARUK_SOURCE:?}/assets" -type f | wc -l)
  [ "$n" = "$want" ] || { echo "  $n content files, assets/ has $want"; return 1; }
  ! grep -v -E '^/(usr(/.*)?)?/?$' "$scratch/listing" | grep -q . ||
    { echo "  outside /usr:"; grep -v -E '^/(usr(/.*)?)?/?$' "$scratch/listing"; return 1; }
}
check "the whole content, and nothing outside /usr" whole_content_under_usr

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
declares_libraries() {
  local lib missing=0 names
  names=$(tr ',' '\n' <<<"$depends" | sed -E 's/^ *//; s/ .*$//')
  for lib in libc6 libsdl2-2.0-0 libstdc++6; do
    grep -qxF "$lib" <<<"$names" || { echo "  no $lib"; missing=1; }
  done
  return $missing
}
check "it declares the libraries it runs on" declares_libraries

dpkg-deb -x "$deb" "$scratch/root"
validators_pass() {
  desktop-file-validate "$scratch/root/usr/share/applications/$id.desktop" &&
    appstreamcli validate --no-net "$scratch/root/usr/share/metainfo/$id.metainfo.xml"
}
check "desktop-file-validate and appstreamcli validate --no-net pass" validators_pass

[ "$failed" = 0 ] || { echo "package: $failed failed"; exit 1; }
echo "package: all passed"
