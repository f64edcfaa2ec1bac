#!/usr/bin/env bash
# The Windows DLL as users download it: cross-built with MinGW-w64, checked for its
# imports and exports, then loaded by the Windows build of ffgl-host in a real
# Windows loader (Wine) on a WGL OpenGL 4.1 core context, and compared with the
# Linux module rendering the same scenario.
#   tests/windows/run_wine_tests.sh [LINUX_BUILD_DIR]   (default build/release)
# The Linux build dir must hold, or be configurable to build, ffgl-host and the module.
set -euo pipefail
export LC_ALL=C

root=$(cd "$(dirname "$0")/../.." && pwd)
here=$root/tests/windows
# A moving subject keyed by brightness, styled with a non-default look and laid out
# in a non-default direction, with drift and blur so that time and mipmaps count.
scenario=(--frames 30 --size 160x90 --set "Look=Neon Rainbow" --set Direction=Diagonal
  --set "Subject Key=Bright Subject" --set Copies=8 --set Float=0.3 --set "Blur Older=0.4")

# Run inside xvfb-run: everything that needs Wine and a display.
if [ "${1:-}" = "--in-display" ]; then
  shift
  results=$1 work=$2 win_build=$3
  record() { echo "$1" >>"$results"; echo "$1 $2"; }
  # Wine keeps its server and services running after the last program; stopping it
  # here lets xvfb-run end.
  trap 'wineserver -k 2>/dev/null || true' EXIT
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "== creating the Wine prefix $WINEPREFIX (once)"
    timeout 300 wineboot -i >/dev/null 2>&1
    wineserver -w
  fi
  run() { timeout 300 wine "$@"; }

  echo "== loader: all 72 GL entry points and the opengl32 fallback on a WGL context"
  if run "$win_build/tests/windows/gl_loader_check.exe"; then
    record ok "gl_loader_check"
  else
    record FAIL "gl_loader_check"
  fi

  echo "== ffgl-host.exe info: information record and parameter table"
  if run "$win_build/ffgl-host.exe" info >"$work/info-windows.txt"; then
    # Only the module line may differ: it names the .dll instead of the .so.
    if diff <(tr -d '\r' <"$work/info-windows.txt" | grep -v '^  module ') \
      <(grep -v '^  module ' "$work/info-linux.txt"); then
      record ok "info report identical to the Linux module's"
    else
      record FAIL "info report differs from the Linux module's"
    fi
  else
    record FAIL "ffgl-host.exe info"
  fi

  echo "== ffgl-host.exe snapshot: instantiate, frames, GL state, tear-down"
  if run "$win_build/ffgl-host.exe" snapshot --out "$work/windows.pam" "${scenario[@]}"; then
    record ok "Windows run of the scenario"
  else
    record FAIL "Windows run of the scenario"
  fi
  exit 0
fi

linux_build=$(realpath -m "${1:-$root/build/release}")
win_build=$root/build/windows
work=$win_build/wine-test-output
export WINEPREFIX=$root/build/wine-prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# Deterministic frame steps, read by the plugin in both processes (Wine passes the
# environment on), and Mesa held to exactly 4.1 as on the Linux EGL context; "FC"
# would hide the compatibility contexts Wine itself needs to start its GL.
export ORVAN_FIXED_DT=0.0333333333
export MESA_GL_VERSION_OVERRIDE=4.1
export MESA_GLSL_VERSION_OVERRIDE=410

started=$SECONDS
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
install_missing g++-mingw-w64-x86-64 nlohmann-json3-dev wine wine64 xvfb xauth python3 libgl1-mesa-dri

rm -rf "$work"
mkdir -p "$work"
results=$work/results.txt
: >"$results"
record() { echo "$1" >>"$results"; echo "$1 $2"; }

echo "== cross-building the Windows DLL, ffgl-host.exe and the checks"
cmake -S "$root" -B "$win_build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DORVAN_TESTS=OFF -DORVAN_WERROR=ON >/dev/null
cmake --build "$win_build" -j"$(nproc)" >"$work/build.log" || { cat "$work/build.log"; exit 1; }

echo "== imports and exports"
dll=$win_build/OrvanCloneweave.dll
objdump=x86_64-w64-mingw32-objdump
imports_of() { "$objdump" -p "$1" | sed -n 's/^\tDLL Name: //p' | tr '[:upper:]' '[:lower:]' | sort; }
# The loader's and C runtime's own DLLs, GL, and the window system for the host;
# anything else (libstdc++-6.dll, libgcc_s_seh-1.dll, libwinpthread-1.dll) would
# have to ship beside the module and fails with error 126 where it does not.
system_dll='^(kernel32|msvcrt|ucrtbase|api-ms-win-crt-[a-z0-9-]+|opengl32)\.dll$'
host_dll='^(kernel32|msvcrt|ucrtbase|api-ms-win-crt-[a-z0-9-]+|opengl32|user32|gdi32)\.dll$'
if "$objdump" -f "$dll" | grep -q 'file format pei-x86-64'; then
  record ok "OrvanCloneweave.dll is a 64-bit PE module"
else
  record FAIL "OrvanCloneweave.dll is not a 64-bit PE module"
fi
foreign=$(imports_of "$dll" | grep -Ev "$system_dll" || true)
if [ -z "$foreign" ]; then
  record ok "the DLL imports only $(imports_of "$dll" | tr '\n' ' ')"
else
  record FAIL "the DLL imports non-system DLLs: $foreign"
fi
exports=$("$objdump" -p "$dll" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' | awk '/^\t\[ *[0-9]+\] / {print $NF}' | sort |
  tr '\n' ' ')
if [ "$exports" = "SetLogCallback plugMain " ]; then
  record ok "the DLL exports exactly plugMain and SetLogCallback, undecorated"
else
  record FAIL "the DLL exports: $exports"
fi
for program in "$win_build/ffgl-host.exe" "$win_build/tests/windows/gl_loader_check.exe"; do
  foreign=$(imports_of "$program" | grep -Ev "$host_dll" || true)
  if [ -z "$foreign" ]; then
    record ok "$(basename "$program") needs no runtime DLLs"
  else
    record FAIL "$(basename "$program") imports $foreign"
  fi
done

echo "== the Linux reference: ffgl-host info and the scenario on the .so"
[ -f "$linux_build/CMakeCache.txt" ] ||
  cmake -S "$root" -B "$linux_build" -DCMAKE_BUILD_TYPE=Release -DORVAN_WERROR=ON >/dev/null
cmake --build "$linux_build" -j"$(nproc)" --target ffgl-host OrvanCloneweave >>"$work/build.log"
"$linux_build/ffgl-host" info >"$work/info-linux.txt"
"$linux_build/ffgl-host" snapshot --out "$work/linux.pam" --input-out "$work/input.pam" "${scenario[@]}"

wine_started=$SECONDS
xvfb-run -a -s "-screen 0 640x480x24" bash "$0" --in-display "$results" "$work" "$win_build" ||
  record FAIL "the Wine session ended early"
echo "(Wine part: $((SECONDS - wine_started)) s)"

echo "== same pixels on Windows and Linux, and not the input's"
if [ -f "$work/windows.pam" ] && python3 "$here/compare_pictures.py" "$work/windows.pam" "$work/linux.pam" \
  "$work/input.pam"; then
  record ok "Windows and Linux render the scenario alike"
else
  record FAIL "Windows and Linux renders disagree, or match the input"
fi

passed=$(grep -c '^ok$' "$results" || true)
failed=$(grep -c '^FAIL$' "$results" || true)
echo "Windows checks took $((SECONDS - started)) s"
echo "windows: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
