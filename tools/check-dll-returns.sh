#!/usr/bin/env bash
# Checks how functions of the built plug-in return, from the linker's map (the DLL itself
# carries no symbols): a detour the game calls in place of one of its own methods must
# return as that method does, the callee removing exactly its stack arguments.
#   check-dll-returns.sh <dll> <map> <objdump> <name-pattern> <ret|ret-N> [<pattern> <ret>]...
# Each pattern (an extended regular expression over the mangled names of the map's code
# sections) must match at least one function, and every return of each must be the one named:
# "ret" for a plain ret, "ret-8" for ret $0x8.
set -euo pipefail
dll=$1 map=$2 objdump=$3
shift 3
fail() { echo "check-dll-returns: $*" >&2; exit 1; }
[ -f "$map" ] || fail "no linker map at $map"

checked=0
while [ $# -ge 2 ]; do
  pattern=$1 want=$2
  shift 2
  # A code section's name on one line, its address and size on the next (or the same) line.
  sections=$(awk -v p="$pattern" '
    /^ \.text\$/ { name = $1; if (NF >= 3) { if (name ~ p) print name, $2, $3; name = "" } next }
    name != "" && /^ +0x/ { if (name ~ p) print name, $1, $2; name = "" }' "$map")
  [ -n "$sections" ] || fail "no function matching $pattern in the map"
  while read -r name address size; do
    [ $((size)) -gt 0 ] || continue
    start=$((address)) stop=$((address + size))
    rets=$("$objdump" -d --no-show-raw-insn --start-address=$start --stop-address=$stop "$dll" |
           grep -E $'\t(ret|retl)' | sed -E 's/.*\t(retl?)[[:space:]]*(\$0x[0-9a-f]+)?.*/\1 \2/' | sort -u)
    [ -n "$rets" ] || fail "$name has no return in its code"
    case $want in
      ret) expected="ret " ;;
      ret-*) expected="ret \$0x$(printf '%x' "${want#ret-}")" ;;
      *) fail "unknown return $want" ;;
    esac
    while read -r found; do
      [ "${found% }" = "${expected% }" ] || fail "$name returns with '$found', not '$expected'"
    done <<<"$rets"
    checked=$((checked + 1))
  done <<<"$sections"
done
echo "check-dll-returns: $checked functions return as the calls they stand for"
