#!/bin/sh
# The runner refuses a folder it cannot make and a file it cannot read, before it plays: one
# line on its error output naming the path, and a non-zero exit that is not an abort (a
# signal's status is 128 and more). --help prints the usage and exits 0.
set -u
runner=$1
runs=$2
rm -rf "$runs"
mkdir -p "$runs"
: >"$runs/a-file"
blocked="$runs/a-file/folder"
checked=0

# refused ARGS...: the run must refuse, naming the last argument.
refused() {
  path=$(eval echo "\${$#}")
  "$@" >"$runs/out.txt" 2>"$runs/err.txt"
  status=$?
  lines=$(wc -l <"$runs/err.txt")
  if [ "$status" -eq 0 ] || [ "$status" -ge 128 ]; then
    echo "exit status $status for: $*"; cat "$runs/err.txt"; exit 1
  fi
  if [ "$lines" -ne 1 ] || ! grep -qF "$path" "$runs/err.txt"; then
    echo "not one line naming $path for: $*"; cat "$runs/err.txt"; exit 1
  fi
  checked=$((checked + 1))
}

refused "$runner" --game-dir "$runs/game" --user-dir "$runs/user" --pictures "$blocked"
refused "$runner" --user-dir "$runs/user" --game-dir "$blocked"
refused "$runner" --game-dir "$runs/game" --user-dir "$blocked"
refused "$runner" --game-dir "$runs/game" --user-dir "$runs/user" --pictures "$runs/a-file"
refused "$runner" --game-dir "$runs/game" --user-dir "$runs/user" --pack "$runs/no-such.pack"
refused "$runner" --game-dir "$runs/game" --user-dir "$runs/user" --plugin "$runs/no-such.so"
# A folder where a file is named opens as one, and threw out of the read.
mkdir -p "$runs/a-folder"
refused "$runner" --game-dir "$runs/game" --user-dir "$runs/user" --script "$runs/a-folder"
refused "$runner" --game-dir "$runs/game" --user-dir "$runs/user" --pack "$runs/a-folder"
# A file where the gallery goes, in the user folder given.
mkdir -p "$runs/user-with-file"
: >"$runs/user-with-file/Gallery"
refused "$runner" --game-dir "$runs/game" --photos 2 --user-dir "$runs/user-with-file"

# A count that is not one is refused with the usage, not read as none.
for photos in x 2x -1 101; do
  "$runner" --game-dir "$runs/game" --user-dir "$runs/user" --photos "$photos" >"$runs/out.txt" 2>"$runs/err.txt"
  status=$?
  if [ "$status" -ne 2 ] || ! grep -q "^ostrelle-sim: --photos takes a count" "$runs/err.txt"; then
    echo "--photos $photos: exit status $status"; cat "$runs/err.txt"; exit 1
  fi
  checked=$((checked + 1))
done

"$runner" --help >"$runs/out.txt" 2>"$runs/err.txt"
status=$?
if [ "$status" -ne 0 ] || ! grep -q "^usage: ostrelle-sim" "$runs/out.txt" || [ -s "$runs/err.txt" ]; then
  echo "--help: exit status $status"; cat "$runs/out.txt" "$runs/err.txt"; exit 1
fi
echo "runner paths: $checked refused, --help answered"
