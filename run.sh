#!/usr/bin/env bash
# Installs what is missing, builds KLOPF, assembles its program directory (run/: the binary and
# every shipped file) and starts it in this terminal from that directory.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" >/dev/null
rm -rf run/program && mkdir -p run/program
cp -r data/. run/program/
if [ -x build/src/klopf ]; then
  cp build/src/klopf run/program/
  cd run/program
  exec ./klopf
fi
# Until the desktop exists: a short groove through the port-script player.
build/tools/portplay/klopf-portplay tools/demo/drums.portscript run/demo.wav
echo "KLOPF: the desktop is not built yet; the demo groove is in run/demo.wav"
