#!/usr/bin/env bash
# Installs what the program needs, builds the program and its shipped files (not the tests and
# benchmarks: ./test.sh builds those), assembles its program directory run/program and starts
# it in this terminal from there.
# In run/program a missing shipped file is copied in, a help text, lesson or the picture that
# is still the copy put there before is renewed when the build changed it (so that the
# installation check holds), and every other file stays as it is: the user's samples, bar
# files, songs and klopf.ini (see klopf-programdir).
set -euo pipefail
cd "$(dirname "$0")"

phase() { echo "run.sh: $*"; }

# The build's own progress, its percentage: in place on a terminal, else a line every 10 %.
# Its other output lines are left out; compiler errors come on stderr.
show_progress() {
  local tty=0
  [ -t 1 ] && tty=1
  awk -v tty="$tty" -v last=-1 '
    match($0, /^\[ *[0-9]+%\]/) { p = substr($0, RSTART + 1, RLENGTH - 3) + 0 }
    match($0, /^\[[0-9]+\/[0-9]+\]/) { split(substr($0, 2, RLENGTH - 2), n, "/"); p = int(100 * n[1] / n[2]) }
    p == "" { next }
    tty { printf "\r  %3d %%", p; fflush(); shown = 1 }
    !tty && int(p / 10) != last { printf "  %3d %%\n", p; fflush(); last = int(p / 10) }
    { p = "" }
    END { if (shown) printf "\n" }'
}

phase "checking the packages the program needs"
scripts/install-deps.sh program
if [ ! -f build/CMakeCache.txt ]; then
  # A first build without the tests; ./test.sh turns them on in the same directory.
  phase "configuring the build in build/"
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKLOPF_TESTS=OFF -DKLOPF_BENCHMARKS=OFF >/dev/null
fi
phase "building the program ($(nproc) jobs)"
cmake --build build -j"$(nproc)" --target klopf_and_files | show_progress
phase "assembling run/program"
build/tools/programdir/klopf-programdir build/program run/program
cp build/src/klopf run/program/klopf.new
mv run/program/klopf.new run/program/klopf
phase "starting KLOPF"
cd run/program
exec ./klopf
