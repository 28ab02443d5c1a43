#!/usr/bin/env bash
# Installs every Debian package that building, testing, fuzzing and benchmarking Velmo need.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev
  qt6-base-dev qt6-webengine-dev qt6-tools-dev libgl-dev
  libjpeg62-turbo-dev libpugixml-dev nlohmann-json3-dev libzip-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-apps imagemagick poppler-utils
  libgeographiclib-dev liblapacke-dev libeigen3-dev
  proj-bin libproj-dev gdal-bin
  gmt gmt-gshhg-low ghostscript
  fonts-dejavu-core locales
)

# The file tests write and read numbers under a locale with a decimal comma as well.
test_locale=es_ES.UTF-8

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
has_locale() { locale -a 2>/dev/null | grep -qix 'es_ES.utf8'; }
[ ${#missing[@]} -eq 0 ] && has_locale && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if ! has_locale; then
  echo "Generating the locale $test_locale"
  "${sudo_cmd[@]}" localedef -i es_ES -f UTF-8 "$test_locale"
fi
