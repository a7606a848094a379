#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

# The real-window tests run under their own Xvfb and look at it with these.
TEST_PACKAGES=(xvfb xauth xdotool x11-utils imagemagick)
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

configure_and_build build
say "Running the tests"
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(jobs_count)")
