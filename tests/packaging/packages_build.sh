#!/usr/bin/env bash
# Packs the build tree's programs into the two Debian packages in OUT (with CPack, as
# `make package` does for the release build), then checks them as a distribution would:
# lintian reports no error, the menu entry and the AppStream metadata validate, the icons are
# at every size, the manuals read without warnings and valmore-server(8) and --help cover every
# option of the README's table, the server's package needs no graphics library, and nothing in
# them names the checkout or the build.
# Usage: packages_build.sh BUILD_DIR SOURCE_DIR OUT
set -euo pipefail
build=$1 src=$2 out=$3
fail() { echo "FAILED: $*" >&2; exit 1; }

rm -rf "$out"
mkdir -p "$out"
cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
    { cat "$out/cpack.log"; fail "cpack could not make the packages"; }
version=$(sed -n 's/^project(Valmore VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
arch=$(dpkg --print-architecture)
game=$out/valmore_${version}_$arch.deb
server=$out/valmore-server_${version}_$arch.deb
[ -f "$game" ] && [ -f "$server" ] || fail "the packages are not $game and $server: $(ls "$out")"
ls -l "$game" "$server"

# lintian reads both while the other checks run.
lintian --tag-display-limit 0 --fail-on error "$game" "$server" >"$out/lintian.log" 2>&1 &
lintian_pid=$!
trap 'kill "$lintian_pid" 2>/dev/null || true' EXIT

# The server's package pulls in nothing that draws, shows text or plays sound.
server_depends=$(dpkg-deb -f "$server" Depends)
if grep -oiE 'lib(sdl|gl[ux]?|egl|opengl|vulkan|drm|x11|xcb|wayland|freetype|fontconfig|png|asound|pulse)[^ ,]*|fonts-[^ ,]*' <<<"$server_depends"; then
    fail "valmore-server depends on a graphics, font or sound package: $server_depends"
fi
game_depends=$(dpkg-deb -f "$game" Depends)
for wanted in fonts-ipafont-gothic libsdl2 libfreetype6 libfontconfig1; do
    grep -q "$wanted" <<<"$game_depends" || fail "valmore does not depend on $wanted: $game_depends"
done

root=$out/root
dpkg-deb -x "$game" "$root"
dpkg-deb -x "$server" "$root"
desktop=$(find "$root/usr/share/applications" -name '*.desktop')
id=$(basename "$desktop" .desktop)
desktop-file-validate "$desktop" || fail "desktop-file-validate refused $desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" ||
    fail "appstreamcli refused the metadata"
grep -qx 'Categories=Game;Simulation;' "$desktop" || fail "the menu entry's categories"
for key in Name Comment GenericName; do
    grep -q "^$key\\[ja\\]=" "$desktop" || fail "the menu entry has no Japanese $key"
done
grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/$id.metainfo.xml" ||
    fail "the metadata's releases do not name $version"
grep -q '<p xml:lang="ja">' "$root/usr/share/metainfo/$id.metainfo.xml" ||
    fail "the metadata has no Japanese description"

# Every icon size the menus ask for, as a square picture of that size, and the scalable one.
for size in 16 32 48 64 128 256; do
    png=$root/usr/share/icons/hicolor/${size}x$size/apps/$id.png
    [ -f "$png" ] || fail "no $size px icon"
    read -r w h < <(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print(*struct.unpack(">II", d[16:24]))' "$png")
    [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "the $size px icon is $w x $h"
done
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$id.svg" ] || fail "no scalable icon"

# The manuals read without a warning.
for page in "$root"/usr/share/man/man*/*.gz; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null || true)
    [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
done
for page in man6/valmore.6.gz man8/valmore-server.8.gz; do
    [ -f "$root/usr/share/man/$page" ] || fail "no manual page $page"
done
# valmore-server(8) and the server's --help name every option of the README's table.
manual=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$root/usr/share/man/man8/valmore-server.8.gz" 2>/dev/null | col -b)
help=$("$build/valmore-server" --help)
options=$(sed -n '/^| Option | Default/,/^$/p' "$src/README.md" | grep -oE -- '--[a-z][a-z-]*' | sort -u)
[ -n "$options" ] || fail "no option table in README.md"
for option in $options; do
    grep -qe "$option\\b" <<<"$manual" || fail "valmore-server(8) does not explain $option"
    grep -qe "$option\\b" <<<"$help" || fail "valmore-server --help does not name $option"
done

# No file but the programs names the checkout or the build tree (the programs' own are the
# compiler's file names of a debug build, which the installation test shows they never open).
if grep -rlI -e "$src" -e "$(realpath "$build")" "$root"; then
    fail "these installed files name the checkout or the build"
fi

if ! wait "$lintian_pid"; then
    cat "$out/lintian.log"
    fail "lintian found errors"
fi
grep -v 'running with root privileges' "$out/lintian.log" || true
echo "packages made and checked: $(du -k "$game" | cut -f1) KiB and $(du -k "$server" | cut -f1) KiB"
