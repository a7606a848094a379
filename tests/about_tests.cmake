# SPDX-License-Identifier: GPL-3.0-or-later
# about tests: the About window
plintra_add_test(about_window SOURCES about/about_tests.cpp)
