#!/usr/bin/env bash
# Builds the plug-in (dist/ostrelle-phone.asi) and runs it in the simulated game.
# Options go to the runner: --game-dir G --user-dir U --frames N --build B --module NAME
# --script FILE --pictures DIR. Without a --script of its own the run plays
# sim/scripts/phone-out-and-away.script, in which the player takes the phone out, uses its
# screen and puts it away; the pictures of the frames the script names go to --pictures DIR,
# build/native/pictures unless said otherwise, and the run's last lines name them. Without
# --script or --frames more runs follow: sim/scripts/phone-calls.script, in which he
# makes calls, sim/scripts/maps-radio-flashlight.script, in which he opens Maps, the Radio
# and the Flashlight, sim/scripts/maps-unavailable.script, Maps without the radar's tiles,
# sim/scripts/messages.script, in which he texts, sim/scripts/contacts.script, in which he
# looks through his contacts, sim/scripts/settings.script and sim/scripts/save-game.script
# through Settings, About and the save alerts, sim/scripts/clock.script, calendar.script,
# calculator.script and notes.script through those four apps, sim/scripts/photos.script over
# five photos in the gallery, sim/scripts/pizza-delivery.script, trainer-vehicle.script and
# module-opens-phone.script (a delivery and a refund, the trainer's menu by mouse, another
# module's calls), and sim/scripts/browser.script in the Internet app.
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
  *" --pictures "*) ;;
  *) args+=(--pictures build/native/pictures) ;;
esac
case " $* " in
  *" --script "*) exec build/native/bin/ostrelle-sim "${args[@]}" ;;
  *" --frames "*) exec build/native/bin/ostrelle-sim --script sim/scripts/phone-out-and-away.script "${args[@]}" ;;
esac
# Then each arcade game's session (sim/scripts/arcade-*.script) and each app's
# (sim/scripts/apps-*.script) plays first, in folders of its own, for the pictures of their
# screens; each runs ten frames past its script's last line.
for script in sim/scripts/arcade-*.script sim/scripts/apps-*.script; do
  [ -f "$script" ] || continue
  name=$(basename "$script" .script)
  last=$(grep -o '^[0-9]\+' "$script" | sort -n | tail -1)
  rm -rf "build/native/runs/$name"
  build/native/bin/ostrelle-sim --game-dir "build/native/runs/$name/game" --user-dir "build/native/runs/$name/user" \
    --script "$script" --frames $((last + 10)) --pictures build/native/pictures | grep 'ostrelle-sim: picture ' || true
done
# The sample session lasts 980 frames (33 s): the phone boots once in it and the test game
# plays a round. The calls session follows it in a game of its own (720 frames, 24 s), then
# the Text app (300 frames), the Contacts app (240 frames) and the Photos app over five made-up photos (240 frames), their
# pictures beside the sample's.
build/native/bin/ostrelle-sim --script sim/scripts/phone-out-and-away.script --frames 980 "${args[@]}"
echo "---- phone calls (sim/scripts/phone-calls.script) ----"
build/native/bin/ostrelle-sim --script sim/scripts/phone-calls.script --frames 720 "${args[@]}"
echo "---- Maps, Radio and Flashlight (sim/scripts/maps-radio-flashlight.script) ----"
build/native/bin/ostrelle-sim --script sim/scripts/maps-radio-flashlight.script --radar-plugin --frames 490 "${args[@]}"
echo "---- Maps without tiles (sim/scripts/maps-unavailable.script) ----"
build/native/bin/ostrelle-sim --script sim/scripts/maps-unavailable.script --no-tiles --frames 115 "${args[@]}"
# The camera over two made-up photos, in a game of its own (the photo it takes stays there).
echo "---- the camera (sim/scripts/camera.script) ----"
rm -rf build/native/runs/camera
build/native/bin/ostrelle-sim --game-dir build/native/runs/camera/game --user-dir build/native/runs/camera/user \
  --script sim/scripts/camera.script --photos 2 --frames 215 "${args[@]}"
echo "---- the Text app (sim/scripts/messages.script) ----"
build/native/bin/ostrelle-sim --script sim/scripts/messages.script --frames 300 "${args[@]}"
echo "---- the Contacts app (sim/scripts/contacts.script) ----"
build/native/bin/ostrelle-sim --script sim/scripts/contacts.script --frames 240 "${args[@]}"
# A fire scene follows: a 911 call for the fire brigade, whose crew's work the log tells.
echo "---- a fire scene (sim/scripts/fire-scene.script) ----"
build/native/bin/ostrelle-sim --script sim/scripts/fire-scene.script --scene fire --frames 900 "${args[@]}"
echo "---- Settings (sim/scripts/settings.script) ----"
build/native/bin/ostrelle-sim --script sim/scripts/settings.script --frames 240 "${args[@]}"
echo "---- saving from the phone (sim/scripts/save-game.script) ----"
build/native/bin/ostrelle-sim --script sim/scripts/save-game.script --frames 300 "${args[@]}"
echo "---- rain and a cracked glass (sim/scripts/glass.script) ----"
build/native/bin/ostrelle-sim --script sim/scripts/glass.script --frames 310 "${args[@]}"
# The clock (its alarm and timer ringing), the calendar, the calculator and the notes, each in
# game and user folders of its own (they store an alarm, events and notes).
for app in clock:660 calendar:290 calculator:140 notes:210; do
  name=${app%%:*}
  echo "---- the ${name} app (sim/scripts/${name}.script) ----"
  rm -rf "build/native/runs/$name"
  build/native/bin/ostrelle-sim --game-dir "build/native/runs/$name/game" --user-dir "build/native/runs/$name/user" \
    --script "sim/scripts/$name.script" --frames "${app#*:}" "${args[@]}"
done
echo "---- the Photos app (sim/scripts/photos.script) ----"
build/native/bin/ostrelle-sim --script sim/scripts/photos.script --photos 5 --frames 240 "${args[@]}"
# A pizza delivered and one refunded, the trainer spawning a car by mouse, and another module
# opening the phone, each in game and user folders of its own; what the game was asked is
# printed as it happens for the first two.
for session in "pizza-delivery:990:--scene street --print-game" "trainer-vehicle:130:--print-game" \
               "module-opens-phone:90:"; do
  name=${session%%:*}
  rest=${session#*:}
  echo "---- ${name} (sim/scripts/${name}.script) ----"
  rm -rf "build/native/runs/$name"
  # shellcheck disable=SC2086
  build/native/bin/ostrelle-sim --game-dir "build/native/runs/$name/game" --user-dir "build/native/runs/$name/user" \
    --script "sim/scripts/$name.script" --frames "${rest%%:*}" ${rest#*:} "${args[@]}"
done
echo "---- the Internet app (sim/scripts/browser.script) ----"
exec build/native/bin/ostrelle-sim --script sim/scripts/browser.script --frames 760 "${args[@]}"
