# SPDX-License-Identifier: GPL-3.0-or-later
# window benchmarks: five in a row, ClearBoard, DrawCell and the log, each against a floor
plintra_add_benchmark(window_bench SOURCES window/window_bench.cpp)
if(PLINTRA_XCB_INCLUDE_DIR AND PLINTRA_XCB_LIBRARY)
    target_compile_definitions(window_bench PRIVATE WINDOW_BENCH_XCB)
    target_include_directories(window_bench PRIVATE ${PLINTRA_XCB_INCLUDE_DIR})
    target_link_libraries(window_bench PRIVATE ${PLINTRA_XCB_LIBRARY})
endif()
