#!/usr/bin/env bash
# Checks that the built plug-in carries the asset pack the packer made, byte for byte, as
# its RT_RCDATA resource 1: what AssetBundle::Extract will find in the game.
#   check-dll-pack.sh <dll> <pack>
set -euo pipefail
dll=$1 pack=$2
carried=$(mktemp)
trap 'rm -f "$carried"' EXIT
wrestool -x --raw --type=10 --name=1 "$dll" >"$carried" 2>/dev/null || true
[ -s "$carried" ] || { echo "check-dll-pack: $(basename "$dll") has no RT_RCDATA resource 1" >&2; exit 1; }
cmp -s "$carried" "$pack" || { echo "check-dll-pack: resource 1 of $(basename "$dll") is not $pack" >&2; exit 1; }
echo "check-dll-pack: $(basename "$dll") carries the asset pack ($(stat -c %s "$pack") bytes) as resource 1"
