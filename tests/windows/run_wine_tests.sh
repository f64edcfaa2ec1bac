#!/usr/bin/env bash
# The Windows DLL as users download it: cross-built with MinGW-w64, checked for its
# imports and exports, then loaded by the Windows build of ffgl-host in a real
# Windows loader (Wine) on a WGL OpenGL 4.1 core context, and compared with the
# Linux module rendering the same scenario. Then ffgl-host as plugin authors download
# it: the Windows package's `ffgl-host.exe check` on the plugin's DLL and on the
# package's minimal effects must give the verdicts the Linux program gives on the
# Linux builds of the same modules.
#   tests/windows/run_wine_tests.sh [LINUX_BUILD_DIR [WINDOWS_BUILD_DIR]]
#     (default build/release and build/windows)
# The Linux build dir must hold, or be configurable to build, ffgl-host and the modules.
# The Wine prefix lives in the Windows build dir, so that two runs on two build dirs
# never share (or stop) each other's Wine server.
set -euo pipefail
export LC_ALL=C

root=$(cd "$(dirname "$0")/../.." && pwd)
here=$root/tests/windows
# A moving subject keyed by brightness, styled with a non-default look and laid out
# in a non-default direction, with drift and blur so that time and mipmaps count.
scenario=(--frames 30 --size 160x90 --set "Look=Neon Rainbow" --set Direction=Diagonal
  --set "Subject Key=Bright Subject" --set Copies=8 --set Float=0.3 --set "Blur Older=0.4")
# The copies on a ring that turns with time, drifting: every copy's place and size
# comes from sines and cosines worked out on the CPU, which must give the same bits
# on both systems, so this one is compared exactly.
circle_scenario=(--frames 30 --size 160x90 --set Direction=Circle --set Copies=12 --set Spacing=0.1
  --set Float=0.5 --set "Subject Key=Bright Subject" --set "Look=Heat Map")
# The runs of check made in both systems, each "NAME MODULE [OPTIONS]": the plugin,
# minimal effects that pass, leak the read framebuffer, answer an unreadable pointer
# and crash, one that passes the contract but leaks the scissor test under host
# states, checked with --strict, SDK-style plugins of the three types, and plugins
# that crash the worker drawing their frames, end it with exit (ExitProcess) and end
# it with SIGKILL (TerminateProcess on itself), and one that leaves 100 textures behind
# in every frame. Starting a process under Wine takes a
# good part of a second, so the time budget is set wide enough that no run is cut short.
check_runs=(
  "OrvanCloneweave OrvanCloneweave"
  "minimal_effect minimal_effect"
  "minimal_effect_leaky minimal_effect_leaky"
  "minimal_effect_bad_pointer minimal_effect_bad_pointer"
  "minimal_effect_crashing minimal_effect_crashing"
  "minimal_effect_leaky_scissor-strict minimal_effect_leaky_scissor --strict --states 20"
  "sdk_style_effect sdk_style_effect"
  "sdk_style_source sdk_style_source"
  "sdk_style_mixer sdk_style_mixer"
  "hostile_crash_setting_second hostile_crash_setting_second"
  "hostile_exit_in_frame hostile_exit_in_frame"
  "hostile_kill_in_frame hostile_kill_in_frame"
  "minimal_effect_leaks_textures minimal_effect_leaks_textures"
)
check_budget=(--seconds 120)
# The other verbs on plugins that crash, end the process and hang in frame 3: the
# Windows program must end each as the Linux one does, with the fault's exit code
# and one line naming the call and the frame (the crash named by its exception,
# not its signal). Only snapshot: render and sheet encode with ffmpeg, which the
# Windows build does not start.
verb_faults=(crash_in_frame exit_in_frame hangs_in_frame)
verb_options=(--frames 6)  # the fault comes at frame 3: HOSTILE_FAULT_FRAME

