#!/bin/sh
# The calendar's, the notes' and the clock's scripts played into one user folder, then a
# second run on it: the data file holds the alarm, the events and the notes as the taps and
# the typing left them, and the second game reads them back and keeps them.
set -eu
runner=$1
runs=$2
scripts=$3
rm -rf "$runs"
mkdir -p "$runs"
data="$runs/user/ostrelle-phone.dat"
play() { "$runner" --game-dir "$runs/game" --user-dir "$runs/user" "$@" >>"$runs/runs.txt"; }
expect() {
  grep -qxF "$(printf "$1")" "$data" || { echo "$2: no line \"$1\""; cat "$data"; exit 1; }
}

play --script "$scripts/calendar.script" --frames 290
play --script "$scripts/notes.script" --frames 210
# The clock's script up to its alarm set and on (before it rings): its lines past frame 159,
# which a run of 160 frames would refuse, cut off.
awk '!/^[0-9]/ || $1 < 160' "$scripts/clock.script" >"$runs/clock-first-part.script"
play --script "$runs/clock-first-part.script" --frames 160
check() {
  expect 'store\talarm\t725' "$1"
  expect 'store\talarm.on\t1' "$1"
  expect 'store\tcal.month\t3' "$1"
  expect 'store\tcal.year\t2007' "$1"
  expect 'store\tcal.2007.3.20\tGym' "$1"
  expect 'store\tnote.0\tMilk\\nEggs' "$1"
  expect 'store\tnote.1\tCall Sweet about the meet' "$1"
  if grep -q "cal.2007.3.9" "$data"; then echo "$1: the deleted event is still stored"; exit 1; fi
}
check "after the scripts"
"$runner" --game-dir "$runs/game" --user-dir "$runs/user" --frames 3 >"$runs/last.txt"
grep -q "phone: loaded" "$runs/last.txt" || { echo "the second run did not load the data file"; exit 1; }
check "after a restart"
echo "kept: the alarm, the events and the notes"
