# SPDX-License-Identifier: GPL-3.0-or-later
# The desktop files, the icons, the release folder and the Debian package.
#
# `cmake --install build --prefix DIR` lays out a folder that runs from
# wherever it is unpacked: the program and its intro at the top (the program
# keeps config.cfg beside itself), the menu entry, the icons and the
# AppStream description under share/, and install-desktop-entry.sh, which
# adds the game to the user's menu. `cpack -G TGZ` packs that folder.
#
# `cpack -G DEB` packs the component "system" instead, which the plain
# install leaves out: the program and its intro in /usr/lib/plintra, a link
# /usr/games/plintra to it, and the desktop files, the man page and the
# copyright in their places under /usr. Its settings go to the user's config
# folder, since no user may write beside the program there.

include(GNUInstallDirs)

set(PLINTRA_APP_ID se.plintra.plintra)
set(PLINTRA_ICON_NAME ${PLINTRA_APP_ID})
# The window's WM_CLASS class: the application name that main() sets.
set(PLINTRA_WM_CLASS plintra)
# Where the screenshot in the AppStream description is published; a copy is
# packaging/screenshot.png.
set(PLINTRA_SCREENSHOT_URL "https://plintra.se/screenshot.png" CACHE STRING
    "Where packaging/screenshot.png is published, for the AppStream description")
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

# The release folder: the default install.
install(TARGETS plintra RUNTIME DESTINATION .)
install(FILES ${CMAKE_BINARY_DIR}/start.flm DESTINATION . OPTIONAL)
install(PROGRAMS ${PLINTRA_ENTRY_SCRIPT} DESTINATION .)
install(FILES ${PLINTRA_DESKTOP_FILE} DESTINATION share/applications)
install(FILES ${PLINTRA_METAINFO_FILE} DESTINATION share/metainfo)
install(DIRECTORY ${PLINTRA_DESKTOP_DIR}/icons/hicolor DESTINATION share/icons
    FILES_MATCHING PATTERN ${PLINTRA_ICON_NAME}.png)

# The system-wide layout, below the package's prefix /usr. The program's own
# folder is lib/plintra, where it finds start.flm beside itself.
set(PLINTRA_PROGRAM_DIR lib/plintra)
set(PLINTRA_SYSTEM system)
install(TARGETS plintra RUNTIME DESTINATION ${PLINTRA_PROGRAM_DIR} COMPONENT ${PLINTRA_SYSTEM} EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_BINARY_DIR}/start.flm DESTINATION ${PLINTRA_PROGRAM_DIR}
    COMPONENT ${PLINTRA_SYSTEM} EXCLUDE_FROM_ALL)
install(CODE "file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/games\")
    file(CREATE_LINK ../${PLINTRA_PROGRAM_DIR}/plintra \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/games/plintra\" SYMBOLIC)"
    COMPONENT ${PLINTRA_SYSTEM} EXCLUDE_FROM_ALL)
install(FILES ${PLINTRA_DESKTOP_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
    COMPONENT ${PLINTRA_SYSTEM} EXCLUDE_FROM_ALL)
install(FILES ${PLINTRA_METAINFO_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
    COMPONENT ${PLINTRA_SYSTEM} EXCLUDE_FROM_ALL)
install(DIRECTORY ${PLINTRA_DESKTOP_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons
    COMPONENT ${PLINTRA_SYSTEM} EXCLUDE_FROM_ALL FILES_MATCHING PATTERN ${PLINTRA_ICON_NAME}.png)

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
install(FILES ${PLINTRA_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6
    COMPONENT ${PLINTRA_SYSTEM} EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${PLINTRA_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR}
    COMPONENT ${PLINTRA_SYSTEM} EXCLUDE_FROM_ALL)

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
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-dejavu-core)
# Recommended, not needed to play: qt6-translations-l10n gives Qt's own texts
# (the dialogs' standard buttons) in Swedish, and fonts-freefont-ttf the
# symbols that a partner's control characters are shown as in the log, which
# without it are boxes.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-freefont-ttf")
# The DEB generator reads these from the per-generator file below.
set(PLINTRA_SYSTEM_COMPONENT ${PLINTRA_SYSTEM})
configure_file(${CMAKE_SOURCE_DIR}/cmake/cpack_generators.cmake.in ${CMAKE_BINARY_DIR}/CPackGenerators.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackGenerators.cmake)
include(CPack)
