#!/usr/bin/env bash
# Installs what is missing, builds the plug-in (dist/ostrelle-phone.asi) and the simulated
# game's runner, and plays the sample session of sim/scripts/sessions.txt: the phone taken
# out, used and put away. The run prints the plug-in's log and, last, the pictures it kept.
#   ./build.sh                  the sample session
#   ./build.sh --all            every session of the table, one after another
#   ./build.sh --session NAME   one session of the table
#   ./build.sh OPTIONS...       the runner with these options (docs/sessions.md), e.g.
#                               --script my.script to play a script of your own
#   ./build.sh --native ...     any of these without the Windows world: only the runner and
#                               the plug-in are built natively, and no DLL lands in dist/
# Sessions play in folders of their own under build/native/runs/; pictures go to
# build/native/pictures unless --pictures says otherwise.
set -euo pipefail
cd "$(dirname "$0")"

native_only=false
if [ "${1:-}" = "--native" ]; then
  native_only=true
  shift
fi

sessions=()
case "${1:-}" in
  "") sessions=("$(tools/play-session.sh --names | head -1)") ;;
  --all)
    [ $# -eq 1 ] || { echo "usage: ./build.sh [--native] [--all | --session NAME | OPTIONS...]" >&2; exit 2; }
    mapfile -t sessions < <(tools/play-session.sh --names)
    ;;
  --session)
    if [ $# -ne 2 ] || ! tools/play-session.sh --names | grep -qx -- "$2"; then
      echo "./build.sh [--native] --session NAME: one of $(tools/play-session.sh --names | tr '\n' ' ')" >&2
      exit 2
    fi
    sessions=("$2")
    ;;
esac

./tools/setup.sh
source tools/builds.sh
if ! $native_only; then
  build_world win32
fi
build_world native ostrelle-sim
if ! $native_only; then
  mkdir -p dist
  cp build/win32/bin/ostrelle-phone.asi dist/
  echo "build: dist/ostrelle-phone.asi ($(stat -c %s dist/ostrelle-phone.asi) bytes)"
fi

runner=build/native/bin/ostrelle-sim
if [ ${#sessions[@]} -eq 0 ]; then
  args=("$@")
  case " $* " in
    *" --pictures "*) ;;
    *) args+=(--pictures build/native/pictures) ;;
  esac
  exec "$runner" "${args[@]}"
fi
failed=()
for name in "${sessions[@]}"; do
  echo "---- session $name (sim/scripts/$name.script) ----"
  tools/play-session.sh "$runner" "$name" build/native/runs build/native/pictures || failed+=("$name")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "build: the runner failed in ${failed[*]}"
  exit 1
fi
if [ -z "${1:-}" ]; then
  echo "build: the other sessions play with ./build.sh --all, and as tests with ./test.sh"
fi
