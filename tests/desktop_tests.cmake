# SPDX-License-Identifier: GPL-3.0-or-later
# desktop tests: the menu entry and the AppStream description, the theme
# icons, the fonts, drawing on a screen scaled by two, and the release folder
# run from elsewhere on a real X server. desktop-file-validate and appstreamcli
# come with test.sh's packages.

add_test(NAME desktop_entry_valid COMMAND desktop-file-validate ${PLINTRA_DESKTOP_FILE})
set_tests_properties(desktop_entry_valid PROPERTIES FAIL_REGULAR_EXPRESSION "(error|warning):")
add_test(NAME desktop_metainfo_valid COMMAND appstreamcli validate --pedantic --no-net ${PLINTRA_METAINFO_FILE})
# With the network too: an address in the description must be reachable.
add_test(NAME desktop_metainfo_valid_online COMMAND appstreamcli validate --pedantic ${PLINTRA_METAINFO_FILE})
plintra_test_conventions(desktop_entry_valid desktop_metainfo_valid desktop_metainfo_valid_online)

plintra_add_test(desktop_look SOURCES desktop/desktop_look_test.cpp)
target_compile_definitions(desktop_look PRIVATE PLINTRA_ICON_DIR="${PLINTRA_DESKTOP_DIR}/icons/hicolor")
add_dependencies(desktop_look desktop_icons)

# Installs the build as the portable folder and as the standard tree below
# /usr in a DESTDIR, and starts those copies, which listen on the game's port.
# The install script installs only the portable folder, as cpack -G TGZ does.
set(PLINTRA_PORTABLE_INSTALL_SCRIPT ${CMAKE_CURRENT_BINARY_DIR}/install_portable_component.cmake)
file(CONFIGURE OUTPUT ${PLINTRA_PORTABLE_INSTALL_SCRIPT} CONTENT [[
set(CMAKE_INSTALL_COMPONENT @PLINTRA_PORTABLE@)
set(CMAKE_INSTALL_DO_STRIP 1)
include("@CMAKE_BINARY_DIR@/cmake_install.cmake")
]] @ONLY)
plintra_add_test(desktop_installed_copy GAME_PORT SOURCES desktop/installed_copy_test.cpp desktop/packing.h support/x_session.h)
target_compile_definitions(desktop_installed_copy PRIVATE
    PLINTRA_BUILD_DIR="${CMAKE_BINARY_DIR}"
    PLINTRA_CMAKE_COMMAND="${CMAKE_COMMAND}"
    PLINTRA_CPACK_COMMAND="${CMAKE_CPACK_COMMAND}"
    PLINTRA_PORTABLE_INSTALL_SCRIPT="${PLINTRA_PORTABLE_INSTALL_SCRIPT}")
add_dependencies(desktop_installed_copy plintra desktop_icons package_documents)
if(TARGET intro_file)
    add_dependencies(desktop_installed_copy intro_file)
endif()
set_tests_properties(desktop_installed_copy PROPERTIES TIMEOUT 240)

# A whole game from the keyboard alone between two real copies on the game's port.
plintra_add_test(desktop_keyboard_game GAME_PORT SOURCES desktop/keyboard_game_test.cpp support/program_copy.h
    ENVIRONMENT "PLINTRA_BINARY=$<TARGET_FILE:plintra>")
add_dependencies(desktop_keyboard_game plintra)
set_tests_properties(desktop_keyboard_game PROPERTIES TIMEOUT 180)

# The program through AT-SPI, as a screen reader reads it; the partner on the
# game's port is a bare socket. Skipped (with the reason) where the stack
# cannot start.
plintra_add_test(desktop_atspi GAME_PORT SOURCES desktop/atspi_test.cpp support/program_copy.h
    ENVIRONMENT "PLINTRA_BINARY=$<TARGET_FILE:plintra>")
target_compile_definitions(desktop_atspi PRIVATE
    PLINTRA_ATSPI_SCRIPT="${CMAKE_CURRENT_SOURCE_DIR}/desktop/atspi_read.py")
add_dependencies(desktop_atspi plintra)
set_tests_properties(desktop_atspi PROPERTIES TIMEOUT 180)

