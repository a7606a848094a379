# SPDX-License-Identifier: GPL-3.0-or-later
# net tests: the wire codec, the typed line, and game windows playing over
# loopback, on ports from support/test_ports.h, or on the game's own port
# (GAME_PORT).

plintra_add_test(net_codec SOURCES net/codec_test.cpp)
plintra_add_test(net_two_windows SOURCES net/two_windows_test.cpp net/net_fixture.h)
plintra_add_test(net_raw_peer SOURCES net/raw_peer_test.cpp net/net_fixture.h)

plintra_add_test(net_game_port GAME_PORT SOURCES net/game_port_test.cpp net/net_fixture.h)

# Two real copies of the program under an X server of the test's own.
plintra_add_test(net_real_windows GAME_PORT SOURCES net/real_windows_test.cpp
    ENVIRONMENT "PLINTRA_BINARY=$<TARGET_FILE:plintra>")
add_dependencies(net_real_windows plintra)

# A partner's control characters in the log and the status line.
plintra_add_test(net_partner_text SOURCES net/partner_text_test.cpp net/net_fixture.h)
# Chat lines cut at real segment boundaries, on a loopback whose MTU the test
# sets in a network namespace of its own (as root; it skips otherwise).
plintra_add_test(net_split_line SOURCES net/split_line_test.cpp net/net_fixture.h)
# The same between two real copies of the program under an X server of the
# test's own, in a network namespace whose loopback passes a segment at a time
# (as root; it skips otherwise). The copies listen on the game's port.
plintra_add_test(net_split_line_copies GAME_PORT SOURCES net/split_line_copies_test.cpp support/program_copy.h
    ENVIRONMENT "PLINTRA_BINARY=$<TARGET_FILE:plintra>")
add_dependencies(net_split_line_copies plintra)
set_tests_properties(net_split_line_copies PROPERTIES TIMEOUT 90)
