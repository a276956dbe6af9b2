#!/bin/sh
# The settings page lists every key of both settings files, and no key the code lacks: the
# phone's as its first start writes the default file (played in the simulated game: part of
# its text is made from the app tables), the radar's from its key table
# (radar3d/RadarConfig.cpp).
#   settings-page.sh SOURCE-ROOT PAGE RUNNER
set -eu
root=$1
page=$2
runner=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The default file: a "[Section]" line starts a section, a "Key=value" line is a key.
"$runner" --game-dir "$work/game" --user-dir "$work/user" --frames 1 >"$work/run" 2>&1 ||
  { echo "settings page: the first start did not run:"; cat "$work/run"; exit 1; }
tr -d '\r' <"$work/game/ostrelle-phone.ini" |
  awk '/^\[[A-Za-z0-9]+\]$/ { section = substr($0, 2, length($0) - 2); next }
       section != "" && /^[A-Za-z0-9]+=/ { sub(/=.*/, ""); print "ostrelle-phone.ini " section " " $0 }' >"$work/code"
# The radar's table: K::Rule("Section", "Key", ...).
grep -o 'K::[A-Za-z]*("[A-Za-z0-9]*", "[A-Za-z0-9]*"' "$root/radar3d/RadarConfig.cpp" |
  sed 's/^K::[A-Za-z]*("\([^"]*\)", "\([^"]*\)"$/ostrelle-radar.ini \1 \2/' >>"$work/code"
# The page: "## `FILE`" headings, "### [Section]" headings, "| `Key` |" rows.
awk '/^## `[^`]+`/ { split($0, p, "`"); file = p[2]; section = ""; next }
     /^## / { file = ""; next }
     /^### \[[A-Za-z0-9]+\]/ { section = $2; gsub(/[][]/, "", section); next }
     file != "" && section != "" && /^\| `[A-Za-z0-9]+` \|/ { split($0, p, "`"); print file " " section " " p[2] }' \
  "$page" >"$work/page"

sort "$work/code" >"$work/code.sorted"
sort "$work/page" >"$work/page.sorted"
count=$(wc -l <"$work/code.sorted")
[ "$count" -gt 100 ] || { echo "settings page: only $count keys found in the code"; exit 1; }
missing=$(comm -23 "$work/code.sorted" "$work/page.sorted")
extra=$(comm -13 "$work/code.sorted" "$work/page.sorted")
twice=$(uniq -d "$work/page.sorted")
[ -z "$missing" ] || printf 'settings page: not listed: %s\n' "$missing"
[ -z "$extra" ] || printf 'settings page: no such key in the code: %s\n' "$extra"
[ -z "$twice" ] || printf 'settings page: listed twice: %s\n' "$twice"
[ -z "$missing$extra$twice" ] || exit 1
echo "settings page: all $count keys listed"
