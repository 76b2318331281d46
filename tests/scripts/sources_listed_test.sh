#!/usr/bin/env bash
# Every .cpp of the tree is named in a CMakeLists.txt or sources.cmake of
# its folder or a folder above it (or, by its path from the top, in one of
# the build's modules, cmake/*.cmake): sources are listed by name, so a file
# nobody listed would otherwise be left out of the build (a test file
# silently never run).
#   sources_listed_test.sh SOURCE-ROOT
set -uo pipefail
cd "$1" || exit 2

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  files=$(git ls-files --cached --others --exclude-standard -- '*.cpp')
else
  files=$(find . \( -name build -o -name out -o -name '.*' ! -name . \) -prune -o -name '*.cpp' -print | sed 's|^\./||')
fi

unlisted=0
for file in $files; do
  [ -f "$file" ] || continue
  dir=$(dirname "$file")
  found=no
  while :; do
    relative=${file#"$dir"/}
    [ "$dir" = . ] && relative=$file
    pattern="(^|[[:space:]/}(])${relative//./\\.}([[:space:])]|$)"
    lists=("$dir/CMakeLists.txt" "$dir/sources.cmake")
    [ "$dir" = . ] && lists+=(cmake/*.cmake)  # the build's modules name files from the top
    for list in "${lists[@]}"; do
      if [ -f "$list" ] && grep -Eq "$pattern" "$list"; then
        found=yes
        break 2
      fi
    done
    [ "$dir" = . ] && break
    dir=$(dirname "$dir")
  done
  if [ $found = no ]; then
    echo "not listed in any CMakeLists.txt or sources.cmake: $file" >&2
    unlisted=$((unlisted + 1))
  fi
done
exit $((unlisted > 0))
