#!/usr/bin/env bash
# Builds the test build (AddressSanitizer and UndefinedBehaviorSanitizer) and runs every test.
# The benchmark programs are built too, so that they keep compiling; they are not run here.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/tools/setup.sh" test
# Line tables only (-g1): sanitizer reports still name files and lines, and the build takes about
# a quarter less time than with full debug information.
cmake -S "$top" -B "$top/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" \
  -DTAVEN_TESTS=ON -DTAVEN_SANITIZE=ON -DTAVEN_BENCH=ON >/dev/null
# Compile jobs and test jobs: CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL when they are set
# and not empty, else one per core.
cmake --build "$top/build/test" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
cd "$top/build/test"
ctest --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}" </dev/null
