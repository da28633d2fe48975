#!/usr/bin/env bash
# Holds every include of the code to the layers table of docs/architecture.md (its section
# "Layers"). A row per folder (first cell: `src/pc`, `src/host/audio`, `tools`; several folders
# may share a row), then what it holds, what it may include and its public headers:
# - "may include": the backquoted folders it may include besides its own. A name is a folder of
#   src/ where src/ has one of that name (`text`, `host`, `host/jack`), else a folder of the
#   repository (`src`, `tools/portplay`). "private headers" there lets the folder reach the
#   private headers of other folders too; "no code" says the folder holds no C++ file.
# - "public headers": the backquoted headers are the only ones of the folder that another
#   folder may include; a row that names none makes every header of its folder public.
# A file belongs to the row of the deepest folder that holds it. An include is resolved as the
# build finds it: a path whose first folder is one of src/ lies in src/; any other quoted one
# beside the including file, or else in the one code file whose path ends in it; the rest are
# system or library headers.
# Fails on: an include its file's row does not allow, a private header from outside its folder,
# an include that fits several files, code in a folder of "no code", a folder of src/ without a
# row (the folders of a folder that has rows for its folders too), a row or a name in a row
# that the tree does not have, a row of a folder's folder that allows what the folder's own row
# does not (its sibling folders aside), a public header that is not there.
# Usage: check-layers.sh [repository root]   (default: the one this script lies in)
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
table="$root/docs/architecture.md"
[ -f "$table" ] || { echo "check-layers: no $table" >&2; exit 2; }

