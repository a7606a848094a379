# desktop tests: the menu entry and the AppStream description, the theme
# icons, the fonts, drawing on a screen scaled by two, and the release folder
# run from elsewhere on a real X server. desktop-file-validate and appstreamcli
# come with test.sh's packages.

add_test(NAME desktop_entry_valid COMMAND desktop-file-validate ${PLINTRA_DESKTOP_FILE})
set_tests_properties(desktop_entry_valid PROPERTIES FAIL_REGULAR_EXPRESSION "(error|warning):")
add_test(NAME desktop_metainfo_valid COMMAND appstreamcli validate --no-net ${PLINTRA_METAINFO_FILE})

plintra_add_test(desktop_look SOURCES desktop/desktop_look_test.cpp)
target_compile_definitions(desktop_look PRIVATE PLINTRA_ICON_DIR="${PLINTRA_DESKTOP_DIR}/icons/hicolor")
add_dependencies(desktop_look desktop_icons)

# Installs the build into a folder of its own and starts that copy, which
# listens on the game's port.
plintra_add_test(desktop_installed_copy SOURCES desktop/installed_copy_test.cpp desktop/x_session.h)
target_compile_definitions(desktop_installed_copy PRIVATE
    PLINTRA_BUILD_DIR="${CMAKE_BINARY_DIR}"
    PLINTRA_CMAKE_COMMAND="${CMAKE_COMMAND}"
    PLINTRA_CPACK_COMMAND="${CMAKE_CPACK_COMMAND}")
add_dependencies(desktop_installed_copy plintra desktop_icons)
if(TARGET intro_file)
    add_dependencies(desktop_installed_copy intro_file)
endif()
set_tests_properties(desktop_installed_copy PROPERTIES RESOURCE_LOCK port-15233 TIMEOUT 180)

# --version and --help answer in one line each, without a display.
add_test(NAME desktop_version_answer COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:plintra> -DARGUMENT=--version
    "-DEXPECTED=^plintra ${PROJECT_VERSION}\n$" -P ${CMAKE_CURRENT_SOURCE_DIR}/desktop/one_line_answer.cmake)
add_test(NAME desktop_help_answer COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:plintra> -DARGUMENT=--help
    "-DEXPECTED=^Usage: plintra.*--version" -P ${CMAKE_CURRENT_SOURCE_DIR}/desktop/one_line_answer.cmake)
