# SPDX-License-Identifier: GPL-3.0-or-later
# What CTest reads from a test program's result, shared by every test and by
# the test of the convention itself: exit code 77 alone means the program was
# skipped as a whole; any other code is passed (0) or failed, whatever the
# program printed.
function(plintra_test_conventions)
    set_tests_properties(${ARGN} PROPERTIES SKIP_RETURN_CODE 77)
endfunction()
