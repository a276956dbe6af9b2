#!/usr/bin/env bash
# Fails when a batched file, or a project header one includes (at any depth), has a
# using-directive, or leaves a macro defined that is not named OSTRELLE_... (an include
# guard aside): either changes what the files after it in its batch mean, and no compiler
# says so. It reads lines, not C++: a line's strings and what follows "//" aside, it takes
# what it sees.
#   tools/check-batch-lines.sh ROOT LIST LABEL [STAMP DEPFILE]
# LIST has a line a batched file, "GROUP FILE" with FILE relative to ROOT (cmake/Ostrelle.cmake
# writes it). When the check passes it writes STAMP, and DEPFILE naming every file it read.
set -euo pipefail
root=$1 list=$2 label=$3 stamp=${4:-} depfile=${5:-}
[ -z "$stamp" ] || rm -f "$stamp"
awk -v root="$root" -v label="$label" -v stamp="$stamp" -v depfile="$depfile" '
function fail(file, line, text) {
  print "batch lines: " label ": " file ":" line ": " text (by[file] == "" ? "" : " (included by " by[file] ")") > "/dev/stderr"
  failures++
}
function exists(path,    line) { if ((getline line < path) < 0) return 0; close(path); return 1 }
function normal(path) { while (sub(/[^\/.][^\/]*\/\.\.\//, "", path)) {} return path }
function queue(file, includer) { if (!(file in by)) { by[file] = includer; order[++files] = file } }
# A quoted include names a file beside its includer first, then one under the root; what is
# found in neither is not the project'"'"'s (a library'"'"'s, or one the build makes).
function include(name, file,    beside) {
  beside = file ~ /\// ? normal(substr(file, 1, match(file, /[^\/]*$/) - 1) name) : name
  if (exists(root "/" beside)) queue(beside, file)
  else if (exists(root "/" name)) queue(normal(name), file)
}
{ queue($2, "") }
END {
  for (i = 1; i <= files; i++) {
    file = order[i]; path = root "/" file; n = 0; directives = 0; previous = ""; split("", defined)
    dep = path; gsub(/ /, "\\ ", dep); deps = deps " " dep
    while ((getline line < path) > 0) {
      n++
      if (match(line, /^[ \t]*#[ \t]*include[ \t]*"[^"]*"/)) {
        name = substr(line, RSTART, RLENGTH - 1); sub(/^[^"]*"/, "", name); include(name, file)
        continue
      }
      gsub(/"([^"\\]|\\.)*"/, "\"\"", line); sub(/\/\/.*/, "", line)
      if (line ~ /(^|[^A-Za-z0-9_])using[ \t]+namespace([^A-Za-z0-9_]|$)/)
        fail(file, n, "a using-directive, whose names meet those of every file after it in its batch: name what " \
             "you use (render::Device), or each in a using-declaration (using render::Device;)")
      if (line !~ /^[ \t]*#/) continue
      sub(/^[ \t]*#[ \t]*/, "", line); split(line, words, /[ \t(]+/); directives++
      # An include guard: the first two directives, #ifndef and #define of one name.
      if (words[1] == "define" && words[2] !~ /^OSTRELLE_/ && !(directives == 2 && previous == "ifndef " words[2]))
        defined[words[2]] = n
      if (words[1] == "undef") delete defined[words[2]]
      previous = words[1] " " words[2]
    }
    close(path)
    for (name in defined)
      fail(file, defined[name], "leaves the macro " name " defined, which rewrites that word in every file after " \
           "it in its batch: #undef it where it is done, or name it OSTRELLE_...")
  }
  if (failures) exit 1
  print "batch lines: " label ": " files " files read, no using-directive, no macro left defined but OSTRELLE_..."
  if (stamp != "") { printf "" > stamp; print stamp ":" deps > depfile }
}' "$list"
