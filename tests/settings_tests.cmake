# settings tests: the settings file, its bytes and the window that reads and writes it
plintra_add_test(settings_file SOURCES settings/settings_test.cpp)
