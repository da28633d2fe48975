#!/usr/bin/env bash
# Fails on an include in src/ that leaves its folder's layer: each folder of src/ may include
# itself and the folders that the "may include" column of its row in docs/architecture.md's
# layers table names, nothing else. A folder of src/ without a row fails too, and so does a
# row that names a folder src/ does not have, so the table stays true to the tree.
# Usage: check-layers.sh [repository root]   (default: the one this script lies in)
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
table="$root/docs/architecture.md"
[ -f "$table" ] || { echo "check-layers: no $table" >&2; exit 2; }

# "folder allowed..." per row whose first cell is `src/NAME`: the backquoted names of its
# third cell.
rows=$(awk -F'|' '
  $2 ~ /^ *`src\/[a-z_]+` *$/ {
    folder = $2; gsub(/[ `]/, "", folder); sub(/^src\//, "", folder)
    allowed = ""
    rest = $4
    while (match(rest, /`[a-z_]+`/)) {
      allowed = allowed " " substr(rest, RSTART + 1, RLENGTH - 2)
      rest = substr(rest, RSTART + RLENGTH)
    }
    print folder allowed
  }' "$table")
[ -n "$rows" ] || { echo "check-layers: no layers table in $table" >&2; exit 2; }

declare -A may_include=()
while read -r folder allowed; do
  may_include[$folder]=" $folder $allowed "
done <<<"$rows"

failed=0
declare -A is_folder=()
for dir in "$root"/src/*/; do
  folder=$(basename "$dir")
  is_folder[$folder]=1
  if [ -z "${may_include[$folder]+set}" ]; then
    echo "src/$folder: no row in the layers table of docs/architecture.md"
    failed=1
  fi
done
for folder in "${!may_include[@]}"; do
  for name in ${may_include[$folder]}; do
    if [ -z "${is_folder[$name]+set}" ]; then
      echo "docs/architecture.md: the row of src/$folder names $name, which src/ does not have"
      failed=1
    fi
  done
done

# Every include of a header under a folder of src/, as file:line:folder/header.
while IFS=: read -r file line target; do
  [ -n "$file" ] || continue
  from=${file#"$root"/src/}
  from=${from%%/*}
  to=${target%%/*}
  [ -n "${is_folder[$to]+set}" ] || continue  # a system or host library header
  [ -n "${may_include[$from]+set}" ] || continue  # already told above
  if [[ ${may_include[$from]} != *" $to "* ]]; then
    echo "${file#"$root"/}:$line: includes $target, but src/$from may include only:${may_include[$from]% }"
    failed=1
  fi
done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][a-z_]+/' "$root/src" |
         sed -E 's/^([^:]+):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([^">]+)[">].*/\1:\2:\3/')

exit $failed
