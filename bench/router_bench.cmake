# SPDX-License-Identifier: GPL-3.0-or-later
# router benchmark, root only: start-up of the program against the same
# program built without playing over the internet, and the time from checking
# the item to its line, with miniupnpd and with no router, the menu timed
# during each attempt; in the sealed network of the router tests.
#
#     build/bench/router_bench [--runs 30] [--rounds 10]

if(PLINTRA_INTERNET)
    # The window's own code once more, without the item.
    get_target_property(window_sources plintra_window_objects SOURCES)
    list(FILTER window_sources EXCLUDE REGEX "window/internet_item")
    list(TRANSFORM window_sources PREPEND ${CMAKE_SOURCE_DIR}/)
    add_executable(plintra_no_internet ${CMAKE_SOURCE_DIR}/src/main.cpp ${window_sources})
    target_link_libraries(plintra_no_internet PRIVATE plintra_tiles Qt6::Widgets Qt6::Network ${PLINTRA_DISCOVERY_LIBRARY})
    set_target_properties(plintra_no_internet PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

    if(TARGET desktop_startup_bench)
        plintra_add_benchmark(router_bench
            SOURCES router/router_bench.cpp ${CMAKE_SOURCE_DIR}/tests/router/sealed_network.cpp)
        target_include_directories(router_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/router)
        target_compile_definitions(router_bench PRIVATE
            PLINTRA_ROUTER_SCRIPT="${CMAKE_SOURCE_DIR}/tests/router/router_network.sh")
        add_dependencies(router_bench desktop_startup_bench plintra plintra_no_internet)
    endif()
endif()
