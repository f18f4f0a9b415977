#!/usr/bin/env bash
# How long ./play.sh takes to show the game's window when there is nothing to build: the set-up's
# check, the build's check and the game's start, on a private Xvfb display (on :N with
# PLAY_DISPLAY=N, else a free one). Run it from the repository's root after one ./play.sh has
# built the tree; it plays in build/release/run/ as ./play.sh does, and ends the game as a logout
# would (the scores and settings are written as at any end). Prints the seconds of each of ROUNDS starts (default 5).
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-5}
runtime=$(mktemp -d)
# shellcheck source=bench/xvfb.sh
. bench/xvfb.sh
trap 'kill $xvfb_pid 2>/dev/null; rm -rf "$runtime"' EXIT
start_xvfb "$runtime" 1024x768x24 "${PLAY_DISPLAY:-}"
for ((i = 0; i < rounds; i++)); do
  start=$(date +%s.%N)
  DISPLAY=$display SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=$runtime ./play.sh >/dev/null 2>&1 &
  game=$!
  DISPLAY=$display xdotool search --sync --name '^ZORVEK/MALTHEN' >/dev/null
  end=$(date +%s.%N)
  echo "play.sh to the game's window: $(awk "BEGIN { printf \"%.2f\", $end - $start }") s"
  kill -TERM $game
  wait $game || true
done
