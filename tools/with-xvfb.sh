#!/usr/bin/env bash
# Runs a command with a display of its own: a new Xvfb on the first free display number
# (the server picks it, so builds side by side never share one), ended with the command.
# The drawing tests need it: wine's Direct3D 9 draws through Mesa's GLX on that display.
#   with-xvfb.sh <command> [arguments...]
set -euo pipefail
numberFile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$numberFile" >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$numberFile"' EXIT
for _ in $(seq 100); do
  [ -s "$numberFile" ] && break
  kill -0 "$server" 2>/dev/null || { echo "with-xvfb: Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
[ -s "$numberFile" ] || { echo "with-xvfb: Xvfb gave no display number" >&2; exit 1; }
DISPLAY=":$(tr -d '[:space:]' <"$numberFile")" "$@"
