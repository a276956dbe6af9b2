#!/usr/bin/env bash
# Installs what is missing, builds every world and runs every test suite:
#   ./test.sh                 the layers check (tools/check-layers.sh), the native suites (every
#                             session of sim/scripts/sessions.txt among them), the win32 and
#                             win64 suites, the native suites again under AddressSanitizer and
#                             UBSan (built with clang), and there each fuzz target for 5 seconds
#   ./test.sh --fuzz MINUTES  only the fuzz targets, each for MINUTES minutes (JOBS at a time)
# Exits non-zero on any failure; a fuzz target's failing input stays in
# build/native-asan/findings/.
set -euo pipefail
cd "$(dirname "$0")"
fuzz_minutes=""
if [ $# -gt 0 ]; then
  if [ "$1" != "--fuzz" ] || [ $# -ne 2 ] || ! [[ $2 =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: ./test.sh [--fuzz MINUTES]" >&2
    exit 2
  fi
  fuzz_minutes=$2
fi
./tools/setup.sh
source tools/builds.sh

# Runs a world's suites with ctest (further arguments go to ctest) and says how long they took;
# fails when one failed.
status=0
run_suites() {
  local world=$1 start=$SECONDS result=0
  shift
  echo "test: $world"
  (cd "build/$world" && ctest --output-on-failure -j"$JOBS" "$@") || result=1
  echo "test: $world took $((SECONDS - start)) s"
  return $result
}

if [ -n "$fuzz_minutes" ]; then
  build_world native-asan ostrelle_fuzz
  # ctest's own time limit must not end a long run before the fuzzers' does.
  export OSTRELLE_FUZZ_SECONDS=$((fuzz_minutes * 60))
  run_suites native-asan -R '^fuzz_' --timeout $((OSTRELLE_FUZZ_SECONDS + 300)) || status=1
  exit $status
fi

# The layers first: it takes a second and needs no build.
tools/check-layers.sh || status=1
worlds=(native win32 win64 native-asan)
build_worlds "${worlds[@]}"
# The worlds' suites run side by side, each world's output whole once it is done: the shorter
# ones (the Windows worlds' wait on wine as much as they compute) take the cores the
# sanitizer world's would leave idle between its last long tests.
declare -A suites
for world in "${worlds[@]}"; do
  run_suites "$world" > "build/$world/suites.log" 2>&1 &
  suites[$world]=$!
done
for world in "${worlds[@]}"; do
  wait "${suites[$world]}" || status=1
  cat "build/$world/suites.log"
done
# The pictures the tests kept for people to look at (the win64 drawing tests' among them).
for pictures in build/*/pictures; do
  [ -d "$pictures" ] && echo "test: pictures in $(pwd)/$pictures ($(ls "$pictures" | wc -l) files)"
done
exit $status
