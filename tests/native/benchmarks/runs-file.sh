#!/bin/sh
# The benchmark program's own cases (benchmarks/SelfTest.h) run three times over with the
# library's file of the runs asked in JSON, as a tool that compares runs reads it: the file
# holds every repetition's row of every case, each numbered 0 to 2 of 3, the failed ones
# marked, read back by CMake's JSON reader (runs-file.cmake). Asked through the library's
# variables the same, with two repetitions of the case that passes.
set -u
program=$1
runs=$2
cmake=$3
here=$(dirname "$0")
rm -rf "$runs"
mkdir -p "$runs"

fail() {
  echo "runs file: $1; the run's output:"
  cat "$runs/out.txt"
  exit 1
}

# rows EXPECTED-STATUS EXPECTED-ROWS...: the file read back, row by row, is these.
rows() {
  status=$1
  shift
  [ "$ran" -eq "$status" ] || fail "exit status $ran, not $status"
  "$cmake" -DFILE="$runs/runs.json" -DROWS="$runs/rows.txt" -P "$here/runs-file.cmake" >>"$runs/out.txt" 2>&1 ||
    fail "the file is not the library's JSON of the runs: $(tail -n 3 "$runs/out.txt")"
  printf '%s\n' "$@" >"$runs/expected.txt"
  cmp -s "$runs/rows.txt" "$runs/expected.txt" ||
    fail "the rows are: $(cat "$runs/rows.txt"), not: $(cat "$runs/expected.txt")"
}

"$program" --ostrelle_self_test --benchmark_filter='^SelfTest/' --benchmark_repetitions=3 \
  --benchmark_out="$runs/runs.json" --benchmark_out_format=json >"$runs/out.txt" 2>&1
ran=$?
rows 1 \
  "SelfTest/passes/iterations:1 0 of 3" \
  "SelfTest/fails-after-its-loop/iterations:1 0 of 3 failed" \
  "SelfTest/fails-before-its-loop/iterations:1 0 of 3" \
  "SelfTest/passes/iterations:1 1 of 3" \
  "SelfTest/fails-after-its-loop/iterations:1 1 of 3" \
  "SelfTest/fails-before-its-loop/iterations:1 1 of 3" \
  "SelfTest/passes/iterations:1 2 of 3" \
  "SelfTest/fails-after-its-loop/iterations:1 2 of 3" \
  "SelfTest/fails-before-its-loop/iterations:1 2 of 3 failed"
grep -Eq '^SelfTest/passes .* met$' "$runs/out.txt" || fail "the table did not come with the file"

rm -f "$runs/runs.json"
BENCHMARK_OUT="$runs/runs.json" BENCHMARK_OUT_FORMAT=json BENCHMARK_REPETITIONS=2 \
  "$program" --ostrelle_self_test --benchmark_filter='^SelfTest/passes/' >"$runs/out.txt" 2>&1
ran=$?
rows 0 "SelfTest/passes/iterations:1 0 of 2" "SelfTest/passes/iterations:1 1 of 2"
echo "runs file: every repetition's rows, asked with flags and with variables"
