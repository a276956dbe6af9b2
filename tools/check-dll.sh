#!/usr/bin/env bash
# Checks the built plug-in the way the game and a player's system will meet it: a 32-bit
# DLL that imports only Windows system DLLs (the C++ runtime is linked in) and exports
# exactly the undecorated names of its .def file.
#   check-dll.sh <dll> <def file> <objdump>
set -euo pipefail
dll=$1 def=$2 objdump=$3
fail() { echo "check-dll: $*" >&2; exit 1; }

dump=$("$objdump" -p "$dll")
grep -q "file format pei-i386" <<<"$dump" || fail "not an i386 PE file"
grep -Eq "^Magic[[:space:]]+010b[[:space:]]+\(PE32\)" <<<"$dump" || fail "not PE32"
sed -n '/^Characteristics/,/^$/p' <<<"$dump" | grep -qx $'\tDLL' || fail "not a DLL"
# Direct3D is not among them: the game has d3d9.dll loaded before we draw, and the shader
# compiler is loaded by name when a shader is first wanted. A load-time import of
# d3dcompiler_47.dll would keep the whole plug-in from loading on a machine without it.
allowed="kernel32.dll user32.dll gdi32.dll shell32.dll shlwapi.dll imm32.dll dwmapi.dll ntdll.dll
advapi32.dll winmm.dll ole32.dll oleaut32.dll windowscodecs.dll gdiplus.dll msvcrt.dll"
while read -r name; do
  lower=$(tr 'A-Z' 'a-z' <<<"$name")
  case $lower in
    d3dcompiler*) fail "imports $name at load time; the shader compiler must be loaded at run time" ;;
    d3d9.dll) fail "imports $name at load time; Direct3DCreate9 is found at run time" ;;
  esac
  grep -qw -- "$lower" <<<"$allowed" || fail "imports $name, which is not a Windows system DLL we allow"
done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$dump")

# The export names, from the name pointer table.
actual=$(awk '/\[Ordinal\/Name Pointer\] Table/ {t=1; next} t && /^\t\[/ {print $NF; next} t && !/^\t\[/ {t=0}' <<<"$dump" | sort)
expected=$(sed -n '/^EXPORTS/,$p' "$def" | sed '1d' | awk 'NF {print $1}' | sort)
if [ "$actual" != "$expected" ]; then
  echo "exports in the DLL:"; echo "$actual"
  echo "exports the plug-in defines:"; echo "$expected"
  fail "export table differs"
fi
echo "check-dll: $(basename "$dll") is a PE32 i386 DLL; imports (no Direct3D at load time) and exports as they should be"
