#!/usr/bin/env bash
# Builds what users download, in Release: the 64-bit Windows DLL (cross-built with
# MinGW-w64, no runtime DLLs needed) and the Linux module, each in dist/ with a
# short install note and as one archive.
#   tools/release.sh        (or ./orvan release)
set -euo pipefail
export LC_ALL=C

root=$(cd "$(dirname "$0")/.." && pwd)
dist=$root/dist
jobs=$(nproc)
version=$(sed -n 's/^project(OrvanCloneweave VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
product="Orvan Cloneweave"

install_missing() {
  local missing=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}
install_missing cmake g++ make libegl-dev libgl-dev libopengl-dev nlohmann-json3-dev g++-mingw-w64-x86-64 python3

build_module() {  # build_module DIR [cmake options...]
  local dir=$1
  shift
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DORVAN_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j"$jobs" --target OrvanCloneweave
}

echo "== Windows x64 DLL"
build_module "$root/build/windows" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DORVAN_TESTS=OFF
echo "== Linux x86-64 module"
build_module "$root/build/linux-dist" -DORVAN_TESTS=OFF

windows_dir=$dist/OrvanCloneweave-$version-windows-x64
linux_dir=$dist/OrvanCloneweave-$version-linux-x86_64
rm -rf "$windows_dir" "$linux_dir" "$windows_dir.zip" "$linux_dir.tar.gz"
mkdir -p "$windows_dir" "$linux_dir"

x86_64-w64-mingw32-strip --strip-unneeded -o "$windows_dir/OrvanCloneweave.dll" "$root/build/windows/OrvanCloneweave.dll"
strip --strip-unneeded -o "$linux_dir/OrvanCloneweave.so" "$root/build/linux-dist/OrvanCloneweave.so"

# The same first steps in both notes: what to pick on an opaque clip, and how far
# "Delay" reaches.
first_steps=$(cat <<'EOF'
First steps
  On an ordinary clip the defaults show the clip unchanged. That is not a
  fault: "Subject Key" starts at "Input Alpha (keyed)", which takes the
  performer from the clip's transparency. A clip without any is performer
  everywhere, so the live picture in front covers every clone. On an opaque
  clip pick one of these:
    "Subject Key" "Bright Subject"  a lit performer before a darker background
    "Subject Key" "Dark Subject"    a dark figure before a bright background
    "Subject Key" "Green Screen"    a performer on a green screen
                                    ("Blue Screen" for a blue one)
    "Front Copy" "Hidden"           keep the whole picture: the live picture
                                    steps aside and its delayed copies show
  then move "Key Threshold" until only the performer leaves clones, and
  "Key Softness" for a softer edge. A clip with transparency of its own, or
  a layer keyed before the effect, works as it is.

How far "Delay" reaches
  "Delay" is the time between neighbouring copies (in steps of 1/30 s, in
  "Continuous" capture). The history holds 96 frames, so above about
  94 / "Copies" thirtieths of a second it no longer changes the picture:
  0.23 s with the default 12 copies, 0.07 s with 32, the whole slider (0.5 s)
  only with 6 copies or fewer. For a longer trail lower "Copies", or capture
  "On Every Beat" or "On Every Bar".
EOF
)

# Windows users read notes in Notepad: CRLF line ends.
sed 's/$/\r/' >"$windows_dir/INSTALL.txt" <<EOF
$product $version - FFGL 2.1 video effect for 64-bit Windows

Install
  Copy OrvanCloneweave.dll into Resolume's effects folder:
    Documents\\Resolume Avenue\\Extra Effects     (Resolume Avenue)
    Documents\\Resolume Arena\\Extra Effects      (Resolume Arena)
  or into the plugin folder your FFGL host scans. Create the folder if it does
  not exist, then restart the host. "$product" appears among the effects.

Requirements
  A 64-bit FFGL 2.x host and an OpenGL 4.1 graphics driver. The DLL needs no
  runtime or redistributable package: it uses only DLLs that ship with Windows.

$first_steps
EOF

cat >"$linux_dir/INSTALL.txt" <<EOF
$product $version - FFGL 2.1 video effect for Linux x86-64

Install
  Copy OrvanCloneweave.so into the plugin folder your FFGL host scans, then
  restart the host. "$product" appears among the effects.

Requirements
  A 64-bit FFGL 2.x host and an OpenGL 4.1 core context (Mesa or a vendor
  driver). The module needs only the C and C++ runtimes and libGL/libOpenGL.

$first_steps
EOF

(cd "$dist" && python3 -m zipfile -c "$(basename "$windows_dir").zip" "$(basename "$windows_dir")" &&
  tar -czf "$(basename "$linux_dir").tar.gz" "$(basename "$linux_dir")")

bash "$root/tools/release_ffgl_host.sh" "$dist" windows:"$root/build/windows" linux:"$root/build/linux-dist"

echo "== dist/"
(cd "$dist" && find . -type f | sort | while read -r file; do printf '  %-60s %8d bytes\n' "$file" "$(stat -c %s "$file")"; done)
