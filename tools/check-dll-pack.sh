#!/usr/bin/env bash
# Checks that the built plug-in carries a file the build made, byte for byte, as one of its
# RT_RCDATA resources: the asset pack as resource 1 (what AssetBundle::Extract will find in
# the game) unless another id is given (the trainer's title face 101, its weapon icons 102).
#   check-dll-pack.sh <dll> <file> [resource id]
set -euo pipefail
dll=$1 file=$2 id=${3:-1}
carried=$(mktemp)
trap 'rm -f "$carried"' EXIT
wrestool -x --raw --type=10 --name="$id" "$dll" >"$carried" 2>/dev/null || true
[ -s "$carried" ] || { echo "check-dll-pack: $(basename "$dll") has no RT_RCDATA resource $id" >&2; exit 1; }
cmp -s "$carried" "$file" || { echo "check-dll-pack: resource $id of $(basename "$dll") is not $file" >&2; exit 1; }
echo "check-dll-pack: $(basename "$dll") carries $(basename "$file") ($(stat -c %s "$file") bytes) as resource $id"
