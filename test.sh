#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# KLOPF_SANITIZE=1 builds with AddressSanitizer and UndefinedBehaviorSanitizer in build-sanitize/.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
if [ "${KLOPF_SANITIZE:-0}" = 1 ]; then
  dir=build-sanitize
  flags=(-DKLOPF_SANITIZE=ON -DKLOPF_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=Debug)
else
  dir=build
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
fi
werror=OFF
[ "${CI:-}" = true ] && werror=ON
cmake -S . -B "$dir" -DKLOPF_WERROR=$werror "${flags[@]}" >/dev/null
cmake --build "$dir" -j"$(nproc)"
cd "$dir"
ctest --output-on-failure -j"$(nproc)"
