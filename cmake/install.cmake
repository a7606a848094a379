# SPDX-License-Identifier: GPL-3.0-or-later
# The desktop files, the icons, the installed layouts and the packages.
#
# `cmake --install build --prefix DIR` (and `make install`, with DESTDIR)
# lays out the standard tree below DIR, as a distribution installs it; `cpack
# -G DEB` packs that tree below /usr. `--component portable` lays out instead
# a folder that runs from wherever it is unpacked, and `cpack -G TGZ` packs
# that folder. `cpack --config CPackSourceConfig.cmake` packs the source.
include(GNUInstallDirs)

set(PLINTRA_APP_ID se.plintra.plintra)
set(PLINTRA_ICON_NAME ${PLINTRA_APP_ID})
# The window's WM_CLASS class: the application name that main() sets.
set(PLINTRA_WM_CLASS plintra)
# Where packaging/screenshot.png is published. Without an address the
# AppStream description shows no screenshot.
set(PLINTRA_SCREENSHOT_URL "" CACHE STRING
    "Where packaging/screenshot.png is published, for the AppStream description (none when empty)")
# Earlier builds had a placeholder address of a host not the project's.
if(PLINTRA_SCREENSHOT_URL STREQUAL "https://plintra.se/screenshot.png")
    set_property(CACHE PLINTRA_SCREENSHOT_URL PROPERTY VALUE "")