# Run inside xvfb-run: everything that needs Wine and a display.
if [ "${1:-}" = "--in-display" ]; then
  shift
  results=$1 work=$2 win_build=$3 package=$4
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
  if run "$win_build/ffgl-host.exe" snapshot --out "$work/windows-circle.pam" "${circle_scenario[@]}"; then
    record ok "Windows run of the Circle scenario"
  else
    record FAIL "Windows run of the Circle scenario"
  fi

  echo "== ffgl-host.exe snapshot on plugins that crash, exit and hang"
  for fault in "${verb_faults[@]}"; do
    status=0
    HOSTILE_FAULT_FRAME=3 run "$win_build/ffgl-host.exe" snapshot "$(winepath -w "$win_build/tests/check/hostile_$fault.dll")" \
      "${verb_options[@]}" --out "$(winepath -w "$work/$fault.pam")" >"$work/verbs-windows/$fault.txt" 2>"$work/verbs-windows/$fault.err" || status=$?
    echo "$status" >"$work/verbs-windows/$fault.rc"
    echo "  snapshot $fault: exit code $status"
  done

  echo "== the package's ffgl-host.exe check on the plugin's DLL and the minimal effects"
  for check_run in "${check_runs[@]}"; do
    read -r -a words <<<"$check_run"
    name=${words[0]} module=$package/examples/${words[1]}.dll
    [ "$name" = OrvanCloneweave ] && module=$win_build/$name.dll
    [ -f "$module" ] || module=$win_build/tests/check/${words[1]}.dll
    check_started=$SECONDS
    status=0
    run "$package/ffgl-host.exe" check "$(winepath -w "$module")" "${check_budget[@]}" "${words[@]:2}" \
      >"$work/check-windows/$name.txt" 2>"$work/check-windows/$name.err" || status=$?
    echo "$status" >"$work/check-windows/$name.rc"
    echo "  $name: exit code $status, $((SECONDS - check_started)) s"
  done
  exit 0
fi

linux_build=$(realpath -m "${1:-$root/build/release}")
win_build=$(realpath -m "${2:-$root/build/windows}")
work=$win_build/wine-test-output
export WINEPREFIX=$win_build/wine-prefix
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
mkdir -p "$work/check-linux" "$work/check-windows" "$work/verbs-linux" "$work/verbs-windows"
results=$work/results.txt
: >"$results"
record() { echo "$1" >>"$results"; echo "$1 $2"; }

echo "== cross-building the Windows DLL, ffgl-host.exe and the checks"
cmake -S "$root" -B "$win_build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DORVAN_TESTS=OFF -DORVAN_WERROR=ON >/dev/null
cmake --build "$win_build" -j"$(nproc)" >"$work/build.log" || { cat "$work/build.log"; exit 1; }

