#!/usr/bin/env bash
# Installs the distribution packages the build and the tests need, when any is missing.
# Quiet and quick when everything is in place. Usage: tools/setup.sh [build|test]
set -euo pipefail
need=()
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
for pkg in g++ cmake make; do have_pkg "$pkg" || need+=("$pkg"); done
if [ "${1:-build}" = test ]; then
  for pkg in libgtest-dev libgmock-dev libbenchmark-dev r-base-core; do have_pkg "$pkg" || need+=("$pkg"); done
fi
if [ ${#need[@]} -gt 0 ]; then
  echo "Installing: ${need[*]}"
  sudo_cmd=""
  if [ "$(id -u)" != 0 ]; then sudo_cmd="sudo"; fi
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${need[@]}" >/dev/null
fi
