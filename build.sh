#!/usr/bin/env bash
# Builds the plug-in (dist/ostrelle-phone.asi) and runs it in the simulated game.
# Options go to the runner: --game-dir G --user-dir U --frames N --build B --module NAME
# --script FILE --pictures DIR. Without a --script of its own the run plays
# sim/scripts/phone-out-and-away.script, in which the player takes the phone out, uses its
# screen and puts it away; the pictures of the frames the script names go to --pictures DIR,
# build/native/pictures unless said otherwise, and the run's last lines name them. Without
# options a second run plays sim/scripts/photos.script over five photos in the gallery.
set -euo pipefail
cd "$(dirname "$0")"
./tools/setup.sh
source tools/builds.sh
build_world win32
build_world native
mkdir -p dist
cp build/win32/bin/ostrelle-phone.asi dist/
echo "build: dist/ostrelle-phone.asi ($(stat -c %s dist/ostrelle-phone.asi) bytes)"
args=("$@")
case " $* " in
  *" --script "*) ;;
  *" --frames "*) args=(--script sim/scripts/phone-out-and-away.script "${args[@]}") ;;
  # The sample session lasts 800 frames (27 s): the phone boots once in it.
  *) args=(--script sim/scripts/phone-out-and-away.script --frames 800 "${args[@]}") ;;
esac
case " $* " in
  *" --pictures "*) ;;
  *) args+=(--pictures build/native/pictures) ;;
esac
if [ $# -gt 0 ]; then exec build/native/bin/ostrelle-sim "${args[@]}"; fi
build/native/bin/ostrelle-sim "${args[@]}"
# Then the Photos app over five made-up photos, its pictures beside the sample session's.
echo "---- the Photos app (sim/scripts/photos.script) ----"
build/native/bin/ostrelle-sim --script sim/scripts/photos.script --photos 5 --frames 240 \
  --pictures build/native/pictures | grep -E "\] (phone|picture): |^ostrelle-sim: " || true
