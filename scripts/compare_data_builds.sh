#!/usr/bin/env bash
# Builds the data builder with gcc and with clang (Release) and shows that both write the same
# bytes: the game's data must not depend on the compiler. Usage: scripts/compare_data_builds.sh
# [build-root]; the two trees go under build-root (build/compare by default). A first run takes
# some minutes (JOBS, 3, compile at once), most of it the two builds; each step is said as it
# begins.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/need_tools.sh
. scripts/need_tools.sh
need_tools cmake ninja gcc g++ clang clang++
root=${1:-build/compare}
out=$(mktemp -d "${TMPDIR:-/tmp}/vumi-compare-XXXXXX")
trap 'rm -rf "$out"' EXIT
for cc in gcc clang; do
  cxx=$([ "$cc" = gcc ] && echo g++ || echo clang++)
  echo "$cc: configuring $root/$cc" >&2
  CC=$cc CXX=$cxx cmake -S . -B "$root/$cc" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVUMI_TESTS=OFF > /dev/null
  echo "$cc: building the data builder and the libraries it links, ${JOBS:-3} compiles at once" \
    "(minutes the first time, quiet until done)" >&2
  cmake --build "$root/$cc" --target vumi-assets -j"${JOBS:-3}" > /dev/null
  echo "$cc: writing the data" >&2
  "$root/$cc/assets/vumi-assets" assets "$out/$cc" > /dev/null
done
if diff -r "$out/gcc" "$out/clang"; then
  echo "gcc and clang write the same $(find "$out/gcc" -type f | wc -l) files, byte for byte"
else
  echo "the data trees differ" >&2
  exit 1
fi
