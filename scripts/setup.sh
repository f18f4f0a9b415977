#!/usr/bin/env bash
# Installs what is missing on a Debian 12 machine, in sets:
#   scripts/setup.sh         what the game and vumicfg need to build and run (./play.sh)
#   scripts/setup.sh --test  that, and every tool a test calls (./test.sh): a test whose tool is
#                            missing fails rather than skips; and clang's runtimes and symbolizer,
#                            for a clang tree (the README's fuzz tree)
#   scripts/setup.sh --dev   that, and the formatter a contributor runs on what they touched, and
#                            what the scripts of bench/ and HACKING's recipes call besides: the
#                            tools to look at the real window (xwd, ImageMagick), to measure what
#                            the disk audio driver wrote (sox) and to count the mixer's
#                            instructions (valgrind's callgrind), and Python for their figures
set -euo pipefail
# The build and the data builder; SDL2's decoration plugin draws the window's frame on Wayland;
# the General MIDI soundfont plays and renders the music; the fonts show the Japanese texts.
PACKAGES=(cmake ninja-build g++ pkg-config
          libsdl2-dev libsdl2-mixer-dev libx11-dev libxcb1-dev libasound2-dev libfluidsynth-dev libvorbis-dev zlib1g-dev
          qt6-base-dev libdecor-0-plugin-1-cairo
          fluid-soundfont-gm fonts-ipafont-gothic xfonts-base xfonts-intl-japanese)
TEST_PACKAGES=(clang libgtest-dev libgmock-dev libbenchmark-dev libsndfile1-dev ccache python3-mido
               xvfb xauth xdotool x11-utils openbox)
# The sources localedef builds a locale from: a suite shows the game's box in a locale of another
# character set than UTF-8, which a bare system does not have.
TEST_PACKAGES+=(locales)
DEV_PACKAGES=(clang-format x11-apps imagemagick sox valgrind python3)
# The runtimes of clang's sanitizers and libFuzzer, and the symbolizer that names the functions and
# lines in their reports: clang only recommends them, and recommendations are not installed.
TEST_PACKAGES+=(libclang-rt-dev llvm)
case "${1:-}" in
  "") ;;
  --test) PACKAGES+=("${TEST_PACKAGES[@]}") ;;
  --dev) PACKAGES+=("${TEST_PACKAGES[@]}" "${DEV_PACKAGES[@]}") ;;
  *) echo "usage: scripts/setup.sh [--test | --dev]" >&2; exit 2 ;;
esac
# One query for all of them: a start with nothing to install stays quick.
installed=$(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${PACKAGES[@]}" 2>/dev/null || true)
missing=()
for p in "${PACKAGES[@]}"; do
  grep -qx "$p installed" <<<"$installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq || true
    apt-get install -y --no-install-recommends "${missing[@]}"
  else
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
    echo "Then run the command you ran (./play.sh, ./test.sh or scripts/setup.sh) again." >&2
    exit 1
  fi
fi
