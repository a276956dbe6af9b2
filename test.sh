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
pictures="build/win64/pictures"
if [ -d "$pictures" ]; then
  echo "test: pictures drawn by the win64 drawing tests: $(pwd)/$pictures ($(ls "$pictures" | wc -l) files)"
fi
exit $status
