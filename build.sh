#!/usr/bin/env bash
# Builds the plug-in (dist/ostrelle-phone.asi) and runs it in the simulated game.
# Options go to the runner: --game-dir G --user-dir U --frames N --build B --module NAME
set -euo pipefail
cd "$(dirname "$0")"
./tools/setup.sh
source tools/builds.sh
build_world win32
build_world native
mkdir -p dist
cp build/win32/bin/ostrelle-phone.asi dist/
echo "build: dist/ostrelle-phone.asi ($(stat -c %s dist/ostrelle-phone.asi) bytes)"
exec build/native/bin/ostrelle-sim "$@"
