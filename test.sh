#!/usr/bin/env bash
# Builds the test build (AddressSanitizer and UndefinedBehaviorSanitizer) and runs every test.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/tools/setup.sh" test
cmake -S "$top" -B "$top/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVEN_TESTS=ON -DTAVEN_SANITIZE=ON >/dev/null
cmake --build "$top/build/test" -j "$(nproc)"
cd "$top/build/test"
ctest --output-on-failure -j "$(nproc)" </dev/null
