#!/usr/bin/env bash
# Installs everything the build, the program and the tests need on a fresh Debian 12 machine.
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  build-essential cmake ninja-build pkg-config git curl ca-certificates python3 python3-scipy
  clang libclang-rt-14-dev clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libxml2-dev libxml2-utils libbrotli-dev libicu-dev tzdata units
  nlohmann-json3-dev rapidjson-dev libcurl4-openssl-dev libsodium-dev libsecret-1-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev librsvg2-common
  xvfb xauth x11-utils xdotool imagemagick
  ffmpeg gstreamer1.0-libav gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  chromium gnome-keyring dbus dbus-x11 libsecret-tools
  fonts-noto-color-emoji fonts-noto-cjk python3-gi gir1.2-atspi-2.0 at-spi2-core
  nginx-light minisign openssl
  geographiclib-tools
  locales
)
# The machine image brings Node.js 20 with npm; Debian's own is only a fall-back.
command -v npm >/dev/null || APT_PACKAGES+=(nodejs npm)

missing=()
for p in "${APT_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The value-text tests run under a German locale to show that texts do not follow the locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi

# Node from the machine may already be newer than Debian's; npm ci only needs the lock file.
if [ -f src-frontend/package-lock.json ]; then
  (cd src-frontend && npm ci --no-audit --no-fund --loglevel=error)
fi

# What scripts/run.sh compares to skip this script when nothing it depends on has changed.
mkdir -p build
bash scripts/setup_stamp.sh > build/setup.stamp
