#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# KLOPF_SANITIZE=1 builds with AddressSanitizer and UndefinedBehaviorSanitizer in build-sanitize/.
# Then, where clang has libFuzzer, the fuzz targets are built in build-fuzz/ and each runs for a
# few seconds on its seeds.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh all
if [ "${KLOPF_SANITIZE:-0}" = 1 ]; then
  dir=build-sanitize
  flags=(-DKLOPF_SANITIZE=ON -DKLOPF_TESTS=ON -DKLOPF_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=Debug)
else
  dir=build
  # The tests and benchmarks on, also where ./run.sh made build/ without them.
  flags=(-DKLOPF_TESTS=ON -DKLOPF_BENCHMARKS=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo)
fi
werror=OFF
[ "${CI:-}" = true ] && werror=ON
cmake -S . -B "$dir" -DKLOPF_WERROR=$werror "${flags[@]}" >/dev/null
cmake --build "$dir" -j"$(nproc)"
(cd "$dir" && ctest --output-on-failure -j"$(nproc)")
fuzzer_check='extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }'
if command -v clang++ >/dev/null && echo "$fuzzer_check" | clang++ -x c++ -fsanitize=fuzzer - -o /dev/null 2>/dev/null; then
  CXX=clang++ cmake -S . -B build-fuzz -DKLOPF_FUZZ=ON -DKLOPF_TESTS=OFF -DKLOPF_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build-fuzz -j"$(nproc)" --target fuzz
  fuzz/run.sh build-fuzz "$dir/program"
fi
