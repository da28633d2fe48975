#!/usr/bin/env bash
# Installs every Debian package that building, running and testing KLOPF needs.
# Idempotent: when everything is there it prints nothing and changes nothing.
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  libsdl2-dev            # audio output
  libadplug-dev          # OPL2 FM chip emulation
  libfluidsynth-dev      # built-in General MIDI synthesizer
  timgm6mb-soundfont     # small General MIDI sound font for it
  libsamplerate0-dev     # resampling of the card's sample output
  libasound2-dev         # ALSA sequencer MIDI output
  # JACK audio and MIDI ports, and the server the tests start; libjack-jackd2-dev replaces
  # the older libjack-dev that libfluidsynth-dev pulls in
  jackd2 libjack-jackd2-dev
  libncurses-dev         # the terminal display
  libgtest-dev libgmock-dev googletest
  libbenchmark-dev
  tmux                   # end-to-end terminal tests
  clang libclang-rt-14-dev  # the fuzz targets (libFuzzer with the sanitizers)
)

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
