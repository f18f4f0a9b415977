#!/usr/bin/env bash
# Installs what is missing, builds the Release tree (the game and the settings program vumicfg)
# and its data, and starts the game.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVUMI_TESTS=OFF
cmake --build build/release
cd build/release/run
exec ../vumi "$@"
