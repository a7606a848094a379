#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and starts the game.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

ensure_packages "${BUILD_PACKAGES[@]}"
# Only the game and its intro: the tests, the benchmarks and the fuzz
# replays are test.sh's.
configure build -DBUILD_TESTING=OFF -DPLINTRA_BENCHMARKS=OFF
build build plintra intro_file
say "Starting build/plintra"
exec ./build/plintra
