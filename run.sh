#!/usr/bin/env bash
# Installs what is missing, builds KLOPF, assembles its program directory (run/program: the
# binary and every shipped file) and starts it in this terminal from that directory.
# Files already in the program directory stay as they are: the bars and settings stored there
# are the user's.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" >/dev/null
mkdir -p run/program
cp -rn build/program/. run/program/
cp build/src/klopf run/program/klopf
cd run/program
exec ./klopf
