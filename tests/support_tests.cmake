# SPDX-License-Identifier: GPL-3.0-or-later
# support tests: the X session of the real-window tests among other X servers.
plintra_add_test(support_x_session SOURCES support/x_session_test.cpp support/x_session.h)
set_tests_properties(support_x_session PROPERTIES TIMEOUT 120)
# The ports of a test's range, passed over where another program holds one.
plintra_add_test(support_port_block SOURCES support/port_block_test.cpp support/port_block.h support/test_ports.h)
