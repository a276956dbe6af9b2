#!/bin/sh
# The benchmark program with its own cases (benchmarks/SelfTest.h), one that passes and two
# that fail in some repetitions only, run with one repetition and with five. Each run must
# end by itself with exit status 1 (not 0, and not a signal's 128 and more), print the table
# with every case in it, and name after the table each case that failed, with its error and
# the repetitions it failed in, and no other.
set -u
program=$1
runs=$2
rm -rf "$runs"
mkdir -p "$runs"

fail() {
  echo "failing cases: $1 (--benchmark_repetitions=$repetitions); the run's output:"
  cat "$runs/out.txt"
  exit 1
}

# told REPETITIONS NAMED-LINES...: each named line after the table, the only ones.
told() {
  repetitions=$1
  shift
  "$program" --ostrelle_self_test --benchmark_filter='^SelfTest/' --benchmark_repetitions="$repetitions" \
    >"$runs/out.txt" 2>&1
  status=$?
  [ "$status" -eq 1 ] || fail "exit status $status, not 1"
  # The table: its heading, then a row for each case, the passing one's goal met.
  sed -n '/^case  *goal  *measured .* verdict$/,$p' "$runs/out.txt" >"$runs/table.txt"
  [ -s "$runs/table.txt" ] || fail "no table"
  grep -Eq '^SelfTest/passes .* met$' "$runs/table.txt" || fail "SelfTest/passes has no row with its goal met"
  grep -Eq '^SelfTest/fails-after-its-loop .* ERROR: the work was not done' "$runs/table.txt" ||
    fail "SelfTest/fails-after-its-loop has no row with its error"
  grep -Eq '^SelfTest/fails-before-its-loop ' "$runs/table.txt" || fail "SelfTest/fails-before-its-loop has no row"
  # After the table's legend: the cases that failed, one line an error.
  sed -n '/^FAILED: /,$p' "$runs/table.txt" | sed 1d >"$runs/named.txt"
  printf '%s\n' "$@" >"$runs/expected.txt"
  cmp -s "$runs/named.txt" "$runs/expected.txt" || fail "the cases named after the table are not: $(cat "$runs/expected.txt")"
}

told 1 \
  "  SelfTest/fails-after-its-loop: the work was not done, as this case's check says after its loop (repetition 1 of 1)"
grep -Eq '^SelfTest/fails-before-its-loop .* met$' "$runs/table.txt" || fail "SelfTest/fails-before-its-loop failed its first run"
told 5 \
  "  SelfTest/fails-after-its-loop: the work was not done, as this case's check says after its loop (repetitions 1 and 4 of 5)" \
  "  SelfTest/fails-before-its-loop: the world was not as this case needs, as it says before its loop (repetition 3 of 5)"
grep -q '^repetition 5 of 5$' "$runs/out.txt" || fail "the fifth repetition was not run"
echo "failing cases: told with 1 and 5 repetitions"
