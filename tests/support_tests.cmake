# SPDX-License-Identifier: GPL-3.0-or-later
# support tests: the X session of the real-window tests among other X servers.
plintra_add_test(support_x_session SOURCES support/x_session_test.cpp support/x_session.h)
set_tests_properties(support_x_session PROPERTIES TIMEOUT 120)
# The ports of a test's range, passed over where another program holds one.
plintra_add_test(support_port_block SOURCES support/port_block_test.cpp support/port_block.h support/test_ports.h)
# The skip convention itself: only exit code 77 skips a program, and a failed
# case fails it even when another case skipped.
add_executable(skip_convention_program support/skip_convention_program.cpp support/skip_program.h)
target_link_libraries(skip_convention_program PRIVATE Qt6::Core Qt6::Test)
target_include_directories(skip_convention_program PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
add_test(NAME support_skip_convention COMMAND ${CMAKE_COMMAND}
    -DPROGRAM=$<TARGET_FILE:skip_convention_program>
    -DCONVENTIONS=${CMAKE_CURRENT_SOURCE_DIR}/test_conventions.cmake
    -DPROJECT_DIR=${CMAKE_CURRENT_SOURCE_DIR}/support/skip_convention
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/skip_convention
    -DCTEST=${CMAKE_CTEST_COMMAND}
    "-DSUITE_DIRS=${CMAKE_SOURCE_DIR}/tests;${CMAKE_SOURCE_DIR}/fuzz;${CMAKE_SOURCE_DIR}/bench"
    -P ${CMAKE_CURRENT_SOURCE_DIR}/support/skip_convention.cmake)
plintra_test_conventions(support_skip_convention)
