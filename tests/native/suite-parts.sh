#!/bin/sh
# The suite's two parts (SuiteMain.cpp) hold every test of the suite once: none left out,
# none in both, and neither part empty.
#   suite-parts.sh OSTRELLE_TESTS
set -eu
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# GoogleTest lists a suite's name, then each of its tests indented: one full name a line.
names() {
  "$1" --gtest_list_tests | awk '/^[^ ]/ { suite = $1; next } /^  / { print suite $1 }' | sort
}
unset OSTRELLE_SUITE_PART GTEST_FILTER GTEST_TOTAL_SHARDS GTEST_SHARD_INDEX
names "$1" >"$dir/all"
OSTRELLE_SUITE_PART=forking names "$1" >"$dir/forking"
OSTRELLE_SUITE_PART=resident names "$1" >"$dir/resident"
forking=$(wc -l <"$dir/forking")
resident=$(wc -l <"$dir/resident")
all=$(wc -l <"$dir/all")
[ "$forking" -gt 0 ] && [ "$resident" -gt 0 ] || { echo "suite parts: a part is empty"; exit 1; }
both=$(comm -12 "$dir/forking" "$dir/resident" | wc -l)
[ "$both" -eq 0 ] || { echo "suite parts: $both tests in both parts"; exit 1; }
sort -m "$dir/forking" "$dir/resident" >"$dir/parts"
if ! cmp -s "$dir/all" "$dir/parts"; then
  echo "suite parts: the parts differ from the suite:"
  diff "$dir/all" "$dir/parts" | head -20
  exit 1
fi
echo "suite parts: $forking forking, $resident resident, together all $all"
