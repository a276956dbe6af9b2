#!/bin/sh
# Two runs of the runner with one user folder: in the first the player drags Camera into the
# dock's first place; the second finds it there, and a click on that place starts the camera.
# The mouse moves in the game's units, 1.23 of them to a point of the phone's screen.
set -eu
runner=$1
runs=$2
rm -rf "$runs"
mkdir -p "$runs"

# Both runs: P takes the phone out onto the lock screen, whose knob is slid to the end.
unlock='30 press P
45 move -126 176
48 button left down
50 move 120 0
52 move 120 0
54 move 40 0
56 button left up'

# Camera (the grid's second app) held a second and a half, dragged onto the dock's first
# place and let go; Escape ends the editing.
printf '%s\n' "$unlock" '70 move -203 -454' '73 button left down' '120 move -49 220' '123 move -49 220' \
  '128 button left up' '132 press Escape' '136 press P' >"$runs/arrange.script"
# The dock's first place clicked.
printf '%s\n' "$unlock" '70 move -301 -15' '73 click left' >"$runs/open.script"

"$runner" --game-dir "$runs/game" --user-dir "$runs/user" --script "$runs/arrange.script" --frames 140 \
  >"$runs/first.txt"
grep -q "phone: home screen arranged" "$runs/first.txt" || { echo "the first run did not arrange"; cat "$runs/first.txt"; exit 1; }
grep -q "phone: camera on" "$runs/first.txt" && { echo "the first run started the camera"; exit 1; }
grep -q "$(printf 'home.dock\tCamera,Text,Internet,Games')" "$runs/user/ostrelle-phone.dat" || {
  echo "the data file does not keep the dock"; cat "$runs/user/ostrelle-phone.dat"; exit 1; }

"$runner" --game-dir "$runs/game" --user-dir "$runs/user" --script "$runs/open.script" --frames 90 >"$runs/second.txt"
grep -q "phone: camera on (back)" "$runs/second.txt" || {
  echo "the second run did not find Camera in the dock"; cat "$runs/second.txt"; exit 1; }
echo "kept: $(grep 'home.dock' "$runs/user/ostrelle-phone.dat")"
