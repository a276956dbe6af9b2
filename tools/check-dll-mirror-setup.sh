#!/usr/bin/env bash
# Checks, on the built 32-bit DLL, the viewfinder's replacement of the game's mirror-camera
# set-up: the game calls it as a method with six 32-bit stack arguments and expects the
# callee to remove them, so it must return with "ret 0x18". The replacement is the one
# function that marks the mirror render as running (a byte store of 1 at 0xC7C724); the
# DLL carries no symbols, so the first return after that store is the one checked.
#   check-dll-mirror-setup.sh <dll> <objdump>
set -euo pipefail
dll=$1 objdump=$2
fail() { echo "check-dll-mirror-setup: $*" >&2; exit 1; }

code=$("$objdump" -d --no-show-raw-insn "$dll")
stores=$(grep -Ec 'movb +\$0x1,0xc7c724$' <<<"$code" || true)
[ "$stores" = 1 ] || fail "$stores functions store 1 at 0xC7C724: the mirror set-up is not found once in the DLL"
ret=$(awk '/movb +\$0x1,0xc7c724$/ { after = 1; next } after && /[[:space:]]ret/ { print; exit }' <<<"$code")
[ -n "$ret" ] || fail "the mirror set-up never returns"
grep -Eq 'ret +\$0x18$' <<<"$ret" || fail "the mirror set-up returns with \"$(sed 's/^[^:]*:[[:space:]]*//' <<<"$ret")\", not ret 0x18"
echo "check-dll-mirror-setup: $(basename "$dll")'s mirror set-up returns with ret 0x18"
