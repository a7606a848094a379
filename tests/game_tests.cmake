# SPDX-License-Identifier: GPL-3.0-or-later
# game tests: two games back to back, on Qt Core alone, without a window,
# a socket or a port.
function(plintra_add_game_test name)
    add_executable(${name} ${ARGN} game/game_pair.h)
    target_link_libraries(${name} PRIVATE plintra_logic Qt6::Test)
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 60)
endfunction()

plintra_add_game_test(game_start game/game_start_test.cpp)
plintra_add_game_test(game_turns game/game_turns_test.cpp)
plintra_add_game_test(game_text game/game_text_test.cpp)
plintra_add_game_test(game_partner game/game_partner_test.cpp)
