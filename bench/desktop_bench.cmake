# SPDX-License-Identifier: GPL-3.0-or-later
# desktop benchmarks: start-up time until the window is mapped and memory once
# the intro has played, against bare Qt windows of the same size.
#
#     build/bench/desktop_startup_bench [--runs 20] [--settle 5.5]
#
# The game is compared with three floors: a bare window, one with the game's
# opening text in a plain QLabel, and one that also listens on a TCP port.

# The floors link nothing of the game, and Qt Network only where they listen,
# so that each loads no library it does not use.
add_executable(desktop_bare_window desktop/bare_window.cpp)
target_link_libraries(desktop_bare_window PRIVATE Qt6::Widgets)
add_executable(desktop_text_window desktop/bare_window.cpp)
target_compile_definitions(desktop_text_window PRIVATE FLOOR_TEXT)
target_link_libraries(desktop_text_window PRIVATE Qt6::Widgets)
add_executable(desktop_listening_window desktop/bare_window.cpp)
target_compile_definitions(desktop_listening_window PRIVATE FLOOR_TEXT FLOOR_LISTENS)
target_link_libraries(desktop_listening_window PRIVATE Qt6::Widgets Qt6::Network)
foreach(floor desktop_bare_window desktop_text_window desktop_listening_window)
    set_target_properties(${floor} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
endforeach()

if(PLINTRA_XCB_INCLUDE_DIR AND PLINTRA_XCB_LIBRARY)
    add_executable(desktop_startup_bench desktop/startup_bench.cpp)
    set_target_properties(desktop_startup_bench PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    target_include_directories(desktop_startup_bench PRIVATE ${PLINTRA_XCB_INCLUDE_DIR})
    target_link_libraries(desktop_startup_bench PRIVATE ${PLINTRA_XCB_LIBRARY})
    add_dependencies(desktop_startup_bench plintra desktop_bare_window desktop_text_window desktop_listening_window)
    if(TARGET intro_file)
        add_dependencies(desktop_startup_bench intro_file)
    endif()
else()
    message(STATUS "libxcb headers not found: desktop_startup_bench is not built")
endif()

# Bytes written to the X connection per stone, per move and per intro second,
# with and without shared memory, next to one push of the whole board.
#
#     build/bench/desktop_x_bytes_bench [INTRO]
if(PLINTRA_XCB_INCLUDE_DIR AND PLINTRA_XCB_LIBRARY)
    plintra_add_benchmark(desktop_x_bytes_bench SOURCES desktop/x_bytes_bench.cpp LIBS ${PLINTRA_XCB_LIBRARY})
    target_include_directories(desktop_x_bytes_bench PRIVATE ${PLINTRA_XCB_INCLUDE_DIR} ${CMAKE_SOURCE_DIR}/tests)
    if(TARGET intro_file)
        add_dependencies(desktop_x_bytes_bench intro_file)
    endif()
endif()

# Click to pixel on the board, next to a bare Qt window that paints on click.
#
#     build/bench/desktop_click_bench [--runs N]
if(PLINTRA_XCB_INCLUDE_DIR AND PLINTRA_XCB_LIBRARY)
    plintra_add_benchmark(desktop_click_bench SOURCES desktop/click_bench.cpp LIBS ${PLINTRA_XCB_LIBRARY})
    target_include_directories(desktop_click_bench PRIVATE ${PLINTRA_XCB_INCLUDE_DIR} ${CMAKE_SOURCE_DIR}/tests)
endif()
