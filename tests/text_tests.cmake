# SPDX-License-Identifier: GPL-3.0-or-later
# text tests: a partner's text made fit to show, Qt's own texts in Swedish
plintra_add_test(text_visible SOURCES text/visible_text_test.cpp)
plintra_add_test(text_qt_swedish SOURCES text/qt_swedish_test.cpp)
