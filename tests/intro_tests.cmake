# intro tests
plintra_add_test(intro_file_tests SOURCES intro/intro_file_tests.cpp intro/intro_fixture.h)
plintra_add_test(intro_play_tests SOURCES intro/intro_play_tests.cpp intro/intro_fixture.h)
# Run it in a build with -DPLINTRA_SANITIZE=ON to check for use after free.
plintra_add_test(intro_close_tests SOURCES intro/intro_close_tests.cpp intro/intro_fixture.h
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
