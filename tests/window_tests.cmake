# window tests: the game window, the board, five in a row, the settings file

plintra_add_test(window_five_in_row SOURCES window/five_in_row_test.cpp)
plintra_add_test(window_board SOURCES window/board_test.cpp)
plintra_add_test(window_main SOURCES window/main_window_test.cpp)
plintra_add_test(window_settings SOURCES window/settings_test.cpp AS_ORDINARY_USER)

# The program itself on an X server of its own: a copy of build/plintra in a
# fresh folder, on the game's own port.
plintra_add_test(window_real_window SOURCES window/real_window_test.cpp)
target_compile_definitions(window_real_window PRIVATE "PLINTRA_PROGRAM=\"$<TARGET_FILE:plintra>\"")
add_dependencies(window_real_window plintra)
set_tests_properties(window_real_window PROPERTIES RESOURCE_LOCK port-15233 TIMEOUT 120)

# Where the settings are kept when the program's folder or its config.cfg
# takes no save. A FIFO that was waited on would hang it until the time-out.
plintra_add_test(window_settings_places SOURCES window/settings_places_test.cpp AS_ORDINARY_USER)
set_tests_properties(window_settings_places PROPERTIES TIMEOUT 60)
# The read-only cases need an ordinary user: where none can reach the build,
# the tests report a skip.
set_tests_properties(window_settings window_settings_places PROPERTIES SKIP_REGULAR_EXPRESSION "SKIP   : ")
