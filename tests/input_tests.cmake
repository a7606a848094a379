# SPDX-License-Identifier: GPL-3.0-or-later
# input tests: the typed line
plintra_add_test(input_slash_command SOURCES input/slash_command_test.cpp)
