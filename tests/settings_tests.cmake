# SPDX-License-Identifier: GPL-3.0-or-later
# settings tests: the settings file, its bytes and the window that reads and writes it
plintra_add_test(settings_file SOURCES settings/settings_test.cpp AS_ORDINARY_USER)

# Where the settings are kept when the program's folder or its config.cfg
# takes no save. A FIFO that was waited on would hang it until the time-out.
plintra_add_test(settings_places SOURCES settings/settings_places_test.cpp AS_ORDINARY_USER)
set_tests_properties(settings_places PROPERTIES TIMEOUT 60)
