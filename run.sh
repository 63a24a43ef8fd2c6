#!/usr/bin/env bash
# Builds taven (release) and runs it on an input file: the shipped example unless one is given.
# The example runs in build/example/, so its outputs never land in the source tree.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/tools/setup.sh" build
cmake -S "$top" -B "$top/build/release" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$top/build/release" -j "$(nproc)" >/dev/null
taven="$top/build/release/taven"
if [ $# -gt 0 ]; then
  exec "$taven" "$@"
fi
work="$top/build/example"
rm -rf "$work"
mkdir -p "$work"
cp "$top/examples/namibian-hake.inp" "$work/"
cd "$work"
"$taven" namibian-hake.inp </dev/null
echo
echo "Report: $work/namibian-hake.fit"
