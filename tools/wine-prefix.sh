#!/usr/bin/env bash
# Creates the wine prefix the Windows tests run in, once; later runs find it ready.
#   wine-prefix.sh <wine64> <prefix folder>
set -euo pipefail
wine=$1 prefix=$2
if [ -f "$prefix/system.reg" ]; then exit 0; fi
mkdir -p "$prefix"
WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" "$wine" wineboot -i >/dev/null 2>&1 || true
server="$(dirname "$wine")/wineserver"
[ -x "$server" ] && WINEPREFIX=$prefix "$server" -w || true
[ -f "$prefix/system.reg" ] || { echo "wine-prefix: could not create $prefix" >&2; exit 1; }
