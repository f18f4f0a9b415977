#!/usr/bin/env bash
# Installs what the build, the data builder and the tests use on a Debian 12 machine: every tool a
# test calls is here, and a test whose tool is missing fails rather than skips.
set -euo pipefail
PACKAGES=(cmake ninja-build g++ clang pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          libsdl2-dev libsdl2-mixer-dev libx11-dev libxcb1-dev fluid-soundfont-gm libvorbis-dev libsndfile1-dev libfluidsynth-dev zlib1g-dev
          qt6-base-dev fonts-ipafont-gothic xfonts-base xfonts-intl-japanese
          xvfb xauth xdotool x11-utils openbox ccache python3-mido bindfs)
missing=()
# --dev: also the formatter a contributor runs on what they touched, and the tools to look at the
# real window (xwd, ImageMagick) and to measure what the disk audio driver wrote (sox).
case "${1:-}" in
  "") ;;
  --dev) PACKAGES+=(clang-format x11-apps imagemagick sox) ;;
  *) echo "usage: scripts/setup.sh [--dev]" >&2; exit 2 ;;
esac
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq || true
    apt-get install -y --no-install-recommends "${missing[@]}"
  else
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
fi
