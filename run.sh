#!/usr/bin/env bash
# Installs what is missing, builds KLOPF, assembles its program directory (run/program: the
# binary and every shipped file) and starts it in this terminal from that directory.
# The user's files in the program directory stay as they are: bar files other than lessons
# (config.tkt, ZUFALL.TKT), songs and klopf.ini. The program's own files (help texts, lessons,
# samples, picture, klopf.sic) are renewed from the build, so that the installation check
# holds after an update.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" >/dev/null
mkdir -p run/program
for shipped in build/program/*; do
  name=$(basename "$shipped")
  upper=${name^^}
  if [[ $upper == *.TKT && $upper != *LESSON* ]]; then
    cp -n "$shipped" run/program/
  else
    cmp -s "$shipped" "run/program/$name" || cp "$shipped" run/program/
  fi
done
cp build/src/klopf run/program/klopf
cd run/program
exec ./klopf
