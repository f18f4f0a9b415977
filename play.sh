#!/usr/bin/env bash
# Installs what is missing, builds the Release tree (the game and the settings program vumicfg)
# and its data, and starts the game. With nothing to build it starts at once: a configured tree is
# not configured again (ninja runs CMake itself when a CMake file has changed).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
if [ ! -f build/release/build.ninja ]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVUMI_TESTS=OFF
fi
cmake --build build/release
cd build/release/run
exec ../vumi "$@"
