#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test Zorbith. Safe to run again.
set -euo pipefail

pkgs=(
    cmake ninja-build g++ pkg-config ccache python3 clang-format
    qt6-base-dev qt6-base-dev-tools libqt6svg6
    libpugixml-dev libsqlite3-dev
    libxcb1-dev libxcb-keysyms1-dev libgl-dev
    libbenchmark-dev
    xvfb xauth openbox trayer xdotool x11-utils imagemagick fonts-dejavu-core xdg-utils
)

missing=()
for p in "${pkgs[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
