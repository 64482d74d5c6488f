#!/usr/bin/env bash
# The Debian package, built by dpkg-buildpackage -b -us -uc from a copy of this source (it
# writes beside the tree it builds): lintian --pedantic finds no error and no warning; the
# listing holds the game in /usr/games, its content in /usr/share/games/maruk, the desktop
# entry, the icons, the metainfo, compressed man pages, the changelog and the copyright, and
# nothing outside /usr; the programs carry Debian's hardening and no .comment section; the
# version and the release date agree with the changelog; the validators pass.
set -uo pipefail
source=${MARUK_SOURCE:?}
id=${MARUK_APP_ID:?}
failed=0
check() {  # DESC CMD..
  local desc=$1
  shift
  if "$@"; then echo "ok - $desc"; else echo "FAIL - $desc"; failed=$((failed + 1)); fi
}
for tool in dpkg-buildpackage dh lintian readelf desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || { echo "FAIL - missing tool: $tool"; exit 1; }
done
scratch=$(mktemp -d "${TMPDIR:-/tmp}/maruk-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# The tree as it stands, edits included, without build folders.
mkdir "$scratch/maruk"
if git -C "$source" rev-parse --git-dir >/dev/null 2>&1; then
  (cd "$source" && git ls-files -co --exclude-standard -z | xargs -0 cp --parents -t "$scratch/maruk")
else
  tar -C "$source" --exclude='./build*' --exclude='./obj-*' -cf - . | tar -C "$scratch/maruk" -xf -
fi || { echo "FAIL - cannot copy the source"; exit 1; }
(cd "$scratch/maruk" && DEB_BUILD_OPTIONS="parallel=${MARUK_PACKAGE_JOBS:-6}" \
  dpkg-buildpackage -b -us -uc) >"$scratch/build.log" 2>&1 ||
  { tail -40 "$scratch/build.log"; echo "FAIL - dpkg-buildpackage -b -us -uc"; exit 1; }
debs=("$scratch"/maruk_*.deb)
[ -f "${debs[0]}" ] && [ ${#debs[@]} = 1 ] || { echo "FAIL - no single maruk_*.deb"; ls "$scratch"; exit 1; }
deb=${debs[0]}
echo "package: $(basename "$deb") ($(stat -c %s "$deb") bytes)"
dpkg-deb -c "$deb" | awk '{ print $NF }' | sed 's|^\./|/|' >"$scratch/listing"

# Errors and warnings fail; informational, pedantic and overridden tags are printed.
lintian_clean() {
  lintian -I -E --pedantic --show-overrides "$deb" >"$scratch/lintian.txt" 2>"$scratch/lintian.err"
  sed 's/^/  /' "$scratch/lintian.txt"
  ! grep -qE '^[EW]: ' "$scratch/lintian.txt" && ! grep -v 'root privileges' "$scratch/lintian.err" | grep -q .
}
check "lintian -I -E --pedantic: no error, no warning" lintian_clean

listed() {
  local file missing=0
  for file in /usr/games/maruk /usr/games/maruk-check /usr/games/maruk-paths \
    /usr/share/games/maruk/test_map_save_iter3_1.txt /usr/share/games/maruk/Graphics/player_iter0.bmp \
    /usr/share/games/maruk/Sound/track01_iter1.mp3 /usr/share/games/maruk/Data/prototypes_weapon.txt \
    /usr/share/games/maruk/Path/zigzag.path \
    "/usr/share/applications/$id.desktop" "/usr/share/metainfo/$id.metainfo.xml" \
    /usr/share/icons/hicolor/{32x32,64x64,128x128,256x256}/apps/maruk.png \
    /usr/share/man/man6/maruk.6.gz /usr/share/man/man1/maruk-check.1.gz \
    /usr/share/man/man1/maruk-paths.1.gz /usr/share/doc/maruk/copyright \
    /usr/share/doc/maruk/changelog.gz; do
    grep -qxF "$file" "$scratch/listing" || { echo "  not in the package: $file"; missing=1; }
  done
  return $missing
}
check "the games layout, compressed man pages, the changelog and the copyright" listed

# Every file of the content, and everything under /usr only.
whole_content_under_usr() {
  local n want
  n=$(grep -c '^/usr/share/games/maruk/.*[^/]$' "$scratch/listing")
  want=$(find "$source/assets" -type f | wc -l)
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
  for lib in libc6 libsdl2-2.0-0 libstdc++6 libsndfile1 libmpg123-0 libsoxr0; do
    grep -qxF "$lib" <<<"$names" || { echo "  no $lib"; missing=1; }
  done
  return $missing
}
check "it declares the libraries it runs on" declares_libraries

dpkg-deb -x "$deb" "$scratch/root"
R=$scratch/root
# Debian's flags: bound at load time, fortified calls, and stripped of the compiler's notes.
hardened_and_stripped() {
  local program status=0 sections dynamic symbols
  for program in maruk maruk-check maruk-paths; do
    sections=$(readelf -S -W "$R/usr/games/$program")
    dynamic=$(readelf -d -W "$R/usr/games/$program")
    grep -qF ' .comment' <<<"$sections" && { echo "  $program: .comment"; status=1; }
    grep -qE 'BIND_NOW|FLAGS_1.* NOW' <<<"$dynamic" || { echo "  $program: not bound now"; status=1; }
  done
  symbols=$(readelf --dyn-syms -W "$R/usr/games/maruk")
  grep -qE ' __[a-z_]+_chk(@|$)' <<<"$symbols" || { echo "  maruk: no fortified call"; status=1; }
  return $status
}
check "the programs are built with Debian's hardening flags and have no .comment section" \
  hardened_and_stripped

changelog_version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
changelog_date=$(date -u -d "$(dpkg-parsechangelog -l "$source/debian/changelog" -S Date)" +%F)
agrees_with_changelog() {
  local version date
  version=$("$R/usr/games/maruk" --version)
  [ "$(dpkg-deb -f "$deb" Version)" = "$changelog_version" ] &&
    [ "$version" = "Maruk Alpha $changelog_version" ] ||
    { echo "  package $(dpkg-deb -f "$deb" Version), changelog $changelog_version, game: $version"; return 1; }
  date=$(sed -n 's/.*<release version="[^"]*" date="\([^"]*\)".*/\1/p' \
    "$R/usr/share/metainfo/$id.metainfo.xml")
  [ "$date" = "$changelog_date" ] || { echo "  metainfo $date, changelog $changelog_date"; return 1; }
}
check "the package, the game and the metainfo name the changelog's version and date" \
  agrees_with_changelog

finds_its_content_when_moved() {
  local help
  mv "$R/usr" "$scratch/elsewhere"
  help=$(cd / && "$scratch/elsewhere/games/maruk" --help)
  mv "$scratch/elsewhere" "$R/usr"
  grep -qF "$scratch/elsewhere/share/games/maruk" <<<"$help" || { echo "  --help: $help"; return 1; }
}
check "moved, the packaged game looks for its content in its own share/games/maruk" \
  finds_its_content_when_moved

validators_pass() {
  desktop-file-validate "$R/usr/share/applications/$id.desktop" &&
    appstreamcli validate --no-net "$R/usr/share/metainfo/$id.metainfo.xml"
}
check "desktop-file-validate and appstreamcli validate --no-net pass" validators_pass

# Kept with the build that ran the test: the package, lintian's report and the listing.
if [ -n "${MARUK_BUILD:-}" ]; then
  mkdir -p "$MARUK_BUILD/package"
  rm -f "$MARUK_BUILD"/package/maruk_*.deb
  cp "$deb" "$scratch/lintian.txt" "$MARUK_BUILD/package/"
  dpkg-deb -c "$deb" >"$MARUK_BUILD/package/listing.txt"
  echo "package: kept in $MARUK_BUILD/package"
fi

[ "$failed" = 0 ] || { echo "package: $failed failed"; exit 1; }
echo "package: all passed"
