#!/usr/bin/env bash
# Installs what is missing, builds the three worlds and runs every test suite.
set -euo pipefail
cd "$(dirname "$0")"
./tools/setup.sh
source tools/builds.sh
for world in native win32 win64; do build_world "$world"; done
status=0
for world in native win32 win64; do
  echo "test: $world"
  (cd "build/$world" && ctest --output-on-failure -j"$JOBS") || status=1
done
# The pictures the tests kept for people to look at (the win64 drawing tests' among them).
for pictures in build/*/pictures; do
  [ -d "$pictures" ] && echo "test: pictures in $(pwd)/$pictures ($(ls "$pictures" | wc -l) files)"
done
exit $status