# --version and --help answer in one line each, without a display.
add_test(NAME desktop_version_answer COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:plintra> -DARGUMENT=--version
    "-DEXPECTED=^plintra ${PROJECT_VERSION}\n$" -P ${CMAKE_CURRENT_SOURCE_DIR}/desktop/one_line_answer.cmake)
add_test(NAME desktop_help_answer COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:plintra> -DARGUMENT=--help
    "-DEXPECTED=^Usage: plintra.*--version" -P ${CMAKE_CURRENT_SOURCE_DIR}/desktop/one_line_answer.cmake)
plintra_test_conventions(desktop_version_answer desktop_help_answer)

# Packs the Debian package from the installed build, checks it with lintian
# and dpkg-deb, and runs the unpacked program as an ordinary user. The
# install script installs only the system-wide component, as cpack -G DEB does.
set(PLINTRA_SYSTEM_INSTALL_SCRIPT ${CMAKE_CURRENT_BINARY_DIR}/install_system_component.cmake)
file(CONFIGURE OUTPUT ${PLINTRA_SYSTEM_INSTALL_SCRIPT} CONTENT [[
set(CMAKE_INSTALL_COMPONENT @PLINTRA_SYSTEM@)
set(CMAKE_INSTALL_PREFIX /usr)
set(CMAKE_INSTALL_DO_STRIP 1)
include("@CMAKE_BINARY_DIR@/cmake_install.cmake")
]] @ONLY)
plintra_add_test(desktop_debian_package GAME_PORT SOURCES desktop/debian_package_test.cpp desktop/packing.h support/x_session.h)
target_compile_definitions(desktop_debian_package PRIVATE
    PLINTRA_BUILD_DIR="${CMAKE_BINARY_DIR}"
    PLINTRA_CPACK_COMMAND="${CMAKE_CPACK_COMMAND}"
    PLINTRA_SYSTEM_INSTALL_SCRIPT="${PLINTRA_SYSTEM_INSTALL_SCRIPT}"
    PLINTRA_VERSION="${PROJECT_VERSION}")
add_dependencies(desktop_debian_package plintra desktop_icons package_documents)
if(TARGET intro_file)
    add_dependencies(desktop_debian_package intro_file)
endif()
set_tests_properties(desktop_debian_package PROPERTIES TIMEOUT 400)

# The AppStream description's screenshot against the window and its tiles.
plintra_add_test(desktop_screenshot SOURCES desktop/screenshot_test.cpp)
target_compile_definitions(desktop_screenshot PRIVATE
    PLINTRA_SCREENSHOT="${CMAKE_SOURCE_DIR}/packaging/screenshot.png"
    PLINTRA_METAINFO="${PLINTRA_METAINFO_FILE}")

# The game as a Wayland client on a headless Weston of its own (weston and
# qt6-wayland come with test.sh's packages); skipped, with the reason, where
# either is missing.
# The Wayland client library keeps allocations of its own to the end of the
# process: no leak check here, the other sanitizer checks stay on.
plintra_add_test(desktop_wayland SOURCES desktop/wayland_test.cpp net/net_fixture.h support/x_session.h
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:detect_stack_use_after_return=1")
set_tests_properties(desktop_wayland PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180)

# The urgency of a window behind another, on Xvfb with openbox (test.sh
# installs it); skipped, with the reason, where either is missing.
# libdbus, under Qt's D-Bus of the windows on a real X server, keeps a buffer
# to the end of the process: no leak check here either.
plintra_add_test(desktop_attention SOURCES desktop/attention_test.cpp net/net_fixture.h support/x_session.h
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:detect_stack_use_after_return=1")
set_tests_properties(desktop_attention PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 240)

# A game played by ear: the real screen reader's speech, read from its debug
# file, while keys alone play against a bare socket on the game's port.
# Skipped (exit code 77, with the reason) where Orca or AT-SPI cannot start.
plintra_add_test(desktop_orca_speech GAME_PORT SOURCES desktop/orca_speech_test.cpp desktop/screen_reader.h
    support/program_copy.h ENVIRONMENT "PLINTRA_BINARY=$<TARGET_FILE:plintra>")
add_dependencies(desktop_orca_speech plintra)
set_tests_properties(desktop_orca_speech PROPERTIES TIMEOUT 300)
