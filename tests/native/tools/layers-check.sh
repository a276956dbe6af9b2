#!/bin/sh
# The layers check on small trees of its own: what it lets through and what it refuses.
#   layers-check.sh CHECK FOLDER
set -eu
check=$1
dir=$2
rm -rf "$dir"
mkdir -p "$dir"
cases=0

# A tree of a few folders and rules of the real file's kinds.
tree() {
  rm -rf "$dir/tree"
  mkdir -p "$dir/tree/host" "$dir/tree/render" "$dir/tree/games" "$dir/tree/phone/kit" "$dir/tree/phone/shell" \
           "$dir/tree/plugin"
  printf '#pragma once\n#include <cstdint>\n#include "imgui.h"\n' >"$dir/tree/host/Log.h"
  printf '#pragma once\n#include "host/Log.h"\n' >"$dir/tree/render/Render.h"
  printf '#pragma once\n#include "host/Log.h"\n' >"$dir/tree/games/Game.h"
  printf '#include "games/Game.h"\n#include "phone/kit/Kit.h"\n' >"$dir/tree/games/Game.cpp"
  printf '#pragma once\n' >"$dir/tree/phone/kit/Kit.h"
  printf '#include "games/Game.h"\n#include "render/Render.h"\n' >"$dir/tree/phone/shell/Shell.cpp"
  printf '#include "games/Game.h"\n#include "phone/kit/Kit.h"\n' >"$dir/tree/plugin/Main.cpp"
  cat >"$dir/rules.txt" <<'RULES'
# A comment
may phone/kit: host phone/kit
may host: host
may render: host render
may games: host games phone/kit
may phone/shell: host render phone/kit phone/shell games/Game.h
RULES
}

# expect PASS|FAIL TEXT: the check's result and a line of its output.
expect() {
  cases=$((cases + 1))
  if "$check" "$dir/tree" "$dir/rules.txt" >"$dir/out" 2>&1; then result=PASS; else result=FAIL; fi
  if [ "$result" != "$1" ] || ! grep -qF "$2" "$dir/out"; then
    echo "layers check, case $cases: expected $1 with \"$2\", got $result:"
    cat "$dir/out"
    exit 1
  fi
}

tree
# The shell includes the game table, whose file includes the kit: a way that leaves the shell's
# folder and ends in the kit's, but no cycle.
expect PASS "layers: 6 files keep to their layers, no include cycle between folders; 0 exceptions"

tree
printf '#include "render/Render.h"\n' >>"$dir/tree/host/Log.h"
expect FAIL "layers: host/Log.h:4 includes render/Render.h, which host/ may not"

tree
printf '#include "games/Bumble.h"\n' >>"$dir/tree/phone/shell/Shell.cpp"
expect FAIL "phone/shell/Shell.cpp:3 includes games/Bumble.h, which phone/shell/ may not"

tree
printf '#include "phone/shell/Globals.h"\n' >>"$dir/tree/games/Game.cpp"
expect FAIL "games/Game.cpp:3 includes phone/shell/Globals.h, which games/ may not"

tree
printf '  #  include <render/Render.h>\n' >>"$dir/tree/host/Log.h"
expect FAIL "host/Log.h:4 includes render/Render.h"

tree
printf '#include "phone/shell/Globals.h"\n' >>"$dir/tree/games/Game.cpp"
printf 'except games/Game.cpp phone/shell/Globals.h 66\n' >>"$dir/rules.txt"
expect PASS "1 exceptions, 1 until issue 66"

tree
printf '#include "phone/shell/Other.h"\n' >>"$dir/tree/render/Render.h"
printf 'except render/Render.h phone/shell/ 70\n' >>"$dir/rules.txt"
expect PASS "1 exceptions, 1 until issue 70"

tree
printf 'except games/Game.cpp phone/shell/Globals.h 66\n' >>"$dir/rules.txt"
expect FAIL "the exception games/Game.cpp phone/shell/Globals.h (issue 66) is no longer needed"

# A file in a subfolder keeps to its folder's rules, and to the longest folder's where a
# subfolder has rules of its own.
tree
mkdir -p "$dir/tree/games/arcade"
printf '#include "games/Game.h"\n#include "phone/kit/Kit.h"\n' >"$dir/tree/games/arcade/Arcade.cpp"
expect PASS "layers: 7 files keep to their layers"

tree
mkdir -p "$dir/tree/games/arcade"
printf '#include "games/Game.h"\n#include "phone/shell/Globals.h"\n' >"$dir/tree/games/arcade/Arcade.cpp"
expect FAIL "games/arcade/Arcade.cpp:2 includes phone/shell/Globals.h, which games/ may not"