echo "== the ffgl-host package for plugin authors, unpacked as a user unpacks it"
bash "$root/tools/release_ffgl_host.sh" "$work/dist" windows:"$win_build" >>"$work/build.log"
python3 -m zipfile -e "$work"/dist/ffgl-host-*-windows-x64.zip "$work/package"
package=$(echo "$work"/package/ffgl-host-*-windows-x64)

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
for module in "$dll" "$package"/examples/*.dll; do
  foreign=$(imports_of "$module" | grep -Ev "$system_dll" || true)
  if [ -z "$foreign" ]; then
    record ok "$(basename "$module") imports only $(imports_of "$module" | tr '\n' ' ')"
  else
    record FAIL "$(basename "$module") imports non-system DLLs: $foreign"
  fi
done
exports=$("$objdump" -p "$dll" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' | awk '/^\t\[ *[0-9]+\] / {print $NF}' | sort |
  tr '\n' ' ')
if [ "$exports" = "SetLogCallback plugMain " ]; then
  record ok "the DLL exports exactly plugMain and SetLogCallback, undecorated"
else
  record FAIL "the DLL exports: $exports"
fi
for program in "$package/ffgl-host.exe" "$win_build/tests/windows/gl_loader_check.exe"; do
  foreign=$(imports_of "$program" | grep -Ev "$host_dll" || true)
  if [ -z "$foreign" ]; then
    record ok "$(basename "$program") needs no runtime DLLs"
  else
    record FAIL "$(basename "$program") imports $foreign"
  fi
done

echo "== the Linux reference: ffgl-host info, the scenario and check's verdicts on the .so modules"
[ -f "$linux_build/CMakeCache.txt" ] ||
  cmake -S "$root" -B "$linux_build" -DCMAKE_BUILD_TYPE=Release -DORVAN_WERROR=ON >/dev/null
cmake --build "$linux_build" -j"$(nproc)" --target ffgl-host OrvanCloneweave check_examples hostile_plugins minimal_effect_leaks_textures \
  >>"$work/build.log"
"$linux_build/ffgl-host" info >"$work/info-linux.txt"
"$linux_build/ffgl-host" snapshot --out "$work/linux.pam" --input-out "$work/input.pam" "${scenario[@]}"
"$linux_build/ffgl-host" snapshot --out "$work/linux-circle.pam" --input-out "$work/input-circle.pam" \
  "${circle_scenario[@]}"
for check_run in "${check_runs[@]}"; do
  read -r -a words <<<"$check_run"
  name=${words[0]} module=$linux_build/tests/check/${words[1]}.so
  [ "$name" = OrvanCloneweave ] && module=$linux_build/$name.so
  status=0
  "$linux_build/ffgl-host" check "$module" "${check_budget[@]}" "${words[@]:2}" >"$work/check-linux/$name.txt" \
    2>"$work/check-linux/$name.err" || status=$?
  echo "$status" >"$work/check-linux/$name.rc"
done

for fault in "${verb_faults[@]}"; do
  status=0
  HOSTILE_FAULT_FRAME=3 "$linux_build/ffgl-host" snapshot "$linux_build/tests/check/hostile_$fault.so" \
    "${verb_options[@]}" --out "$work/$fault.pam" >"$work/verbs-linux/$fault.txt" 2>"$work/verbs-linux/$fault.err" || status=$?
  echo "$status" >"$work/verbs-linux/$fault.rc"
done

wine_started=$SECONDS
xvfb-run -a -s "-screen 0 640x480x24" bash "$0" --in-display "$results" "$work" "$win_build" "$package" ||
  record FAIL "the Wine session ended early"
echo "(Wine part: $((SECONDS - wine_started)) s)"

echo "== same pixels on Windows and Linux, and not the input's"
if [ -f "$work/windows.pam" ] && python3 "$here/compare_pictures.py" "$work/windows.pam" "$work/linux.pam" \
  "$work/input.pam"; then
  record ok "Windows and Linux render the scenario alike"
else
  record FAIL "Windows and Linux renders disagree, or match the input"
fi
if [ -f "$work/windows-circle.pam" ] && python3 "$here/compare_pictures.py" --exact "$work/windows-circle.pam" \
  "$work/linux-circle.pam" "$work/input-circle.pam"; then
  record ok "Windows and Linux render the Circle scenario bit for bit"
else
  record FAIL "Windows and Linux Circle renders differ, or match the input"
fi

echo "== check's verdicts: the Windows package under Wine against Linux"
for check_run in "${check_runs[@]}"; do
  name=${check_run%% *}
  if alike=$(python3 "$here/compare_check_verdicts.py" "$work/check-linux/$name" "$work/check-windows/$name"); then
    record ok "check $alike"
  else
    record FAIL "check $alike"
  fi
done

echo "== snapshot's ends on a crash, an exit and a hang: Windows under Wine against Linux"
# The verb's own line, its crash named alike on both systems and a hang's seconds left out.
verb_line() {
  tr -d '\r' <"$1.err" | grep '^ffgl-host snapshot: ' | sed -e 's/crashed ([^)]*)/crashed (CRASH)/' \
    -e 's/no answer for [0-9.]* s/no answer for S s/'
}
for fault in "${verb_faults[@]}"; do
  linux=$work/verbs-linux/$fault windows=$work/verbs-windows/$fault
  if [ -f "$windows.rc" ] && [ "$(cat "$linux.rc")" = "$(cat "$windows.rc")" ] && [ "$(cat "$linux.rc")" != 0 ] &&
    [ "$(verb_line "$linux")" = "$(verb_line "$windows")" ] && [ "$(verb_line "$linux" | wc -l)" = 1 ]; then
    record ok "snapshot $fault: exit code $(cat "$linux.rc") and \"$(verb_line "$windows")\" on both"
  else
    record FAIL "snapshot $fault: Linux $(cat "$linux.rc") \"$(verb_line "$linux")\", Windows $(cat "$windows.rc" 2>/dev/null) \"$(verb_line "$windows" 2>/dev/null)\""
  fi
done

passed=$(grep -c '^ok$' "$results" || true)
failed=$(grep -c '^FAIL$' "$results" || true)
echo "Windows checks took $((SECONDS - started)) s"
echo "windows: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
