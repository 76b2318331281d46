#!/bin/sh
# Writes the functions a batch run of silbora executes, one linker symbol a
# line, for cmake/hot_functions.txt (cmake/code_layout.cmake lays them out
# together). Needs valgrind and an optimised build.
#
#   scripts/hot-functions.sh BUILD/silbora WORDS.txt > cmake/hot_functions.txt
set -eu
program=$1
words=$2
out=$(mktemp)
trap 'rm -f "$out"' EXIT
valgrind --tool=callgrind --demangle=no --callgrind-out-file="$out" "$program" --words "$words" > /dev/null 2>&1
callgrind_annotate --threshold=100 "$out" |
  grep " \[$(readlink -f "$program")\]\$" |
  sed -E 's/^ *[0-9,]+ +\([^)]*\) +[^:]*://; s/ \[.*//; s/'"'"'[0-9]+$//; s/\.(isra|part|constprop|cold)\.[0-9.]*$//' |
  grep -v '^0x\|^(below' | sort -u
