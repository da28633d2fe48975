#!/usr/bin/env bash
# Runs every fuzz target of BUILD_DIR at once, each on its seeds: the shipped files of
# PROGRAM_DIR and the project's own scripts and key sequences. Further arguments go to every
# target after its own options (default: -max_total_time=3), so they can override them. New
# inputs go to a scratch corpus that is removed afterwards. Exit code 1 when a target found a
# fault; its report and input stay in BUILD_DIR/fuzz/findings.
#
#   fuzz/run.sh BUILD_DIR PROGRAM_DIR [LIBFUZZER OPTIONS...]
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
build="$(cd "$1" && pwd)"
program="$(cd "$2" && pwd)"
shift 2
options=("$@")
[ ${#options[@]} -eq 0 ] && options=(-max_total_time=3)

# target: its seed files
declare -A seeds=(
  [bar_file_fuzzer]="$program/*.TKT $program/*.tkt"
  [start_settings_fuzzer]="$program/KLOPF.SIC $program/klopf.sic"
  [voc_file_fuzzer]="$program/*.voc $program/*.VOC"
  [text_viewer_fuzzer]="$program/*.HLP $program/*.LES"
  [key_decoder_fuzzer]="$here/seeds/key_decoder/*"
  [port_script_fuzzer]="$here/seeds/port_script/* $root/tools/demo/*.portscript $root/tests/sound_hardware/*.portscript"
  [song_file_fuzzer]="$program/*.sng $program/*.SNG $here/seeds/song_file/*"
  [midi_input_fuzzer]="$here/seeds/midi_input/*"
  [midi_clock_reader_fuzzer]="$here/seeds/midi_clock_reader/*"
  [gif_file_fuzzer]="$program/*.gif $program/*.GIF"
  [practice_settings_fuzzer]="$here/seeds/practice_settings/*"
  [practice_log_fuzzer]="$here/seeds/practice_log/*"
)

# target: its own options. Each reader may grow its inputs to where its limits lie, far beyond
# the seeds: 20,000 bars of 16 steps (2.5 MB), 100,000 lines of text or settings (5 MB), a
# picture of more than its 64,000 pixels, samples beyond the 2,501 a voice holds; lengths are
# not held back (-len_control=0: held back, 220,000 inputs stayed within the largest seed).
# Comparison tracing (-use_cmp) is on; the value profile found no more edges in the text readers.
# The others keep libFuzzer's 4,096 bytes, beyond their limits (a song has 24 records of 9
# bytes).
declare -A target_options=(
  [bar_file_fuzzer]="-max_len=3000000 -len_control=0 -use_cmp=1"
  [start_settings_fuzzer]="-max_len=6000000 -len_control=0 -use_cmp=1"
  [text_viewer_fuzzer]="-max_len=6000000 -len_control=0 -use_cmp=1"
  [voc_file_fuzzer]="-max_len=65536 -len_control=0 -use_cmp=1"
  [gif_file_fuzzer]="-max_len=262144 -len_control=0 -use_cmp=1"
  [practice_log_fuzzer]="-max_len=6000000 -len_control=0 -use_cmp=1"
)

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
findings="$build/fuzz/findings"
mkdir -p "$findings"
run_target() {
  local target="$1" binary="$build/fuzz/$1" work="$scratch/$1"
  mkdir -p "$work/corpus" "$work/seeds"
  for seed in ${seeds[$target]}; do
    [ -f "$seed" ] && cp "$seed" "$work/seeds/"
  done
  local own=(${target_options[$target]:-})
  [ -f "$here/dictionaries/$target.dict" ] && own+=(-dict="$here/dictionaries/$target.dict")
  # The corpus folders as relative paths, as a user may give them: a target reads them wherever
  # it keeps its own files.
  if (cd "$work" && "$binary" "${own[@]}" "${options[@]}" -artifact_prefix="$findings/$target-" corpus seeds >log 2>&1); then
    echo "$target: $(grep -E '^Done|^#[0-9]+.*DONE' "$work/log" | tail -1)"
  else
    cp "$work/log" "$findings/$target.log"
    echo "$target: FAULT, see $findings/$target.log"
    return 1
  fi
}

pids=()
for target in "${!seeds[@]}"; do
  [ -x "$build/fuzz/$target" ] || continue
  run_target "$target" &
  pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do
  wait "$pid" || failed=1
done
exit $failed
