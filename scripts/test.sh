#!/usr/bin/env bash
# Builds everything and runs every test: the unit tests, the launcher's GUI tests (on a virtual
# display when there is no screen), the fuzz corpus replays, an install used by a consumer project,
# and the Qt-free suites (the map control's core among them) again under AddressSanitizer and
# UndefinedBehaviorSanitizer, with the Qt suites of the drawing layer and the map control.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs=$(nproc)
# CI holds the build to no warnings at all; a developer's newer compiler may warn first.
werror=OFF
if [ -n "${CI:-}" ]; then werror=ON; fi
export jobs  # run_ctest also runs inside xvfb-run's shell
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMO_WERROR="$werror" >/dev/null
cmake --build build -j "$jobs"

# WebEngine runs as root here and there is no GPU: tests only, the product keeps its sandbox.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu"

run_ctest() { ctest --test-dir "$1" --output-on-failure -j "$jobs" --timeout 300; }
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1280x1024x24" bash -c "$(declare -f run_ctest); run_ctest build" 
else
  run_ctest build
fi

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DVELMO_SANITIZE=ON -DVELMO_BUILD_GUI=OFF -DVELMO_BUILD_BENCH=OFF -DVELMO_WERROR="$werror" >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_ctest build-asan

# The Qt suites of the drawing layer and the map control (among their tests the landmark pass
# under handlers that change the list, and symbols, captions and fonts of hostile sizes) again in
# a small sanitized build of their own: those two test programs only, painting off screen.
cmake -S . -B build-asan-gui -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DVELMO_SANITIZE=ON -DVELMO_BUILD_BENCH=OFF -DVELMO_WERROR="$werror" >/dev/null
cmake --build build-asan-gui -j "$jobs" --target test_platform test_geomap
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 QT_QPA_PLATFORM=offscreen \
  ctest --test-dir build-asan-gui --output-on-failure -j "$jobs" --timeout 300 --no-tests=error \
  -L '^(platform|geomap)$'
