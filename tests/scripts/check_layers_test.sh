#!/usr/bin/env bash
# The layer check on small trees: the real layers table (or a changed copy) over the folders of
# the repository, its headers of src/ as empty files, and a few files of each case.
# Usage: check_layers_test.sh <check-layers.sh> <repository root with docs/architecture.md>
set -uo pipefail
check=$1
repo=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

skeleton="$work/skeleton"
mkdir -p "$skeleton/docs"
while read -r dir; do
  mkdir -p "$skeleton/${dir#"$repo"/}"
done < <(find "$repo" -mindepth 1 -type d -not -path "$repo/.*" -not -path "$repo/build*" -not -path "$repo/run*")
while read -r header; do
  : >"$skeleton/${header#"$repo"/}"
done < <(find "$repo/src" -name '*.h')
[ -d "$skeleton/src/host/audio" ] || { echo "no src/host/audio in $repo"; exit 1; }

failures=0
# run_case NAME EXPECTED_EXIT TEXT_THE_OUTPUT_HOLDS [--table SED_SCRIPT] FILE CONTENT [FILE CONTENT]...
# Files are relative to the tree's root; SED_SCRIPT changes the tree's docs/architecture.md.
run_case() {
  local name=$1 want=$2 says=$3
  shift 3
  local tree="$work/$name"
  cp -r "$skeleton" "$tree"
  cp "$repo/docs/architecture.md" "$tree/docs/"
  if [ "$1" = --table ]; then
    sed -i -E "$2" "$tree/docs/architecture.md"
    shift 2
  fi
  while [ $# -ge 2 ]; do
    mkdir -p "$(dirname "$tree/$1")"
    printf '%s\n' "$2" >"$tree/$1"
    shift 2
  done
  local out code
  out=$("$check" "$tree" 2>&1)
  code=$?
  if [ "$code" != "$want" ] || [[ $out != *"$says"* ]]; then
    echo "FAIL $name: exit $code (wanted $want, saying \"$says\"), output:"
    echo "$out"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
  rm -rf "$tree"
}

# The layers of src/.
run_case downward 0 "" src/sound/voice.cpp \
  $'#include "sound/voice.h"\n#include <vector>\n#include <sys/types.h>\n#include "common/playback_state.h"\n#include "devices/device_access.h"'
run_case upward 1 "src/sound/voice.cpp:2: includes playback/tbar_player.h" src/sound/voice.cpp \
  $'#include <cstdint>\n#include "playback/tbar_player.h"'
run_case upward_in_angles 1 "src/common/record.h:1: includes app/trhythmapp.h" src/common/record.h \
  '#  include <app/trhythmapp.h>'
run_case past_the_devices 1 "src/app/main.cpp:1: includes pc/machine.h" src/app/main.cpp \
  '#include "pc/machine.h"'
run_case below_the_framework 1 "src/host/audio/mixer.cpp:1: includes pc/bus.h" src/host/audio/mixer.cpp \
  '#include "pc/bus.h"'
run_case folder_without_a_row 1 "src/extra: no row" src/extra/thing.h \
  '#include "tv/tview.h"'
run_case a_tool_in_the_program 1 "src/app/main.cpp:1: includes port_script.h, but src/app may include only" \
  tools/portplay/port_script.h '' src/app/main.cpp '#include "port_script.h"'
run_case test_support_in_the_program 1 "src/dos/files.cpp:1: includes support/temp_path.h" \
  tests/support/temp_path.h '' src/dos/files.cpp '#include "support/temp_path.h"'

# The rooms of src/host.
run_case public_headers_from_outside 0 "" src/pc/speaker.h \
  $'#include "host/audio/mixer.h"\n#include "host/midi/midi_byte_parser.h"\n#include "host/terminal/terminal_display.h"' \
  src/dos/file_replacement.cpp '#include "host/process/symbolic_links.h"'
run_case private_header_from_outside 1 "src/pc/sound_blaster.h:1: includes host/audio/wav_file.h, a private header of src/host/audio" \
  src/pc/sound_blaster.h '#include "host/audio/wav_file.h"'
run_case private_header_from_a_sibling_room 1 "src/host/midi/synth.cpp:2: includes host/audio/wav_file.h, a private header" \
  src/host/midi/synth.cpp $'#include "host/audio/mixer.h"\n#include "host/audio/wav_file.h"'
run_case private_header_in_its_room 0 "" src/host/audio/sinks.cpp \
  $'#include "host/audio/wav_file.h"\n#include "host/jack/jack_client.h"\n#include "host/realtime/thread_wake.h"'
run_case room_beyond_its_row 1 "src/host/process/ending.cpp:1: includes host/audio/mixer.h, but src/host/process may include only" \
  src/host/process/ending.cpp '#include "host/audio/mixer.h"'
run_case room_reaching_upward 1 "src/host/terminal/display.cpp:1: includes pc/vga.h" \
  src/host/terminal/display.cpp '#include "pc/vga.h"'
run_case room_without_a_row 1 "src/host/video: no row" src/host/video/frame.h '#include <cstdint>'

# The folders beside src/.
run_case tests_and_fuzz_reach_private_headers 0 "" \
  tests/host/cells_test.cpp $'#include "host/terminal/terminal_cells.h"\n#include "gif_writer.h"' \
  tools/splashgen/gif_writer.h '' \
  fuzz/key_decoder_fuzzer.cpp $'#include "host/terminal/terminal_key_decoder.h"\n#include "port_script.h"' \
  tools/portplay/port_script.h ''
run_case a_tool_reaching_a_private_header 1 "tools/render/renderer.cpp:2: includes host/midi/fluid_synth_sink.h, a private header" \
  tools/render/renderer.cpp $'#include "renderer.h"\n#include "host/midi/fluid_synth_sink.h"\n#include "app/commands.h"' \
  tools/render/renderer.h ''
run_case a_benchmark_reaching_a_private_header 1 "bench/display.cpp:1: includes host/terminal/terminal_writer.h, a private header" \
  bench/display.cpp '#include "host/terminal/terminal_writer.h"'
run_case a_benchmark_with_test_support 0 "" bench/onsets.cpp \
  $'#include "program_run.h"\n#include "support/wav_reader.h"\n#include "tv/tview.h"' \
  bench/program_run.h '' tests/support/wav_reader.h ''
run_case a_benchmark_beyond_test_support 1 "bench/memory.cpp:1: includes whole_program_support.h, but bench may include only" \
  bench/memory.cpp '#include "whole_program_support.h"' tests/program/whole_program_support.h ''
run_case a_fuzz_target_reaching_another_tool 1 "fuzz/render_fuzzer.cpp:1: includes renderer.h, but fuzz may include only" \
  fuzz/render_fuzzer.cpp '#include "renderer.h"' tools/render/renderer.h ''
run_case a_name_that_fits_several_files 1 "fuzz/f.cpp:1: includes fixture.h, which fits several files" \
  fuzz/f.cpp '#include "fixture.h"' tests/dos/fixture.h '' tests/tv/fixture.h ''
run_case code_where_there_is_none 1 "content/help/maker.cpp: code in content" content/help/maker.cpp 'int main() {}'

# The table itself stays true to the tree.
run_case a_row_names_a_missing_folder 1 "the row of src/pc names nosuch" \
  --table 's/^(\| `src\/pc` \|[^|]*\| )/\1`nosuch`, /' src/pc/bus.h ''
run_case a_row_for_a_missing_folder 1 "a row for src/host/video, which the tree does not have" \
  --table 's/^(\| `src\/host\/jack` .*)$/\1\n| `src\/host\/video` | frames | the C++ library | |/' src/pc/bus.h ''
run_case a_public_header_that_is_not_there 1 "src/host/audio has no public header mixr.h" \
  --table 's/`mixer\.h`/`mixr.h`/' src/pc/bus.h ''
run_case a_room_allowed_beyond_its_folder 1 "the row of src/host/audio allows src/pc, which the row of src/host does not" \
  --table 's/^(\| `src\/host\/audio` \|[^|]*\| )/\1`pc`, /' src/pc/bus.h ''
exit $((failures > 0))
