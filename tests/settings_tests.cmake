# SPDX-License-Identifier: GPL-3.0-or-later
# settings tests: the settings file, its bytes and the window that reads and writes it
plintra_add_test(settings_file SOURCES settings/settings_test.cpp AS_ORDINARY_USER)

# Where the settings are kept when the program's folder or its config.cfg
# takes no save. A FIFO that was waited on would hang it until the time-out.
plintra_add_test(settings_places SOURCES settings/settings_places_test.cpp AS_ORDINARY_USER)
set_tests_properties(settings_places PROPERTIES TIMEOUT 60)
# Copies in one folder saving their values at once, and a settings file far
# larger than the program writes.
add_executable(settings_merger settings/settings_merger.cpp)
target_link_libraries(settings_merger PRIVATE plintra_logic)
target_include_directories(settings_merger PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
plintra_add_test(settings_copies SOURCES settings/settings_copies_test.cpp)
add_dependencies(settings_copies settings_merger)
target_compile_definitions(settings_copies PRIVATE SETTINGS_MERGER_PATH="$<TARGET_FILE:settings_merger>")
