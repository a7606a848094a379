# The desktop files, the icons and the release folder.
#
# `cmake --install build --prefix DIR` lays out a folder that runs from
# wherever it is unpacked: the program and its intro at the top (the program
# keeps config.cfg beside itself), the menu entry, the icons and the
# AppStream description under share/, and install-desktop-entry.sh, which
# adds the game to the user's menu. `cpack -G TGZ` packs that folder.

set(PLINTRA_APP_ID se.plintra.Plintra)
set(PLINTRA_ICON_NAME plintra)
# The window's WM_CLASS class: the application name that main() sets.
set(PLINTRA_WM_CLASS plintra)
set(PLINTRA_HOMEPAGE "http://plintra.se/")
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
target_link_libraries(make_icons PRIVATE plintra_logic)
set_target_properties(make_icons PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
set(PLINTRA_ICON_FILES)
foreach(size IN LISTS PLINTRA_ICON_SIZES)
    list(APPEND PLINTRA_ICON_FILES ${PLINTRA_DESKTOP_DIR}/icons/hicolor/${size}x${size}/apps/${PLINTRA_ICON_NAME}.png)
endforeach()
add_custom_command(OUTPUT ${PLINTRA_ICON_FILES}
    COMMAND make_icons ${PLINTRA_DESKTOP_DIR}/icons
    DEPENDS make_icons
    COMMENT "Drawing the icons")
add_custom_target(desktop_icons ALL DEPENDS ${PLINTRA_ICON_FILES})

# Qt comes from the system; nothing is looked up beside the program or above it.
set_target_properties(plintra PROPERTIES INSTALL_RPATH "")
install(TARGETS plintra RUNTIME DESTINATION .)
install(FILES ${CMAKE_BINARY_DIR}/start.flm DESTINATION . OPTIONAL)
install(PROGRAMS ${PLINTRA_ENTRY_SCRIPT} DESTINATION .)
install(FILES ${PLINTRA_DESKTOP_FILE} DESTINATION share/applications)
install(FILES ${PLINTRA_METAINFO_FILE} DESTINATION share/metainfo)
install(DIRECTORY ${PLINTRA_DESKTOP_DIR}/icons/hicolor DESTINATION share/icons)

set(CPACK_PACKAGE_NAME plintra)
set(CPACK_PACKAGE_VENDOR "Plintra")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Five in a row for two players over the network")
set(CPACK_PACKAGE_FILE_NAME plintra-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_GENERATOR TGZ)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
include(CPack)
