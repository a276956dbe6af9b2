#!/bin/sh
# The benchmark program's own cases (benchmarks/SelfTest.h) run three times over with the
# library's file of the runs asked in JSON, as a tool that compares runs reads it: the file
# holds every repetition's row of every case, each numbered 0 to 2 of 3, the failed ones
# marked, then the library's aggregates (mean, median, stddev, cv) of each case over the
# repetitions it ran without error, read back by CMake's JSON reader (runs-file.cmake), each
# aggregate worked out again from the rows. Asked through the library's variables the same,
# with two repetitions of the case that passes. And printed as the library prints them: in
# JSON on the standard output the same rows, the table on the standard error; in CSV and on
# the console the aggregates' rows after the repetitions'.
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

# rows FILE EXPECTED-STATUS EXPECTED-ROWS...: the JSON file read back, row by row, is these,
# and each aggregate is its statistic of the case's rows that did not fail.
rows() {
  json=$1
  status=$2
  shift 2
  [ "$ran" -eq "$status" ] || fail "exit status $ran, not $status"
  "$cmake" -DFILE="$json" -DROWS="$runs/rows.txt" -DVALUES="$runs/values.txt" -P "$here/runs-file.cmake" \
    >>"$runs/out.txt" 2>&1 || fail "$json is not the library's JSON of the runs: $(tail -n 3 "$runs/out.txt")"
  printf '%s\n' "$@" >"$runs/expected.txt"
  cmp -s "$runs/rows.txt" "$runs/expected.txt" ||
    fail "the rows of $json are: $(cat "$runs/rows.txt"), not: $(cat "$runs/expected.txt")"
  wrong=$(awk '
    function near(a, b, scale) { d = a - b; if (d < 0) d = -d; return d <= 1e-6 * scale + 1e-12 }
    $2 == "iteration" { n[$1]++; real[$1, n[$1]] = $3; cpu[$1, n[$1]] = $4; next }
    $2 == "failed" { next }
    { row[++rows] = $0 }
    END {
      for (r = 1; r <= rows; r++) {
        split(row[r], f, " ")
        name = f[1]; what = f[2]; count = n[name]
        if (count == 0) continue  # aggregates only: their rows are checked above
        if (f[5] != count) { print name " " what " over " f[5] " runs, not " count; continue }
        for (t = 0; t < 2; t++) {
          sum = 0; squares = 0
          for (i = 1; i <= count; i++) {
            v[i] = t ? cpu[name, i] : real[name, i]; sum += v[i]; squares += v[i] * v[i]
          }
          mean = sum / count
          stddev = sqrt(count / (count - 1) * (squares / count - mean * mean))
          for (i = 1; i <= count; i++) s[i] = v[i]
          for (i = 1; i <= count; i++) for (j = i + 1; j <= count; j++) if (s[j] < s[i]) { x = s[i]; s[i] = s[j]; s[j] = x }
          median = count % 2 ? s[(count + 1) / 2] : (s[count / 2] + s[count / 2 + 1]) / 2
          want = what == "mean" ? mean : what == "median" ? median : what == "stddev" ? stddev : stddev / mean
          scale = what == "cv" ? 1 : mean
          if (!near(f[3 + t], want, scale)) print name " " what " " (t ? "cpu" : "real") " " f[3 + t] ", not " want
        }
      }
    }' "$runs/values.txt")
  [ -z "$wrong" ] || fail "aggregates of $json are not the statistics of their rows: $wrong"
}

selftest() {
  "$program" --ostrelle_self_test --benchmark_filter='^SelfTest/' --benchmark_repetitions=3 "$@"
}

three_repetitions() {
  rows "$1" 1 \
    "SelfTest/passes/iterations:1 0 of 3" \
    "SelfTest/fails-after-its-loop/iterations:1 0 of 3 failed" \
    "SelfTest/fails-before-its-loop/iterations:1 0 of 3" \
    "SelfTest/passes/iterations:1 1 of 3" \
    "SelfTest/fails-after-its-loop/iterations:1 1 of 3" \
    "SelfTest/fails-before-its-loop/iterations:1 1 of 3" \
    "SelfTest/passes/iterations:1 2 of 3" \
    "SelfTest/fails-after-its-loop/iterations:1 2 of 3" \
    "SelfTest/fails-before-its-loop/iterations:1 2 of 3 failed" \
    "SelfTest/passes/iterations:1 mean of 3" \
    "SelfTest/passes/iterations:1 median of 3" \
    "SelfTest/passes/iterations:1 stddev of 3" \
    "SelfTest/passes/iterations:1 cv of 3" \
    "SelfTest/fails-after-its-loop/iterations:1 mean of 3" \
    "SelfTest/fails-after-its-loop/iterations:1 median of 3" \
    "SelfTest/fails-after-its-loop/iterations:1 stddev of 3" \
    "SelfTest/fails-after-its-loop/iterations:1 cv of 3" \
    "SelfTest/fails-before-its-loop/iterations:1 mean of 3" \
    "SelfTest/fails-before-its-loop/iterations:1 median of 3" \
    "SelfTest/fails-before-its-loop/iterations:1 stddev of 3" \
    "SelfTest/fails-before-its-loop/iterations:1 cv of 3"
}

selftest --benchmark_out="$runs/runs.json" --benchmark_out_format=json >"$runs/out.txt" 2>&1
ran=$?
three_repetitions "$runs/runs.json"
grep -Eq '^SelfTest/passes .* met$' "$runs/out.txt" || fail "the table did not come with the file"
grep -q '^aggregates of the 3 repetitions$' "$runs/out.txt" || fail "the console printed no aggregates"
grep -Eq '^SelfTest/passes/iterations:1_median ' "$runs/out.txt" || fail "the console printed no median row"

# The same printed in JSON: the standard output is the library's document alone.
selftest --benchmark_format=json >"$runs/printed.json" 2>"$runs/out.txt"
ran=$?
three_repetitions "$runs/printed.json"
grep -Eq '^SelfTest/passes .* met$' "$runs/out.txt" || fail "the table did not come on the standard error"

# In CSV, through the library's variable: its heading, then the rows, the aggregates last.
BENCHMARK_FORMAT=csv selftest >"$runs/printed.csv" 2>"$runs/out.txt"
ran=$?
[ "$ran" -eq 1 ] || fail "exit status $ran in csv, not 1"
head -n 1 "$runs/printed.csv" | grep -q '^name,iterations,real_time,cpu_time,time_unit,' || fail "no CSV heading"
tail -n 12 "$runs/printed.csv" | cut -d, -f1 | tr -d '"' >"$runs/rows.txt"
for case in passes fails-after-its-loop fails-before-its-loop; do
  for statistic in mean median stddev cv; do echo "SelfTest/$case/iterations:1_$statistic"; done
done >"$runs/expected.txt"
cmp -s "$runs/rows.txt" "$runs/expected.txt" || fail "the CSV's last rows are: $(cat "$runs/rows.txt")"
[ "$(grep -c '^"SelfTest/' "$runs/printed.csv")" -eq 21 ] || fail "the CSV does not hold the 21 rows"

rm -f "$runs/runs.json"
BENCHMARK_OUT="$runs/runs.json" BENCHMARK_OUT_FORMAT=json BENCHMARK_REPETITIONS=2 \
  "$program" --ostrelle_self_test --benchmark_filter='^SelfTest/passes/' >"$runs/out.txt" 2>&1
ran=$?
rows "$runs/runs.json" 0 "SelfTest/passes/iterations:1 0 of 2" "SelfTest/passes/iterations:1 1 of 2" \
  "SelfTest/passes/iterations:1 mean of 2" "SelfTest/passes/iterations:1 median of 2" \
  "SelfTest/passes/iterations:1 stddev of 2" "SelfTest/passes/iterations:1 cv of 2"

# Aggregates only, as the library's flag asks: the file holds no repetition's row.
rm -f "$runs/runs.json"
"$program" --ostrelle_self_test --benchmark_filter='^SelfTest/passes/' --benchmark_repetitions=2 \
  --benchmark_report_aggregates_only=true --benchmark_out="$runs/runs.json" >"$runs/out.txt" 2>&1
ran=$?
rows "$runs/runs.json" 0 "SelfTest/passes/iterations:1 mean of 2" "SelfTest/passes/iterations:1 median of 2" \
  "SelfTest/passes/iterations:1 stddev of 2" "SelfTest/passes/iterations:1 cv of 2"
echo "runs file: every repetition's rows and their aggregates, asked with flags and with variables, printed and written"
