#!/usr/bin/env bash
# Builds the plugMain fuzzer (clang, libFuzzer, AddressSanitizer, UBSan) in a build
# directory of its own and runs it for a bounded time on a scratch copy of the seed
# corpus. Crashing inputs land in <build>/artifacts/.
#   tests/fuzz/run_fuzz.sh [seconds=60] [more libFuzzer flags...]
# ORVAN_FUZZ_BUILD_DIR moves the build directory (default: build/fuzz).
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-60}
shift $(($# > 0 ? 1 : 0))
build=${ORVAN_FUZZ_BUILD_DIR:-$root/build/fuzz}

cmake -S "$root" -B "$build" -DORVAN_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target plugmain_fuzzer -j2 >/dev/null

corpus=$(mktemp -d "${TMPDIR:-/tmp}/orvan-fuzz-corpus.XXXXXX")
trap 'rm -rf "$corpus"' EXIT
cp "$root"/tests/fuzz/corpus/* "$corpus"/
mkdir -p "$build/artifacts"
log="$build/fuzz.log"

# Mesa keeps some allocations until the process ends; mesa-lsan.supp names only its libraries.
export LSAN_OPTIONS="suppressions=$root/tests/mesa-lsan.supp:print_suppressions=0"
# Dynamic TLS blocks are not tracked: the runtime's guess at their extent can send
# the leak check at exit into a garbage range (docs/reliability.md).
export ASAN_OPTIONS="intercept_tls_get_addr=0"
status=0
"$build/tests/fuzz/plugmain_fuzzer" -max_total_time="$seconds" -timeout=120 -rss_limit_mb=8192 \
  -dict="$root/tests/fuzz/plugmain.dict" -artifact_prefix="$build/artifacts/" -print_final_stats=1 "$@" "$corpus" >"$log" 2>&1 || status=$?

grep -E "^(orvan-fuzz|stat::number_of_executed_units|stat::peak_rss_mb|SUMMARY|==[0-9]+==ERROR)" "$log" || true
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
echo "executions: ${runs:-unknown} in ${seconds} s (log: $log)"
if [ "$status" -ne 0 ]; then
  echo "the fuzzer stopped with status $status: see $log and $build/artifacts/" >&2
fi
exit "$status"
