#!/usr/bin/env bash
# Fails when a file includes a folder its layer may not, when an exception of the rules is no
# longer needed, or when files of two folders include each other in a cycle (a header and its
# source counting as one file). The rules are in tools/layers.txt.
#   tools/check-layers.sh [ROOT [RULES]]
# ROOT is the checkout (this one by default), RULES the rules file (ROOT/tools/layers.txt).
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
rules=${2:-$root/tools/layers.txt}
rules=$(cd "$(dirname "$rules")" && pwd)/$(basename "$rules")
[ -f "$rules" ] || { echo "layers: no rules file $rules" >&2; exit 2; }
cd "$root"
# The project's own top folders: an include that starts with one of them is ours.
tops=$(find . -mindepth 1 -maxdepth 1 -type d ! -name '.*' -printf '%f ')
# Every source file under a folder that has rules keeps to them; the cycles are looked for
# among every source file of the project's folders (the build's output aside): a cycle
# through a folder free of rules (sim/ to tools/ and back) is as much a knot.
sources() { find "$@" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' -o -name '*.inl' \); }
ruled=$(awk '$1 == "may" { sub(/:$/, "", $2); print $2 }' "$rules" | sort -u |
        while read -r folder; do
          [ -d "$folder" ] && sources "$folder"
        done | sort -u)
mapfile -t files < <(for top in $tops; do [ "$top" = build ] || sources "$top"; done | sort -u)

awk -v tops="$tops" -v rulesName="$rules" -v ruledFiles="$ruled" '
function fail(text) { print "layers: " text; failures++ }
function bad(text) { print "layers: " rulesName ", line " FNR ": " text > "/dev/stderr"; broken = 1; exit 2 }
# Folders end in "/": a word without a dot in its last part is a folder.
function entry(word) { return word ~ /\/[^\/]*\./ ? word : (word ~ /\/$/ ? word : word "/") }
# True when included is one of the files, or under one of the folders, of the list.
function listed(included, list,    n, i, words) {
  n = split(list, words, " ")
  for (i = 1; i <= n; i++) {
    if (words[i] ~ /\/$/ ? index(included, words[i]) == 1 : included == words[i]) return 1
  }
  return 0
}
function folderOf(file) { sub(/\/[^\/]*$/, "", file); return file }
# The file a source belongs to: the header of its name beside it (Name.cpp, or Name_win32.cpp
# and the like, for Name.h), else the source itself. Headers are their own.
function unitOf(file,    folder, stem) {
  if (file ~ /\.h$/) return file
  folder = folderOf(file)
  stem = substr(file, length(folder) + 2)
  sub(/\.[^.]*$/, "", stem)
  if ((folder "/" stem ".h") in present) return folder "/" stem ".h"
  sub(/_.*$/, "", stem)
  if ((folder "/" stem ".h") in present) return folder "/" stem ".h"
  return file
}
function addEdge(from, to) {
  if (from == to || (from SUBSEP to) in edge) return
  edge[from SUBSEP to] = 1
  next_[from] = next_[from] " " to
  if (folderOf(from) != folderOf(to)) { crossing[++crossingCount] = from; crossingTo[crossingCount] = to }
}
# A way from start to goal along the includes, "start -> ... -> goal"; empty when there is none.
function way(start, goal,    queue, head, tail, seen, before, n, i, words, node, path) {
  split("", seen); split("", before)
  head = 1; tail = 1; queue[1] = start; seen[start] = 1
  while (head <= tail) {
    node = queue[head++]
    if (node == goal) {
      path = node
      while (node != start) { node = before[node]; path = node " -> " path }
      return path
    }
    n = split(next_[node], words, " ")
    for (i = 1; i <= n; i++) {
      if (words[i] in seen) continue
      seen[words[i]] = 1; before[words[i]] = node; queue[++tail] = words[i]
    }
  }
  return ""
}
BEGIN {
  split(tops, t, " "); for (i in t) ours[t[i]] = 1
  n = split(ruledFiles, t, "\n"); for (i = 1; i <= n; i++) ruledFile[t[i]] = 1
  for (i = 2; i < ARGC; i++) present[ARGV[i]] = 1
}
FNR == 1 { rulesDone = (FILENAME != rulesName) || rulesDone }
!rulesDone {
  sub(/#.*/, "")
  if (NF == 0) next
  if ($1 == "group" || $1 == "may") {
    if (NF < 3 || $2 !~ /:$/) bad($1 " NAME: WHAT...")
    name = substr($2, 1, length($2) - 1)
    list = ""
    for (i = 3; i <= NF; i++) list = list " " $i
    if ($1 == "group") group[name] = list
    else if (name in group) { may[name] = list; groupRules[name] = 1 }
    else { may[name] = list; folders[name] = 1 }
  } else if ($1 == "except") {
    if (NF != 4) bad("except FILE INCLUDED ISSUE")
    key = $2 " " $3
    exceptions[++exceptionCount] = key
    issue[key] = $4
    excepted[$2] = excepted[$2] " " entry($3)
  } else bad("unknown word " $1)
  next
}
FNR == 1 {
  if (!expanded) {
    for (name in may) {
      n = split(may[name], words, " ")
      list = ""
      for (i = 1; i <= n; i++) list = list " " (words[i] in group ? group[words[i]] : entry(words[i]))
      n = split(list, words, " ")
      list = ""
      for (i = 1; i <= n; i++) list = list " " entry(words[i])
      allowed[name] = list
    }
    # A group with rules of its own holds its files and their sources, wherever they are.
    for (name in groupRules) {
      n = split(group[name], words, " ")
      for (i = 1; i <= n; i++) ruledBy[words[i]] = name
    }
    expanded = 1
  }
  unit = unitOf(FILENAME)
  if (unit in ruledBy) {
    rule = ruledBy[unit]
    ruleText = "the " rule
  } else {
    # The longest folder with rules that holds the file.
    rule = ""
    for (name in folders) {
      if (index(FILENAME, name "/") == 1 && length(name) > length(rule)) rule = name
    }
    ruleText = rule "/"
  }
  underRules = FILENAME in ruledFile
  if (underRules) checked++
}
match($0, /^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][^">]+[">]/) {
  included = substr($0, RSTART, RLENGTH)
  sub(/^[^<"]*[<"]/, "", included)
  sub(/[">]$/, "", included)
  top = included
  sub(/\/.*/, "", top)
  if (!(top in ours) || included !~ /\//) next
  if (included in present) addEdge(unit, unitOf(included))
  if (!underRules || listed(included, allowed[rule])) next
  if (listed(included, excepted[FILENAME])) {
    for (i = 1; i <= exceptionCount; i++) {
      split(exceptions[i], pair, " ")
      if (pair[1] == FILENAME && listed(included, entry(pair[2]))) used[exceptions[i]] = 1
    }
    next
  }
  fail(FILENAME ":" FNR " includes " included ", which " ruleText " may not (tools/layers.txt)")
}
END {
  if (broken) exit 2
  for (i = 1; i <= exceptionCount; i++) {
    key = exceptions[i]
    if (!(key in used)) fail("the exception " key " (issue " issue[key] ") is no longer needed: take it out of tools/layers.txt")
    else count[issue[key]]++
  }
  # A cycle through two folders crosses from one to the other somewhere: an include that
  # leaves its folder, from whose file a way leads back. Each cycle is told once.
  for (i = 1; i <= crossingCount; i++) {
    if ((crossing[i] SUBSEP crossingTo[i]) in told) continue
    path = way(crossingTo[i], crossing[i])
    if (path == "") continue
    path = crossing[i] " -> " path
    n = split(path, words, " -> ")
    for (k = 1; k < n; k++) told[words[k] SUBSEP words[k + 1]] = 1
    fail("an include cycle between folders: " path " (a header and its source are one file here)")
  }
  if (failures) { print "layers: " failures " problems in " checked " files"; exit 1 }
  summary = ""
  for (i = 1; i <= exceptionCount; i++) {
    key = exceptions[i]
    if (!(issue[key] in said)) { said[issue[key]] = 1; summary = summary ", " count[issue[key]] " until issue " issue[key] }
  }
  print "layers: " (checked + 0) " files keep to their layers, no include cycle between folders; " (exceptionCount + 0) " exceptions" summary
}' "$rules" "${files[@]}"
