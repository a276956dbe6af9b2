#!/usr/bin/env bash
# Builds the native world and runs every benchmark properly, then prints one table: each
# case's goal, its figure (processor time per call, the median of the repetitions) and the
# verdict. Each case runs REPETITIONS times (5 unless said otherwise); further arguments go
# to the benchmark program, e.g. tools/benchmarks.sh --benchmark_filter=HudFrame
# On a machine shared with other work the figures move with its load: the median and the
# best of the repetitions are the ones to read.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/setup.sh
source tools/builds.sh
build_world native
exec build/native/bin/ostrelle_benchmarks --benchmark_repetitions="${REPETITIONS:-5}" "$@"
