# SPDX-License-Identifier: GPL-3.0-or-later
# intro tests
plintra_add_test(intro_file_tests SOURCES intro/intro_file_tests.cpp intro/intro_fixture.h)
plintra_add_test(intro_play_tests SOURCES intro/intro_play_tests.cpp intro/intro_fixture.h)
# Run it in a build with -DPLINTRA_SANITIZE=ON to check for use after free.
plintra_add_test(intro_close_tests SOURCES intro/intro_close_tests.cpp intro/intro_fixture.h
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
# A start.flm that would be waited on hangs the test until the time-out.
plintra_add_test(intro_special_files SOURCES intro/intro_special_files_test.cpp)
set_tests_properties(intro_special_files PROPERTIES TIMEOUT 60)
# Beside the program, else in the installed data folder.
plintra_add_test(intro_place SOURCES intro/intro_place_test.cpp)
