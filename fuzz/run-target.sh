#!/usr/bin/env bash
# Runs one fuzz target under libFuzzer for OSTRELLE_FUZZ_SECONDS (5 when unset), from its
# seed corpus and what earlier runs found, with the dictionary given when it exists:
#   run-target.sh <program> <name> <fuzz build folder> <dictionary>
# A crash, a sanitizer's finding, an input that runs past 10 seconds, a leak or running out
# of memory fails it, and the input is left in <build>/findings/<name>/ to replay with
#   <program> <that file>
set -euo pipefail
program=$1 name=$2 build=$3 dictionary=$4
seconds=${OSTRELLE_FUZZ_SECONDS:-5}
corpus=$build/corpus/$name
findings=$build/findings/$name
mkdir -p "$corpus" "$findings" "$build/tmp"
options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
         -artifact_prefix="$findings/")
[ -f "$dictionary" ] && options+=(-dict="$dictionary")
# Files the readers write go to the build folder, not the machine's /tmp.
export TMPDIR=$build/tmp
exec "$program" "${options[@]}" "$corpus" "$build/seeds/$name"
