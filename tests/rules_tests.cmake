# SPDX-License-Identifier: GPL-3.0-or-later
# rules tests: five in a row on the board
plintra_add_test(rules_five_in_row SOURCES rules/five_in_row_test.cpp)
