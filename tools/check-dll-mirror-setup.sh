#!/usr/bin/env bash
# Checks, on the built 32-bit DLL, the viewfinder's replacement of the game's mirror-camera
# set-up: the game calls it as a method with six 32-bit stack arguments and expects the
# callee to remove them, so it must return with "ret 0x18". The replacement is the one
# function that marks the mirror render as running (a byte store of 1 at 0xC7C724); every
# return of it is checked.
#   check-dll-mirror-setup.sh <dll> <objdump>
set -euo pipefail
dll=$1 objdump=$2
fail() { echo "check-dll-mirror-setup: $*" >&2; exit 1; }

code=$("$objdump" -d --no-show-raw-insn "$dll")
# The function holding the store: from the return before it to the next int3/nop padding.
found=$(awk '
  /^ *[0-9a-f]+:/ { lines[++n] = $0 }
  /movb +\$0x1,0xc7c724$/ && !at { at = n }
  END {
    if (!at) exit
    start = at
    while (start > 1 && lines[start - 1] !~ /(ret|int3|jmp +\*)/) start--
    for (i = start; i <= n; i++) {
      if (lines[i] ~ /int3/ || (i > at && lines[i] ~ /^ *[0-9a-f]+:[[:space:]]+(nop|xchg +%ax,%ax|lea +0x0)/)) break
      if (lines[i] ~ /[[:space:]]ret/) print lines[i]
    }
  }' <<<"$code")
[ -n "$found" ] || fail "no function stores 1 at 0xC7C724: the mirror set-up is not in the DLL"
while read -r line; do
  grep -Eq "ret +\\\$0x18$" <<<"$line" || fail "the mirror set-up returns with \"${line##*:}\", not ret 0x18"
done <<<"$found"
echo "check-dll-mirror-setup: $(basename "$dll")'s mirror set-up returns with ret 0x18 ($(wc -l <<<"$found") returns)"