tree
mkdir -p "$dir/tree/games/arcade"
printf '#include "games/Game.h"\n#include "phone/kit/Kit.h"\n' >"$dir/tree/games/arcade/Arcade.cpp"
printf 'may games/arcade: host games\n' >>"$dir/rules.txt"
expect FAIL "games/arcade/Arcade.cpp:2 includes phone/kit/Kit.h, which games/arcade/ may not"

# The kit and the shell are folders of one parent, each with its rules: the kit's files keep
# to the kit's, though the shell's would let the include through.
tree
printf '#pragma once\n' >"$dir/tree/phone/shell/State.h"
printf '#include "phone/kit/Kit.h"\n#include "phone/shell/State.h"\n' >"$dir/tree/phone/kit/Kit.cpp"
expect FAIL "layers: phone/kit/Kit.cpp:2 includes phone/shell/State.h, which phone/kit/ may not"

# A cycle the rules let through (here the kit may reach the shell): the kit's source reaches
# the shell's state, which holds the game table, whose file includes the kit.
kit_reaches_the_shell() {
  sed 's#^may phone/kit: host phone/kit$#may phone/kit: host phone/kit phone/shell#' "$dir/rules.txt" >"$dir/rules.new"
  mv "$dir/rules.new" "$dir/rules.txt"
}
tree
kit_reaches_the_shell
printf '#pragma once\n#include "games/Game.h"\n' >"$dir/tree/phone/shell/State.h"
printf '#include "phone/kit/Kit.h"\n#include "phone/shell/State.h"\n' >"$dir/tree/phone/kit/Kit.cpp"
expect FAIL "layers: an include cycle between folders: games/Game.h -> phone/kit/Kit.h -> phone/shell/State.h -> games/Game.h"

# The same through a source named for its platform (Kit_win32.cpp is Kit.h's too), and told
# once however many includes leave a folder on the way.
tree
kit_reaches_the_shell
printf '#pragma once\n#include "games/Game.h"\n' >"$dir/tree/phone/shell/State.h"
printf '#include "phone/shell/State.h"\n' >"$dir/tree/phone/kit/Kit_win32.cpp"
expect FAIL "layers: 1 problems in 8 files"

# A cycle through folders without rules of their own (the plug-in's, the tools') counts too,
# though their includes are free; the count is still of the files under rules.
tree
mkdir -p "$dir/tree/tools"
printf '#pragma once\n#include "plugin/Main.h"\n' >"$dir/tree/tools/Tool.h"
printf '#pragma once\n#include "tools/Tool.h"\n' >"$dir/tree/plugin/Main.h"
expect FAIL "layers: an include cycle between folders: plugin/Main.h -> tools/Tool.h -> plugin/Main.h"

tree
mkdir -p "$dir/tree/tools"
printf '#pragma once\n#include "games/Game.h"\n#include "phone/kit/Kit.h"\n' >"$dir/tree/tools/Tool.h"
printf '#pragma once\n#include "tools/Tool.h"\n' >"$dir/tree/plugin/Main.h"
expect PASS "layers: 6 files keep to their layers, no include cycle between folders"

# Files of one folder may include each other both ways.
tree
printf '#pragma once\n#include "phone/shell/B.h"\n' >"$dir/tree/phone/shell/A.h"
printf '#pragma once\n' >"$dir/tree/phone/shell/B.h"
printf '#include "phone/shell/A.h"\n' >"$dir/tree/phone/shell/B.cpp"
expect PASS "layers: 9 files keep to their layers"

# A group: a name for files of other folders, which a rule may name; with rules of its own,
# its files and their sources keep to the group's, not to their folder's.
with_a_group() {
  printf '#pragma once\n#include "host/Log.h"\n' >"$dir/tree/phone/shell/Hooks.h"
  printf 'group hooks: phone/shell/Hooks.h\nmay hooks: host hooks\nmay plugin: host games phone/kit hooks\n' >>"$dir/rules.txt"
}
tree
with_a_group
printf '#include "phone/shell/Hooks.h"\n' >>"$dir/tree/plugin/Main.cpp"
expect PASS "layers: 8 files keep to their layers"

tree
with_a_group
printf '#pragma once\n' >"$dir/tree/phone/shell/State.h"
printf '#include "phone/shell/Hooks.h"\n#include "render/Render.h"\n#include "phone/shell/State.h"\n' >"$dir/tree/phone/shell/Hooks.cpp"
expect FAIL "layers: phone/shell/Hooks.cpp:2 includes render/Render.h, which the hooks may not"

tree
printf 'allow everything\n' >>"$dir/rules.txt"
expect FAIL "line 7: unknown word allow"

echo "layers check: $cases cases"
