#!/usr/bin/env bash
# Installs the distribution packages the build and the tests need, when any is missing.
# Quiet and quick when everything is in place. Usage: tools/setup.sh [build|test]
set -euo pipefail
need=()
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
for pkg in g++ cmake make; do have_pkg "$pkg" || need+=("$pkg"); done
# tavenpw (the window) needs Qt 6 Widgets with its platform plugins and a font that Qt reports as
# fixed pitch (DejaVu Sans Mono; Noto Sans Mono, the monospace font of many desktops, is not one);
# its tests also need Xvfb and the X protocol library, with which they close the window as a
# window manager does. A build goes on without them, the tests do not.
window_pkgs=(qt6-base-dev qt6-qpa-plugins fonts-dejavu-core)
want=()
if [ "${1:-build}" = test ]; then
  for pkg in libgtest-dev libgmock-dev libbenchmark-dev r-base-core "${window_pkgs[@]}" libxcb1-dev xvfb xauth; do
    have_pkg "$pkg" || need+=("$pkg")
  done
else
  for pkg in "${window_pkgs[@]}"; do have_pkg "$pkg" || want+=("$pkg"); done
fi
sudo_cmd=""
if [ "$(id -u)" != 0 ]; then sudo_cmd="sudo"; fi
updated=no
install() {
  if [ $updated = no ]; then $sudo_cmd apt-get update -qq; updated=yes; fi
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "$@" >/dev/null
}
if [ ${#need[@]} -gt 0 ]; then
  echo "Installing: ${need[*]}"
  install "${need[@]}"
fi
if [ ${#want[@]} -gt 0 ]; then
  echo "Installing for tavenpw: ${want[*]}"
  install "${want[@]}" || echo "Could not install ${want[*]}: tavenpw will not be built."
fi
