#!/bin/sh
# Two runs of the runner with one user folder: the second reads the data file the first one
# wrote, and the phone keeps its number.
set -eu
runner=$1
runs=$2
rm -rf "$runs"
mkdir -p "$runs"
number() { grep '^number' "$runs/user/ostrelle-phone.dat"; }

"$runner" --game-dir "$runs/game" --user-dir "$runs/user" --frames 3 >"$runs/first.txt"
first=$(number)
if grep -q "phone: loaded" "$runs/first.txt"; then echo "the first run found a data file"; exit 1; fi

"$runner" --game-dir "$runs/game" --user-dir "$runs/user" --frames 3 >"$runs/second.txt"
second=$(number)
grep -q "phone: loaded 0 contacts, 0 messages, 0 recent calls" "$runs/second.txt" || {
  echo "the second run did not load the data file"; cat "$runs/second.txt"; exit 1; }
[ "$first" = "$second" ] || { echo "the number changed: $first, then $second"; exit 1; }
echo "kept: $second"
