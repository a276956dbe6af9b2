#!/usr/bin/env bash
# Checks, on the built 32-bit DLL, the trainer's fault guard as Windows will meet it (no
# 32-bit code runs here): the DLL does not refuse structured exception handlers (no NO_SEH
# flag, no SafeSEH table that would leave ours out), the guard links a registration record
# at fs:[0] whose handler lies in the DLL's code and unlinks it again, and that handler
# unwinds through RtlUnwind.
#   check-dll-seh.sh <dll> <objdump>
set -euo pipefail
dll=$1 objdump=$2
fail() { echo "check-dll-seh: $*" >&2; exit 1; }

headers=$("$objdump" -p "$dll")
characteristics=$(awk '/^DllCharacteristics/ {print $2}' <<<"$headers")
[ -n "$characteristics" ] || fail "no DllCharacteristics"
(( (16#$characteristics & 16#0400) == 0 )) || fail "the DLL is marked NO_SEH: Windows would ignore the guard's handler"
grep -Eq "^Entry a 00000000 00000000 Load Configuration Directory" <<<"$headers" ||
  fail "the DLL has a load configuration (a SafeSEH table would have to list the guard's handler)"
grep -Eq "^[[:space:]]+[0-9a-f]+[[:space:]]+[0-9]+[[:space:]]+RtlUnwind$" <<<"$headers" || fail "RtlUnwind is not imported"

read -r text_start text_size < <("$objdump" -h "$dll" | awk '$2 == ".text" {print $4, $3}')
code=$("$objdump" -d --no-show-raw-insn "$dll")
# The link: push $handler; push %fs:0x0; mov %esp,%fs:0x0
handler=$(awk '
  /push +\$0x[0-9a-f]+$/ { candidate = $NF; sub(/^\$0x/, "", candidate); next_is = 1; next }
  next_is == 1 && /push +%fs:0x0$/ { next_is = 2; next }
  next_is == 2 && /mov +%esp,%fs:0x0$/ { print candidate; exit }
  { next_is = 0 }' <<<"$code")
[ -n "$handler" ] || fail "no registration record is linked at fs:[0]"
(( 16#$handler >= 16#$text_start && 16#$handler < 16#$text_start + 16#$text_size )) ||
  fail "the guard's handler $handler lies outside the DLL's code"
grep -Eq "mov +%ecx,%fs:0x0$" <<<"$code" || fail "the registration record is never unlinked"
# The handler calls RtlUnwind through its import stub (a jmp through the import table).
stub=$(awk -v at="$handler:" '
  $1 == at { inside = 1 }
  inside && /call +0x[0-9a-f]+$/ { calls[++n] = $NF }
  inside && /ret *$/ && n >= 2 { for (i = 1; i <= n; i++) print calls[i]; exit }' <<<"$code" | tail -1)
[ -n "$stub" ] || fail "the handler calls nothing"
grep -Eq "^ *${stub#0x}:[[:space:]]+jmp +\*0x[0-9a-f]+$" <<<"$code" || fail "the handler's last call ($stub) is no import stub"
echo "check-dll-seh: $(basename "$dll") links a registered SEH frame at fs:[0], its handler at 0x$handler unwinds through RtlUnwind"
