# SPDX-License-Identifier: GPL-3.0-or-later
# discovery benchmark, root only: start-up of the program against the same
# program built without discovery, and the time from listening to resolved,
# with a real Avahi daemon in a network of its own.
#
#     build/bench/discovery_bench [--runs 30] [--rounds 10]

add_executable(plintra_no_discovery ${CMAKE_SOURCE_DIR}/src/main.cpp)
target_link_libraries(plintra_no_discovery PRIVATE plintra_window_no_discovery)
# Beside the program, so that both read the same config.cfg and start.flm.
set_target_properties(plintra_no_discovery PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

if(PLINTRA_DISCOVERY AND TARGET desktop_startup_bench)
    plintra_add_benchmark(discovery_bench
        SOURCES discovery/discovery_bench.cpp
            ${CMAKE_SOURCE_DIR}/tests/discovery/private_network.cpp
        LIBS Qt6::DBus)
    target_include_directories(discovery_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/discovery)
    add_dependencies(discovery_bench desktop_startup_bench plintra plintra_no_discovery)
endif()
