#!/bin/sh
# Every case of the benchmark program run once, briefly, its rows printed in CSV and its file
# of the runs written in CSV: the library's CSV gives every row the fields its heading names,
# and the cases count different things. Both documents must come whole: the heading, then a
# row for each case the program lists, in its order, each of as many fields as the heading
# (a case's counter the heading lacks would shift them, an abort would end the document), the
# file's the same lines after the machine's; and the table on the standard error.
set -u
program=$1
runs=$2
rm -rf "$runs"
mkdir -p "$runs"

fail() {
  echo "every case in csv: $1; the run's standard error ends:"
  tail -n 20 "$runs/err.txt"
  exit 1
}

"$program" --benchmark_list_tests >"$runs/cases.txt" 2>"$runs/err.txt" || fail "the program listed no cases"
[ -s "$runs/cases.txt" ] || fail "the program listed no cases"
"$program" --benchmark_min_time=0.001 --benchmark_format=csv --benchmark_out="$runs/runs.csv" \
  --benchmark_out_format=csv >"$runs/printed.csv" 2>"$runs/err.txt"
ran=$?
[ "$ran" -eq 0 ] || fail "exit status $ran"
grep -Eq '^case  *goal  *measured .* verdict$' "$runs/err.txt" || fail "no table on the standard error"

# rows CSV OUT: the document from its heading on into OUT, each row's case name into OUT.cases;
# false, said, when a row's fields are not as many as the heading's, counted past the commas
# inside quotes.
rows() {
  sed -n '/^name,iterations,/,$p' "$1" >"$2"
  [ -s "$2" ] || { echo "no heading"; return 1; }
  awk '
    {
      fields = 1; quoted = 0
      for (i = 1; i <= length($0); i++) {
        c = substr($0, i, 1)
        if (c == "\"") quoted = !quoted
        else if (c == "," && !quoted) fields++
      }
      if (NR == 1) { heading = fields; next }
      if (fields != heading) { print "row " NR - 1 " has " fields " fields where the heading has " heading; bad = 1 }
    }
    END { exit bad }' "$2" || return 1
  tail -n +2 "$2" | sed 's/^"\([^"]*\)".*/\1/' >"$2.cases"
}

why=$(rows "$runs/printed.csv" "$runs/printed-rows.csv") || fail "the printed CSV: $why"
cmp -s "$runs/printed-rows.csv.cases" "$runs/cases.txt" ||
  fail "the printed CSV's rows are not one for each case: $(diff "$runs/cases.txt" "$runs/printed-rows.csv.cases" | head -n 5)"
why=$(rows "$runs/runs.csv" "$runs/file-rows.csv") || fail "the file's CSV: $why"
cmp -s "$runs/file-rows.csv" "$runs/printed-rows.csv" || fail "the file's rows are not the printed ones"
echo "every case in csv: $(wc -l <"$runs/cases.txt") cases, printed and written"
