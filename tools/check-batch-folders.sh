#!/usr/bin/env bash
# Fails when a batch CMake wrote for a target holds files of more than one folder, or other
# files than the batch its list names: what compiles together is what the list says.
#   tools/check-batch-folders.sh ROOT TARGET=FOLDER...
# FOLDER is the target's CMakeFiles/<target>.dir: its list of batched files (batches.txt, a
# line "GROUP FILE" each, GROUP "-" for a file its folder leaves alone) and the batches
# themselves (Unity/unity_GROUP_cxx.cxx). Only the groups of the list are read: CMake leaves
# the file of a batch it no longer makes where it was, and compiles it no more.
set -euo pipefail
root=$1
shift
status=0
for target in "$@"; do
  label=${target%%=*} dir=${target#*=}
  awk -v root="$root/" -v label="$label" -v unity="$dir/Unity" '
function fail(text) { print "batch folders: " label ": " text > "/dev/stderr"; failures++ }
function folderOf(file) { return file ~ /\// ? substr(file, 1, match(file, /\/[^\/]*$/) - 1) : "." }
$1 == "-" { alone++; next }
{ if (!($1 in size)) groups[++count] = $1; size[$1]++; listed[$1 "|" $2] = 1; files++ }
END {
  for (g = 1; g <= count; g++) {
    group = groups[g]; path = unity "/unity_" group "_cxx.cxx"; found = 0; folder = ""
    while ((got = (getline line < path)) > 0) {
      if (!match(line, /^#include "[^"]*"/)) continue
      file = substr(line, 11, RLENGTH - 11)
      if (index(file, root) == 1) file = substr(file, length(root) + 1)
      if (folder == "") folder = folderOf(file)
      if (folderOf(file) != folder) fail("the batch " group " holds " file " beside files of " folder "/")
      if (!((group "|" file) in listed)) fail("the batch " group " holds " file ", which its list does not")
      found++
    }
    close(path)
    if (got < 0) { fail("CMake wrote no batch " group ", where its list names " size[group] " files"); continue }
    if (found != size[group]) fail("the batch " group " holds " found " files where its list names " size[group])
    if (size[group] > largest) largest = size[group]
    if (match(group, /-[0-9]+$/)) parts[folder] = substr(group, RSTART + 1)
  }
  if (failures) exit 1
  for (folder in parts) split_text = split_text " " folder " in " parts[folder] ";"
  print "batch folders: " label ": " count " batches of " files " files, each of one folder, at most " largest \
        " files; " alone + 0 " files alone; split:" (split_text == "" ? " none" : split_text)
}' "$dir/batches.txt" || status=1
done
[ $status -ne 0 ] || echo "batch folders: $# targets, every batch of one folder"
exit $status
