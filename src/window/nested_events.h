// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "window/main_window.h"

// Marks a handler that processes events inside itself. A close of the window
// that arrives meanwhile is held back until the outermost one has returned,
// so that the window is never destroyed under a running handler.
class MainWindow::NestedEvents {
public:
    explicit NestedEvents(MainWindow& window)
        : window(window)
    {
        ++window.nestedEventDepth;
    }
    ~NestedEvents()
    {
        if (--window.nestedEventDepth == 0 && window.closeDeferred) {
            window.closeDeferred = false;
            window.close();
        }
    }
    NestedEvents(const NestedEvents&) = delete;
    NestedEvents& operator=(const NestedEvents&) = delete;

private:
    MainWindow& window;
};
