#!/usr/bin/env bash
# Fails when a file includes a folder its layer may not, or when an exception of the rules is
# no longer needed. The rules are in tools/layers.txt.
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
# Every source file under a folder that has rules.
mapfile -t files < <(awk '$1 == "may" { sub(/:$/, "", $2); print $2 }' "$rules" | sort -u |
                     while read -r folder; do
                       [ -d "$folder" ] && find "$folder" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' -o -name '*.inl' \)
                     done | sort -u)

awk -v tops="$tops" -v rulesName="$rules" '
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
BEGIN { split(tops, t, " "); for (i in t) ours[t[i]] = 1 }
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
    expanded = 1
  }
  # The longest folder with rules that holds the file.
  folder = ""
  for (name in folders) {
    if (index(FILENAME, name "/") == 1 && length(name) > length(folder)) folder = name
  }
  checked++
}
match($0, /^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][^">]+[">]/) {
  included = substr($0, RSTART, RLENGTH)
  sub(/^[^<"]*[<"]/, "", included)
  sub(/[">]$/, "", included)
  top = included
  sub(/\/.*/, "", top)
  if (!(top in ours) || included !~ /\//) next
  if (listed(included, allowed[folder])) next
  if (listed(included, excepted[FILENAME])) {
    for (i = 1; i <= exceptionCount; i++) {
      split(exceptions[i], pair, " ")
      if (pair[1] == FILENAME && listed(included, entry(pair[2]))) used[exceptions[i]] = 1
    }
    next
  }
  fail(FILENAME ":" FNR " includes " included ", which " folder "/ may not (tools/layers.txt)")
}
END {
  if (broken) exit 2
  for (i = 1; i <= exceptionCount; i++) {
    key = exceptions[i]
    if (!(key in used)) fail("the exception " key " (issue " issue[key] ") is no longer needed: take it out of tools/layers.txt")
    else count[issue[key]]++
  }
  if (failures) { print "layers: " failures " problems in " checked " files"; exit 1 }
  summary = ""
  for (i = 1; i <= exceptionCount; i++) {
    key = exceptions[i]
    if (!(issue[key] in said)) { said[issue[key]] = 1; summary = summary ", " count[issue[key]] " until issue " issue[key] }
  }
  print "layers: " (checked + 0) " files keep to their layers; " (exceptionCount + 0) " exceptions" summary
}' "$rules" "${files[@]}"
