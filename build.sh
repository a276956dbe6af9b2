#!/usr/bin/env bash
# Builds the plug-in (dist/ostrelle-phone.asi) and runs it in the simulated game.
# Options go to the runner: --game-dir G --user-dir U --frames N --build B --module NAME
# --script FILE. Without a --script of its own the run plays sim/scripts/phone-out-and-away.script,
# in which the player takes the phone out and puts it away.
set -euo pipefail
cd "$(dirname "$0")"
./tools/setup.sh
source tools/builds.sh
build_world win32
build_world native
mkdir -p dist
cp build/win32/bin/ostrelle-phone.asi dist/
echo "build: dist/ostrelle-phone.asi ($(stat -c %s dist/ostrelle-phone.asi) bytes)"
case " $* " in
  *" --script "*) exec build/native/bin/ostrelle-sim "$@" ;;
  *) exec build/native/bin/ostrelle-sim --script sim/scripts/phone-out-and-away.script "$@" ;;
esac
