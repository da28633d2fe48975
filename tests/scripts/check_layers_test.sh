#!/usr/bin/env bash
# The layer check on small trees: the real layers table over a src/ holding one file per case.
# Usage: check_layers_test.sh <check-layers.sh> <repository root with docs/architecture.md>
set -uo pipefail
check=$1
repo=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
folders=$(sed -nE 's/^\| `src\/([a-z_]+)` \|.*/\1/p' "$repo/docs/architecture.md")
[ -n "$folders" ] || { echo "no layers table"; exit 1; }

failures=0
# case name | expected exit code | text the output must hold | file under src/ | its content
run_case() {
  local name=$1 want=$2 says=$3 file=$4 content=$5
  local tree="$work/$name"
  mkdir -p "$tree/docs"
  cp "$repo/docs/architecture.md" "$tree/docs/"
  for folder in $folders; do mkdir -p "$tree/src/$folder"; done
  mkdir -p "$(dirname "$tree/src/$file")"
  printf '%s\n' "$content" >"$tree/src/$file"
  local out code
  out=$("$check" "$tree" 2>&1)
  code=$?
  if [ "$code" != "$want" ] || [[ $out != *"$says"* ]]; then
    echo "FAIL $name: exit $code (wanted $want), output:"
    echo "$out"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

run_case downward 0 "" sound/voice.cpp \
  $'#include "sound/voice.h"\n#include <vector>\n#include <sys/types.h>\n#include "common/playback_state.h"\n#include "devices/device_access.h"'
run_case upward 1 "src/sound/voice.cpp:2: includes playback/tbar_player.h" sound/voice.cpp \
  $'#include <cstdint>\n#include "playback/tbar_player.h"'
run_case upward_in_angles 1 "src/common/record.h:1: includes app/trhythmapp.h" common/record.h \
  '#  include <app/trhythmapp.h>'
run_case past_the_devices 1 "src/app/main.cpp:1: includes pc/machine.h" app/main.cpp \
  '#include "pc/machine.h"'
run_case below_the_framework 1 "src/host/mixer.cpp:1: includes pc/bus.h" host/mixer.cpp \
  '#include "pc/bus.h"'
run_case folder_without_a_row 1 "src/extra: no row" extra/thing.h \
  '#include "tv/tview.h"'
exit $((failures > 0))
