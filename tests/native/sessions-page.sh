#!/bin/sh
# Every session of the table is told on the sessions page, by its name in backquotes.
#   sessions-page.sh PLAY-SESSION PAGE
set -eu
missing=0
count=0
for name in $("$1" --names); do
  count=$((count + 1))
  if ! grep -qF "\`$name\`" "$2"; then
    echo "sessions page: $2 tells nothing of $name"
    missing=$((missing + 1))
  fi
done
[ "$count" -gt 0 ] || { echo "sessions page: the table has no session"; exit 1; }
[ "$missing" -eq 0 ] || exit 1
echo "sessions page: all $count sessions told"
