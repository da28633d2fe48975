#!/usr/bin/env bash
# Installs the Debian packages KLOPF needs: `program` what building and running the program
# needs (./run.sh), `all` (the default) that and what the tests, benchmarks and fuzz targets
# need (./test.sh).
# Idempotent: when everything is there it prints nothing and changes nothing.
set -euo pipefail

set_name=${1:-all}
case "$set_name" in
  program | all) ;;
  *) echo "usage: $0 [program|all]" >&2; exit 2 ;;
esac

# One package a line, so that additions merge cleanly.
program_packages=(
  g++
  cmake
  make
  pkg-config
  libpulse-dev           # audio output to the desktop's sound server
  libpipewire-0.3-dev    # audio output to a PipeWire daemon, natively
  libsdl2-dev            # audio output where no sound server answers
  libadplug-dev          # OPL2 FM chip emulation
  libfluidsynth-dev      # built-in General MIDI synthesizer
  timgm6mb-soundfont     # small General MIDI sound font for it
  libsamplerate0-dev     # resampling of the card's sample output
  libasound2-dev         # ALSA sequencer MIDI output
  # JACK audio and MIDI ports; libjack-jackd2-dev replaces the older libjack-dev that
  # libfluidsynth-dev pulls in
  libjack-jackd2-dev
  libncurses-dev         # the terminal display
)
test_packages=(
  libgtest-dev           # the tests
  libgmock-dev
  googletest
  libbenchmark-dev
  tmux                   # end-to-end terminal tests
  pulseaudio             # a private sound server that the audio tests start
  pulseaudio-utils
  pipewire               # a private PipeWire daemon that the audio tests start
  pipewire-bin
  wireplumber            # its session manager, which links the streams
  dbus-daemon            # the private session bus WirePlumber talks on
  jackd2                 # a private JACK server that the JACK tests start
  clang                  # the fuzz targets (libFuzzer with the sanitizers)
  libclang-rt-14-dev
)

packages=("${program_packages[@]}")
[ "$set_name" = all ] && packages+=("${test_packages[@]}")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
