# SPDX-License-Identifier: GPL-3.0-or-later
# window tests: the game window and the board

plintra_add_test(window_board SOURCES window/board_test.cpp)
plintra_add_test(window_main SOURCES window/main_window_test.cpp)

# The program itself on an X server of its own: a copy of build/plintra in a
# fresh folder, on the game's own port.
plintra_add_test(window_real_window GAME_PORT SOURCES window/real_window_test.cpp)
target_compile_definitions(window_real_window PRIVATE "PLINTRA_PROGRAM=\"$<TARGET_FILE:plintra>\"")
add_dependencies(window_real_window plintra)
set_tests_properties(window_real_window PROPERTIES TIMEOUT 120)
plintra_add_test(window_log_bound SOURCES window/log_bound_test.cpp)

# The window from the keyboard, and its accessible names, roles and focus.
plintra_add_test(window_keyboard SOURCES window/keyboard_test.cpp)
# The board's pictures as the screen shows them, one after another.
plintra_add_test(window_screen_sequence SOURCES window/screen_sequence_test.cpp intro/intro_fixture.h)
# Copying much of the log, and the window answering its partner meanwhile (port 24503).
plintra_add_test(window_log_copy SOURCES window/log_copy_test.cpp)
