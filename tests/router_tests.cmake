# SPDX-License-Identifier: GPL-3.0-or-later
# router tests: the addresses, the connect box's text and the lines of
# playing over the internet; and, against miniupnpd in a sealed network of
# namespaces of the test's own, the whole of it (as root; skipped with exit
# code 77 otherwise). The router test's windows are on the game's own port,
# in their own network; it takes ports 24200-24299 nowhere outside it.

plintra_add_test(router_text SOURCES router/internet_text_test.cpp)

if(PLINTRA_INTERNET)
    plintra_add_test(router_real
        SOURCES router/router_test.cpp router/sealed_network.cpp router/sealed_network.h)
    target_compile_definitions(router_real PRIVATE
        PLINTRA_ROUTER_SCRIPT="${CMAKE_CURRENT_SOURCE_DIR}/router/router_network.sh")
    set_tests_properties(router_real PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
endif()
