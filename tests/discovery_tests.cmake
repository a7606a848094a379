# SPDX-License-Identifier: GPL-3.0-or-later
# discovery tests: the announced name and network text; and, against a real
# Avahi daemon in a network of the test's own, the announcement, the connect
# box's list and the game without a daemon. Skipped
# (exit code 77) where no network namespace can be made.

plintra_add_test(discovery_names SOURCES discovery/names_test.cpp)

if(PLINTRA_DISCOVERY)
    plintra_add_test(discovery_avahi
        SOURCES discovery/avahi_test.cpp discovery/private_network.cpp discovery/private_network.h
            net/net_fixture.h
        LIBS Qt6::DBus)
endif()
