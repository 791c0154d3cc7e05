#!/usr/bin/env bash
# Installs, with apt-get, what building, running and testing Pellucine needs,
# only when something is missing. With --clang, also clang with its sanitizer
# and libFuzzer runtimes and the symbolizer for their reports. Xvfb, openbox
# and the X tools let tests drive the windows under a real X server with a
# window manager.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools libgl1-mesa-dev libpng-dev libjpeg-dev
  libgtest-dev googletest libbenchmark-dev
  xdg-utils adwaita-icon-theme hicolor-icon-theme fonts-dejavu-core
  file
  xvfb openbox xdotool x11-utils
)
if [ "${1:-}" = "--clang" ]; then
  packages+=(clang libclang-rt-14-dev llvm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
