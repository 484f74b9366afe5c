#!/bin/sh
# Runs every benchmark program built beside this script and prints its figures.
dir=$(dirname "$0")
status=0
for b in "$dir"/*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" || status=1
done
exit $status
