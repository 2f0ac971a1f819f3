#!/bin/sh
# Configures, builds and tests the world alone in a folder of its own, with the graphics, font,
# network and database packages hidden from CMake, then checks that no object of the build
# includes one of their headers.
# Usage: builds_alone.sh SOURCE_DIR SCRATCH_DIR CXX_COMPILER [COMPILER_LAUNCHER]
set -eu
src=$1
dir=$2
cxx=$3
launcher=${4:-}

# pkg-config finds nothing, and CMake's own package searches are switched off.
mkdir -p "$dir/no-packages"
PKG_CONFIG_LIBDIR=$dir/no-packages
PKG_CONFIG_PATH=
export PKG_CONFIG_LIBDIR PKG_CONFIG_PATH
hidden=
for pkg in OpenGL SDL2 CURL PNG Freetype Fontconfig SQLite3 PostgreSQL; do
    hidden="$hidden -DCMAKE_DISABLE_FIND_PACKAGE_$pkg=ON"
done

# shellcheck disable=SC2086
cmake -S "$src" -B "$dir/build" -G Ninja --no-warn-unused-cli -DVALMORE_WORLD_ONLY=ON \
    -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_COMPILER="$cxx" \
    ${launcher:+-DCMAKE_CXX_COMPILER_LAUNCHER=$launcher} $hidden
# The world alone never asks pkg-config for anything.
if grep -q '^PKG_CONFIG_EXECUTABLE' "$dir/build/CMakeCache.txt"; then
    echo "the world alone looked for packages with pkg-config" >&2
    exit 1
fi
cmake --build "$dir/build"
if ! ctest --test-dir "$dir/build" -j2 >"$dir/ctest.log" 2>&1; then
    cat "$dir/ctest.log"
    exit 1
fi
tail -n 3 "$dir/ctest.log"

# Every header each object was compiled with, as the compiler reported it.
if ninja -C "$dir/build" -t deps |
    grep -E '/(GL|EGL|SDL2|freetype2|fontconfig|curl)/|/png\.h|httplib\.h'; then
    echo "the world alone includes the headers above" >&2
    exit 1
fi
echo "the world builds and passes its tests alone"
