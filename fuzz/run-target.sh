#!/usr/bin/env bash
# Runs one fuzz target under libFuzzer with the dictionary given when it exists:
#   run-target.sh <program> <name> <fuzz build folder> <dictionary>
# OSTRELLE_FUZZ_SECONDS unset: the short run of every ./test.sh, 5 seconds from the seed
# corpus alone, into a scratch corpus emptied first. libFuzzer reads its whole corpus before
# the clock counts, and a kept one only grows, so from it the short run would take longer
# each time (a slow reader's minute instead of its 5 seconds).
# OSTRELLE_FUZZ_SECONDS set (./test.sh --fuzz): that long, continuing from what earlier long
# runs found in <build>/corpus/<name>/ and adding to it.
# A crash, a sanitizer's finding, an input that runs past 10 seconds, a leak or running out
# of memory fails it, and the input is left in <build>/findings/<name>/ to replay with
#   <program> <that file>
# Findings kept in the source tree (fuzz/findings/<name>/, one file each, added once the fault
# they show was mended) are run once each before any fuzzing, short run or long: a fault that
# comes back fails at once.
set -euo pipefail
program=$1 name=$2 build=$3 dictionary=$4
if [ -n "${OSTRELLE_FUZZ_SECONDS:-}" ]; then
  seconds=$OSTRELLE_FUZZ_SECONDS
  corpus=$build/corpus/$name
else
  seconds=5
  corpus=$build/smoke/$name
  rm -rf "$corpus"
fi
findings=$build/findings/$name
mkdir -p "$corpus" "$findings" "$build/tmp"
options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
         -artifact_prefix="$findings/")
[ -f "$dictionary" ] && options+=(-dict="$dictionary")
# Files the readers write go to the build folder, not the machine's /tmp.
export TMPDIR=$build/tmp
# A report's stack names file and line through llvm-symbolizer-14, whose path Debian's
# runtimes hold fixed; on a machine with clang but without llvm-14 (set up by hand), binutils'
# addr2line stands in (the runtimes do not look for it themselves).
if [ ! -x /usr/bin/llvm-symbolizer-14 ] && command -v addr2line >/dev/null; then
  symbolizer=external_symbolizer_path=$(command -v addr2line)
  export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}$symbolizer
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}$symbolizer
fi
kept=$(dirname "$0")/findings/$name
if [ -d "$kept" ] && [ -n "$(ls -A "$kept")" ]; then
  echo "fuzz: replaying the findings kept in $kept"
  "$program" -timeout=10 -rss_limit_mb=2048 "$kept"/*
fi
exec "$program" "${options[@]}" "$corpus" "$build/seeds/$name"
