#!/usr/bin/env bash
# Packages ffgl-host for FFGL plugin authors: the program (the Windows one static,
# as the plugin), the minimal check effects and the SDK-style ones as examples and a README, as
# DIST/ffgl-host-<version>-<platform>/ and one archive of it per platform.
#   tools/release_ffgl_host.sh DIST windows:BUILD_DIR linux:BUILD_DIR
# Either platform may be left out. A BUILD_DIR not configured yet is configured in
# Release; tools/release.sh passes its own two. The version is the build's project version.
set -euo pipefail
export LC_ALL=C

root=$(cd "$(dirname "$0")/.." && pwd)
dist=$(realpath -m "$1")
shift
jobs=$(nproc)

package() {  # package windows|linux BUILD_DIR
  local platform=$1 build=$2 toolchain=() name program module strip
  case $platform in
    windows)
      toolchain=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake")
      name=windows-x64 program=ffgl-host.exe module=dll strip=x86_64-w64-mingw32-strip
      ;;
    linux) name=linux-x86_64 program=ffgl-host module=so strip=strip ;;
    *)
      echo "release_ffgl_host.sh: unknown platform \"$platform\" (windows or linux)" >&2
      exit 2
      ;;
  esac
  [ -f "$build/CMakeCache.txt" ] ||
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DORVAN_WERROR=ON -DORVAN_TESTS=OFF "${toolchain[@]}" >/dev/null
  cmake --build "$build" -j"$jobs" --target ffgl-host check_examples
  local version
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
  local folder=$dist/ffgl-host-$version-$name
  rm -rf "$folder" "$folder.zip" "$folder.tar.gz"
  mkdir -p "$folder/examples"

  "$strip" --strip-unneeded -o "$folder/$program" "$build/$program"
  local example
  for example in "$build"/tests/check/{minimal_effect*,sdk_style_effect,sdk_style_source,sdk_style_mixer}."$module"; do
    "$strip" --strip-unneeded -o "$folder/examples/$(basename "$example")" "$example"
  done
  # The README's lines marked for the other platform go, the markers of this one's.
  local other=linux title="Windows x64" line_end=$'\r'
  [ "$platform" = linux ] && other=windows title="Linux x86-64" line_end=""
  sed -e "/^\[$other\]/d" -e "s/^\[$platform\]//" -e "s/@VERSION@/$version/g" -e "s/@PLATFORM@/$title/g" \
    -e "s/@PROGRAM@/$program/g" -e "s/@MODULE@/$module/g" -e "s/\$/$line_end/" \
    "$root/tools/ffgl-host/README.txt" >"$folder/README.txt"

  if [ "$platform" = windows ]; then
    (cd "$dist" && python3 -m zipfile -c "$(basename "$folder").zip" "$(basename "$folder")")
  else
    tar -C "$dist" -czf "$folder.tar.gz" "$(basename "$folder")"
  fi
}

for target in "$@"; do
  package "${target%%:*}" "$(realpath -m "${target#*:}")"
done
