#!/bin/sh
# A first start in a session, played twice: the plug-in writes its whole default settings file
# (the runner leaves the player's file alone), the log's stamps come from the simulated clock so
# both runs log the same lines, and a run of one frame ends with the plug-in's threads stopped
# where they are (the maps thread, which waits two seconds, logs nothing).
set -eu
runner=$1
runs=$2
rm -rf "$runs"
mkdir -p "$runs"
play() {
  rm -rf "$runs/game" "$runs/user"
  "$runner" --game-dir "$runs/game" --user-dir "$runs/user" --frames "$1" >"$runs/$2.txt"
  cp "$runs/game/ostrelle-phone.log" "$runs/$2.log"
}

play 1 one-frame
settings="$runs/game/ostrelle-phone.ini"
sed -n '/^\[Phone\]/,/^\[/p' "$settings" >"$runs/phone-section.txt"
for key in Key=P Height=0.78 Model3D=1; do
  grep -q "^$key[[:space:]]*$" "$runs/phone-section.txt" || { echo "the first start's [Phone] has no $key"; cat "$settings"; exit 1; }
done
if grep -q "maps: \|radar3d: " "$runs/one-frame.log"; then
  echo "a thread woke after the last frame:"; cat "$runs/one-frame.log"; exit 1
fi

play 250 first
play 250 second
cmp "$runs/first.log" "$runs/second.log" || { diff "$runs/first.log" "$runs/second.log"; exit 1; }
grep -q "^\[09:00:0[0-9]\] " "$runs/first.log" || { echo "stamps are not the simulated clock's"; exit 1; }
echo "alike: $(wc -l <"$runs/first.log") lines, a whole default file, nothing after the last frame"
