#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

# The real-window tests run under their own Xvfb and look at it with these;
# the desktop tests check the menu entry and the AppStream file with
# appstream and desktop-file-utils, and make and check the Debian package with
# dpkg-dev, file and lintian (cpack finds the libraries' packages with
# dpkg-shlibdeps and file); the accessibility test reads the program through
# AT-SPI on a D-Bus session of its own, with Debian's Python bindings; the
# discovery tests start a system bus and an Avahi daemon of their own; the
# vanished-partner test makes its partner vanish with ip and nft; the Wayland
# test runs the game on a headless Weston through Qt's Wayland plugin; the
# attention test reads the window manager's (openbox) state of a window; the
# speech test runs the screen reader Orca, speaking through speech-dispatcher
# into libao's null output; the router tests run a real miniupnpd.
TEST_PACKAGES=(xvfb xauth xdotool x11-utils imagemagick appstream desktop-file-utils
    dpkg-dev file lintian
    dbus dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0 avahi-daemon avahi-utils
    iproute2 nftables weston qt6-wayland openbox miniupnpd-nftables
    orca speech-dispatcher espeak-ng speech-dispatcher-espeak-ng libao4)
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

# The benchmarks are built by a plain cmake build and run by hand;
# leaving them out here keeps the whole run well inside the time CI has.
configure_and_build build -DBUILD_TESTING=ON -DPLINTRA_BENCHMARKS=OFF
say "Running the tests"
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(jobs_count)")

# The same tests once more, built with AddressSanitizer and UndefinedBehaviorSanitizer,
# each run once: a test that passes only at a second try hides a fault. It is
# built at -O1 with line tables, as the sanitizers' own guides suggest: the
# reports keep their file and line, and the build takes less time.
configure_and_build build-asan -DPLINTRA_SANITIZE=ON -DBUILD_TESTING=ON -DPLINTRA_BENCHMARKS=OFF \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1"
say "Running the tests with AddressSanitizer and UndefinedBehaviorSanitizer"
(sanitizer_environment && cd build-asan \
    && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(jobs_count)")
