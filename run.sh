#!/usr/bin/env bash
# Builds taven (release) and runs it on an input file: the shipped example unless one is given.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/tools/setup.sh" build
cmake -S "$top" -B "$top/build/release" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$top/build/release" -j "$(nproc)" >/dev/null
echo "Built $top/build/release/taven"
