#!/usr/bin/env bash
# Plays sessions of the table sim/scripts/sessions.txt with the runner, each in game and user
# folders of its own that are emptied first, so every run starts as a first start.
#   tools/play-session.sh --names                        the sessions, in the table's order
#   tools/play-session.sh RUNNER NAME RUNS PICTURES      plays one: RUNNER is the built
#                                                        ostrelle-sim, its folders are
#                                                        RUNS/NAME/game and RUNS/NAME/user, its
#                                                        pictures go to PICTURES
# ./build.sh and the native world's ctest entries play the sessions through here.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
table=$here/sim/scripts/sessions.txt

if [ "${1:-}" = "--names" ] && [ $# -eq 1 ]; then
  awk '$1 == "session" { print $2 }' "$table"
  exit 0
fi
if [ $# -ne 4 ]; then
  echo "usage: tools/play-session.sh --names | RUNNER NAME RUNS PICTURES" >&2
  exit 2
fi
runner=$1 name=$2 runs=$3 pictures=$4

# The session's block: its frames, then its flags.
block=$(awk -v name="$name" '
  $1 == "session" { inside = ($2 == name); found = found || inside; next }
  inside && $1 == "frames" { frames = $2 }
  inside && $1 == "flags" { sub(/^[[:space:]]*flags[[:space:]]+/, ""); flags = $0 }
  END { if (found) print frames "\n" flags; else exit 1 }' "$table") || {
  echo "play-session: no session $name in $table" >&2
  exit 2
}
frames=$(sed -n 1p <<<"$block")
flags=$(sed -n 2p <<<"$block")
if ! [[ $frames =~ ^[1-9][0-9]*$ ]]; then
  echo "play-session: the session $name has no frames in $table" >&2
  exit 2
fi
rm -rf "$runs/$name"
# shellcheck disable=SC2086
exec "$runner" --game-dir "$runs/$name/game" --user-dir "$runs/$name/user" --script "$here/sim/scripts/$name.script" \
  --frames "$frames" $flags --pictures "$pictures"