# A line per row: folders (comma-separated) | names of "may include" | flags | public headers.
rows=$(awk -F'|' '
  function backquoted(text, pattern,   found) {
    found = ""
    while (match(text, pattern)) {
      found = found " " substr(text, RSTART + 1, RLENGTH - 2)
      text = substr(text, RSTART + RLENGTH)
    }
    return found
  }
  /^## / { inLayers = ($0 ~ /^## Layers *$/); next }
  inLayers && $2 ~ /^ *`[a-z_\/]+`( *, *`[a-z_\/]+`)* *$/ {
    folders = $2; gsub(/[ `]/, "", folders)
    flags = ""
    if ($4 ~ /private headers/) flags = flags "private,"
    if ($4 ~ /no code/) flags = flags "nocode,"
    printf "%s|%s|%s|%s\n", folders, backquoted($4, "`[a-z_/]+`"), flags,
           backquoted($5, "`[A-Za-z0-9_.]+[.]h`")
  }' "$table")
[ -n "$rows" ] || { echo "check-layers: no layers table in $table" >&2; exit 2; }

failed=0
fail() { echo "$1"; failed=1; }

declare -A names=() allowed=() flags=() publics=()
row_folders=()
while IFS='|' read -r folder_list row_names row_flags row_publics; do
  IFS=, read -ra list <<<"$folder_list"
  for folder in "${list[@]}"; do
    row_folders+=("$folder")
    names[$folder]=$row_names
    flags[$folder]=$row_flags
    read -ra headers <<<"$row_publics"
    if [ ${#headers[@]} -gt 0 ]; then publics[$folder]=" ${headers[*]} "; fi
    if [ ! -d "$root/$folder" ]; then
      fail "docs/architecture.md: a row for $folder, which the tree does not have"
      continue
    fi
    resolved=" "
    for name in $row_names; do
      if [ -d "$root/src/$name" ]; then
        resolved+="src/$name "
      elif [ -d "$root/$name" ]; then
        resolved+="$name "
      else
        fail "docs/architecture.md: the row of $folder names $name, which the tree does not have"
      fi
    done
    allowed[$folder]=$resolved
    for header in $row_publics; do
      [ -f "$root/$folder/$header" ] || fail "docs/architecture.md: $folder has no public header $header"
    done
  done
done <<<"$rows"

# The row a path belongs to, in $unit (empty when none).
unit_of() {
  local dir=${1%/*}
  unit=
  while :; do
    if [ -n "${allowed[$dir]+set}" ]; then unit=$dir; return; fi
    [[ $dir == */* ]] || return 0
    dir=${dir%/*}
  done
}

covers() {  # whether one of the paths in $1 holds the path $2
  local path
  for path in $1; do
    if [[ $2 == "$path"/* || $2 == "$path" ]]; then return 0; fi
  done
  return 1
}

# Every folder of src/ has a row, and so has every folder of a folder of src/ that gives its
# folders rows; a folder's folder stays within its folder's row.
declare -A is_src_folder=() has_rooms=()
for dir in "$root"/src/*/; do
  is_src_folder[$(basename "$dir")]=1
done
for folder in "${row_folders[@]}"; do
  if [[ $folder == src/*/* ]]; then has_rooms[${folder%/*}]=1; fi
done
for dir in "$root"/src/*/ "$root"/src/*/*/; do
  [ -d "$dir" ] || continue
  folder=${dir#"$root"/}
  folder=${folder%/}
  parent=${folder%/*}
  if [[ $folder == src/*/* && -z ${has_rooms[$parent]+set} ]]; then continue; fi
  if [ -z "${allowed[$folder]+set}" ]; then fail "$folder: no row in the layers table of docs/architecture.md"; fi
done
for folder in "${row_folders[@]}"; do
  [[ $folder == src/*/* && -n ${allowed[$folder]+set} ]] || continue
  parent=${folder%/*}
  [ -n "${allowed[$parent]+set}" ] || continue
  for path in ${allowed[$folder]}; do
    if [[ $path != "$parent"/* ]] && ! covers "${allowed[$parent]}" "$path"; then
      fail "docs/architecture.md: the row of $folder allows $path, which the row of $parent does not"
    fi
  done
done

# The code: every C++ file under the rows' folders; a folder of "no code" holds none.
code_roots=()
for folder in "${row_folders[@]}"; do
  [ -d "$root/$folder" ] || continue
  if [[ ${flags[$folder]} == *nocode,* ]]; then
    while read -r file; do
      if [ -n "$file" ]; then fail "${file#"$root"/}: code in $folder, whose row says it holds none"; fi
    done < <(find "$root/$folder" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.hpp' -o -name '*.cc' -o -name '*.c' \))
  elif [[ $folder != */* ]]; then
    code_roots+=("$root/$folder")
  fi
done
if [ -d "$root/src" ]; then code_roots+=("$root/src"); fi

declare -A by_name=()
while read -r file; do
  [ -n "$file" ] || continue
  file=${file#"$root"/}
  by_name[${file##*/}]+=" $file"
done < <(find "${code_roots[@]}" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.hpp' -o -name '*.cc' -o -name '*.c' \))

# Every include, as file:line:quote:name.
while IFS=: read -r file line quote name; do
  [ -n "$file" ] || continue
  file=${file#"$root"/}
  target=
  if [[ $name == */* && -n ${is_src_folder[${name%%/*}]+set} ]]; then
    target=src/$name
  elif [ "$quote" = '"' ]; then
    if [ -f "$root/${file%/*}/$name" ]; then
      target=${file%/*}/$name
    else
      matches=()
      for candidate in ${by_name[${name##*/}]:-}; do
        if [[ $candidate == */"$name" ]]; then matches+=("$candidate"); fi
      done
      if [ ${#matches[@]} -gt 1 ]; then
        fail "$file:$line: includes $name, which fits several files: ${matches[*]}"
        continue
      fi
      if [ ${#matches[@]} -eq 1 ]; then target=${matches[0]}; fi
    fi
  fi
  [ -n "$target" ] || continue  # a system or library header
  unit_of "$file"
  from=$unit
  unit_of "$target"
  to=$unit
  [ -n "$from" ] && [ -n "$to" ] || continue  # a folder without a row: told above
  [ "$from" = "$to" ] && continue
  if ! covers "${allowed[$from]}" "$target"; then
    fail "$file:$line: includes $name, but $from may include only:${names[$from]:- its own folder}"
    continue
  fi
  header=${target#"$to"/}
  if [ -n "${publics[$to]+set}" ] && [[ ${publics[$to]} != *" $header "* && ${flags[$from]} != *private,* ]]; then
    fail "$file:$line: includes $name, a private header of $to (its public headers:${publics[$to]% })"
  fi
done < <(grep -rnE --include='*.h' --include='*.cpp' --include='*.hpp' --include='*.cc' --include='*.c' \
           '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' "${code_roots[@]}" |
         sed -nE 's/^([^:]+):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*(["<])([^">]+)[">].*/\1:\2:\3:\4/p')

exit $failed
