#!/usr/bin/env bash
# The Debian packages ./play.sh installs on a bare Debian 12: apt's answer for the player's set
# (scripts/setup.sh) on a system with nothing installed, less the packages every Debian system has
# (priority required). With --test, for ./test.sh's set. Needs apt's package lists (apt-get update).
set -euo pipefail
cd "$(dirname "$0")/.."
set_option=${1:-}
echo "player_packages.sh: asking apt what the set-up installs on a system with nothing installed" \
  "(about a minute)" >&2
packages=$(bash -c 'PACKAGES=(); TEST_PACKAGES=(); DEV_PACKAGES=(); eval "$(sed -n "/^PACKAGES=(/,/^DEV_PACKAGES=/p" scripts/setup.sh)"
  [ "$0" = --test ] && PACKAGES+=("${TEST_PACKAGES[@]}"); echo "${PACKAGES[@]}"' "$set_option")
empty=$(mktemp)
trap 'rm -f "$empty"' EXIT
apt-get -s -o Dir::State::status="$empty" install --no-install-recommends $packages 2>/dev/null |
  awk '/^Inst/ {print $2}' | sort -u > "$empty.all"
apt-cache show $(cat "$empty.all") 2>/dev/null |
  awk '/^Package:/ {p = $2} /^Priority: required/ {print p}' | sort -u > "$empty.required"
comm -23 "$empty.all" "$empty.required" | tee "$empty.list"
echo "$(wc -l < "$empty.list") packages" >&2
rm -f "$empty.all" "$empty.required" "$empty.list"
