#!/usr/bin/env bash
# Builds the data builder with gcc and with clang (Release) and shows that both write the same
# bytes: the game's data must not depend on the compiler. Usage: scripts/compare_data_builds.sh
# [build-root]; the two trees go under build-root (build/compare by default).
set -euo pipefail
cd "$(dirname "$0")/.."
root=${1:-build/compare}
out=$(mktemp -d "${TMPDIR:-/tmp}/vumi-compare-XXXXXX")
trap 'rm -rf "$out"' EXIT
for cc in gcc clang; do
  cxx=$([ "$cc" = gcc ] && echo g++ || echo clang++)
  CC=$cc CXX=$cxx cmake -S . -B "$root/$cc" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVUMI_TESTS=OFF > /dev/null
  cmake --build "$root/$cc" --target vumi-assets -j"${JOBS:-3}" > /dev/null
  "$root/$cc/assets/vumi-assets" assets "$out/$cc" > /dev/null
done
if diff -r "$out/gcc" "$out/clang"; then
  echo "gcc and clang write the same $(find "$out/gcc" -type f | wc -l) files, byte for byte"
else
  echo "the data trees differ" >&2
  exit 1
fi
