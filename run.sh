#!/usr/bin/env bash
# Builds the programs (release) and runs taven on an input file when one is given. Without one it
# runs the shipped examples in build/example/ (their outputs never land in the source tree): the
# fit of the Namibian hake data, its bootstrap, and tavenp projecting the bootstrap's BIO file.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/tools/setup.sh" build
# Configuration says when it leaves tavenpw out (no Qt 6 Widgets, or switched off), and why.
configured=$(cmake -S "$top" -B "$top/build/release" -DCMAKE_BUILD_TYPE=Release)
# Compile jobs: CMAKE_BUILD_PARALLEL_LEVEL when it is set and not empty, else one per core.
cmake --build "$top/build/release" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" >/dev/null
window_left_out=$(sed -n 's/^-- \(.*tavenpw is not built.*\)$/\1/p' <<<"$configured")
if [ -n "$window_left_out" ]; then
  echo "$window_left_out"
fi
if [ $# -gt 0 ]; then
  exec "$top/build/release/taven" "$@"
fi
work="$top/build/example"
cd "$top"
# The example runs replace the copies of the examples and their own outputs (a question whether to
# replace a report takes its default answer, yes) and leave every other file in build/example as
# it is: the guide has users keep files of their own there, so nothing here removes a folder.
# The first run of docs/guide.md (section 2), command for command (tests/guide_test.cpp checks it):
mkdir -p build/example
cp examples/namibian-hake.inp examples/namibian-hake-bootstrap.inp examples/namibian-hake-projection.ctl build/example/
cd build/example
../release/taven namibian-hake.inp </dev/null
../release/taven namibian-hake-bootstrap.inp </dev/null
../release/tavenp namibian-hake-projection.ctl </dev/null
# End of the first run.
echo
echo "Fit report:        $work/namibian-hake.fit (table file namibian-hake.prn, R data namibian-hake.rdat)"
echo "Bootstrap report:  $work/namibian-hake-bootstrap.bot (BIO file namibian-hake-bootstrap.bio, R data namibian-hake-bootstrap.rdatb)"
echo "Projection report: $work/namibian-hake-projection.prj (trajectories namibian-hake-projection.prb, R data namibian-hake-projection.rdat)"
if [ -z "$window_left_out" ]; then
  echo "Window program:    $top/build/release/tavenpw (tavenp in a window: tavenpw namibian-hake-projection.ctl in $work)"
fi
