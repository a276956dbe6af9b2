#!/usr/bin/env bash
# Checks that the built plug-in exports each named function under its plain C name with the
# C calling convention, as other modules look them up (GetProcAddress by name) and call
# them: the caller removes the arguments, so the function's code returns with a plain ret,
# never the "ret N" of stdcall.
#   check-dll-exports.sh <dll> <objdump> <name>...
set -euo pipefail
dll=$1 objdump=$2
shift 2
fail() { echo "check-dll-exports: $*" >&2; exit 1; }

dump=$("$objdump" -p "$dll")
base=$(awk '/^ImageBase/ {print $2}' <<<"$dump")
# Each export's index into the address table, then the code's address (RVA) at that index.
names=$(awk '/\[Ordinal\/Name Pointer\] Table/ {t=1; next} t && /^\t\[/ {gsub(/[][]/, ""); print $1, $2; next} t {t=0}' <<<"$dump")
rvas=$(awk '/Export Address Table -- Ordinal Base/ {t=1; next} t && /^\t\[/ {gsub(/[][]/, " "); print $1, $4; next} t {t=0}' <<<"$dump")
# The code addresses in order, as numbers.
sorted=$(while read -r _ rva; do echo $((0x$rva)); done <<<"$rvas" | sort -n -u)

for name in "$@"; do
  index=$(awk -v n="$name" '$2 == n {print $1}' <<<"$names")
  [ -n "$index" ] || fail "$name is not exported under its plain name"
  rva=$(awk -v i="$index" '$1 == i {print $2}' <<<"$rvas")
  # The function's code runs to the next exported function, or at most 512 bytes.
  next=$(awk -v r=$((0x$rva)) '$1 > r {print $1; exit}' <<<"$sorted")
  start=$((0x$base + 0x$rva))
  stop=$((start + 512))
  if [ -n "$next" ] && [ $((0x$base + next)) -lt $stop ]; then stop=$((0x$base + next)); fi
  code=$("$objdump" -d --no-show-raw-insn --start-address=$start --stop-address=$stop "$dll")
  grep -Eq $'\tret[[:space:]]+\\$' <<<"$code" && fail "$name returns with ret N: not the C calling convention"
  grep -Eq $'\t(ret|jmp)' <<<"$code" || fail "$name has no return in its code"
done
echo "check-dll-exports: $# functions exported by their plain names with the C calling convention"