endif()
set(PLINTRA_METAINFO_SCREENSHOTS "")
if(PLINTRA_SCREENSHOT_URL)
    set(PLINTRA_METAINFO_SCREENSHOTS "
  <screenshots>
    <screenshot type=\"default\">
      <caption>A game in progress</caption>
      <caption xml:lang=\"sv\">Ett parti pågår</caption>
      <image type=\"source\" width=\"422\" height=\"276\">${PLINTRA_SCREENSHOT_URL}</image>
    </screenshot>
  </screenshots>")
endif()
set(PLINTRA_ICON_SIZES 16 32 48 64 128 256)
# The day this version was released, for the AppStream description.
set(PLINTRA_RELEASE_DATE 2026-12-22)

set(PLINTRA_DESKTOP_DIR ${CMAKE_BINARY_DIR}/desktop)
set(PLINTRA_DESKTOP_FILE ${PLINTRA_DESKTOP_DIR}/${PLINTRA_APP_ID}.desktop)
set(PLINTRA_METAINFO_FILE ${PLINTRA_DESKTOP_DIR}/${PLINTRA_APP_ID}.metainfo.xml)
set(PLINTRA_ENTRY_SCRIPT ${PLINTRA_DESKTOP_DIR}/install-desktop-entry.sh)
configure_file(${CMAKE_SOURCE_DIR}/packaging/${PLINTRA_APP_ID}.desktop.in ${PLINTRA_DESKTOP_FILE} @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/${PLINTRA_APP_ID}.metainfo.xml.in ${PLINTRA_METAINFO_FILE} @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/install-desktop-entry.sh.in ${PLINTRA_ENTRY_SCRIPT}
    @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The icons are drawn from the board's tiles by the same code as the window's icon.
add_executable(make_icons packaging/make_icons.cpp src/window/window_icon.cpp src/window/window_icon.h)
target_link_libraries(make_icons PRIVATE plintra_tiles)
set_target_properties(make_icons PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
set(PLINTRA_ICON_FILES)
foreach(size IN LISTS PLINTRA_ICON_SIZES)
    list(APPEND PLINTRA_ICON_FILES ${PLINTRA_DESKTOP_DIR}/icons/hicolor/${size}x${size}/apps/${PLINTRA_ICON_NAME}.png)
endforeach()
add_custom_command(OUTPUT ${PLINTRA_ICON_FILES}
    COMMAND make_icons ${PLINTRA_DESKTOP_DIR}/icons ${PLINTRA_ICON_NAME}
    DEPENDS make_icons
    COMMENT "Drawing the icons")
add_custom_target(desktop_icons ALL DEPENDS ${PLINTRA_ICON_FILES})

# Qt comes from the system; nothing is looked up beside the program or above it.
set_target_properties(plintra PROPERTIES INSTALL_RPATH "")

# The standard install (`cmake --install`, `make install`, with any prefix
# and DESTDIR): the program in lib/plintra, the command games/plintra a link to
# it, its intro in share/games/plintra, and the desktop files, the man page and
# the copyright in their places under share/. The program finds the intro
# beside itself, else in the data folder at the same place relative to itself,
# so that the installed tree works under any prefix.
set(PLINTRA_SYSTEM system)
set(PLINTRA_PROGRAM_DIR lib/plintra)
set(PLINTRA_COMMAND_DIR games)
set(PLINTRA_DATA_DIR ${CMAKE_INSTALL_DATADIR}/games/plintra)
if(IS_ABSOLUTE "${PLINTRA_DATA_DIR}")
    file(RELATIVE_PATH PLINTRA_DATA_FROM_PROGRAM ${CMAKE_INSTALL_PREFIX}/${PLINTRA_PROGRAM_DIR} ${PLINTRA_DATA_DIR})
else()
    file(RELATIVE_PATH PLINTRA_DATA_FROM_PROGRAM /${PLINTRA_PROGRAM_DIR} /${PLINTRA_DATA_DIR})
endif()
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/effects/intro_place.cpp APPEND PROPERTY
    COMPILE_DEFINITIONS PLINTRA_DATA_FROM_PROGRAM="${PLINTRA_DATA_FROM_PROGRAM}")

install(TARGETS plintra RUNTIME DESTINATION ${PLINTRA_PROGRAM_DIR} COMPONENT ${PLINTRA_SYSTEM})
install(FILES ${CMAKE_BINARY_DIR}/start.flm DESTINATION ${PLINTRA_DATA_DIR} COMPONENT ${PLINTRA_SYSTEM} OPTIONAL)
# The link is made in the build and installed as a link.
file(RELATIVE_PATH PLINTRA_COMMAND_TARGET /${PLINTRA_COMMAND_DIR} /${PLINTRA_PROGRAM_DIR}/plintra)
file(MAKE_DIRECTORY ${PLINTRA_DESKTOP_DIR}/command)
file(CREATE_LINK ${PLINTRA_COMMAND_TARGET} ${PLINTRA_DESKTOP_DIR}/command/plintra SYMBOLIC)
install(FILES ${PLINTRA_DESKTOP_DIR}/command/plintra DESTINATION ${PLINTRA_COMMAND_DIR} COMPONENT ${PLINTRA_SYSTEM})
install(FILES ${PLINTRA_DESKTOP_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT ${PLINTRA_SYSTEM})
install(FILES ${PLINTRA_METAINFO_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT ${PLINTRA_SYSTEM})
install(DIRECTORY ${PLINTRA_DESKTOP_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons
    COMPONENT ${PLINTRA_SYSTEM} FILES_MATCHING PATTERN ${PLINTRA_ICON_NAME}.png)

# The portable folder, on request only (`--component portable`): the program
# and its intro at the top (the program keeps config.cfg beside itself), the
# menu entry, the icons and the AppStream description under share/, and
# install-desktop-entry.sh, which adds the game to the user's menu.
set(PLINTRA_PORTABLE portable)
install(TARGETS plintra RUNTIME DESTINATION . COMPONENT ${PLINTRA_PORTABLE} EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_BINARY_DIR}/start.flm DESTINATION . COMPONENT ${PLINTRA_PORTABLE} EXCLUDE_FROM_ALL OPTIONAL)
install(PROGRAMS ${PLINTRA_ENTRY_SCRIPT} DESTINATION . COMPONENT ${PLINTRA_PORTABLE} EXCLUDE_FROM_ALL)
install(FILES ${PLINTRA_DESKTOP_FILE} DESTINATION share/applications COMPONENT ${PLINTRA_PORTABLE} EXCLUDE_FROM_ALL)
install(FILES ${PLINTRA_METAINFO_FILE} DESTINATION share/metainfo COMPONENT ${PLINTRA_PORTABLE} EXCLUDE_FROM_ALL)
install(DIRECTORY ${PLINTRA_DESKTOP_DIR}/icons/hicolor DESTINATION share/icons
    COMPONENT ${PLINTRA_PORTABLE} EXCLUDE_FROM_ALL FILES_MATCHING PATTERN ${PLINTRA_ICON_NAME}.png)

# The man page and the Debian changelog, compressed as Debian wants them:
# gzip -9 without a name or a time stamp in the header.
find_program(PLINTRA_GZIP gzip REQUIRED)
set(PLINTRA_MAN_PAGE ${PLINTRA_DESKTOP_DIR}/plintra.6.gz)
set(PLINTRA_CHANGELOG ${PLINTRA_DESKTOP_DIR}/changelog.gz)
add_custom_command(OUTPUT ${PLINTRA_MAN_PAGE}
    COMMAND ${PLINTRA_GZIP} -9n -c ${CMAKE_SOURCE_DIR}/packaging/plintra.6 > ${PLINTRA_MAN_PAGE}
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/plintra.6)
add_custom_command(OUTPUT ${PLINTRA_CHANGELOG}
    COMMAND ${PLINTRA_GZIP} -9n -c ${CMAKE_SOURCE_DIR}/packaging/changelog > ${PLINTRA_CHANGELOG}
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog)
add_custom_target(package_documents ALL DEPENDS ${PLINTRA_MAN_PAGE} ${PLINTRA_CHANGELOG})
install(FILES ${PLINTRA_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT ${PLINTRA_SYSTEM})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${PLINTRA_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR}
    COMPONENT ${PLINTRA_SYSTEM})

set(CPACK_PACKAGE_NAME plintra)
set(CPACK_PACKAGE_VENDOR "Plintra")
set(CPACK_PACKAGE_CONTACT "Plintra-gänget <info@plintra.se>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Five in a row for two players over the network")
set(CPACK_PACKAGE_DESCRIPTION "Plintra is five in a row for two players, each at their own copy of\n\
the game, connected over the network. You play the green crosses, your\n\
partner the red squares, and whoever first has five in an unbroken line\n\
wins. Beside the board, a log and an input line let the two of you chat.\n\
The game speaks Swedish.")
set(CPACK_PACKAGE_FILE_NAME plintra-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_GENERATOR TGZ)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME plintra-${PROJECT_VERSION})
# Everything of the source folder but git's data and build folders.
string(REPLACE "." "\\\\." PLINTRA_SOURCE_PATTERN "${CMAKE_SOURCE_DIR}")
set(CPACK_SOURCE_IGNORE_FILES "^${PLINTRA_SOURCE_PATTERN}/\\\\.git(/|$)" "^${PLINTRA_SOURCE_PATTERN}/build[^/]*/"
    "^${PLINTRA_SOURCE_PATTERN}/\\\\.cache/" "/compile_commands\\\\.json$" "\\\\.user$")
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-dejavu-core)
# Recommended, not needed to play: qt6-translations-l10n gives Qt's own texts
# (the dialogs' standard buttons) in Swedish, and fonts-freefont-ttf the
# symbols that a partner's control characters are shown as in the log, which
# without it are boxes; qt6-wayland lets it run as a Wayland client on a
# Wayland desktop. avahi-daemon announces and finds games on the local network.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-freefont-ttf, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "avahi-daemon")
# The DEB generator reads these from the per-generator file below.
set(PLINTRA_SYSTEM_COMPONENT ${PLINTRA_SYSTEM})
set(PLINTRA_PORTABLE_COMPONENT ${PLINTRA_PORTABLE})
configure_file(${CMAKE_SOURCE_DIR}/cmake/cpack_generators.cmake.in ${CMAKE_BINARY_DIR}/CPackGenerators.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackGenerators.cmake)
include(CPack)
