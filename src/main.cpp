// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/qt_swedish.h"
#include "version.h"
#include "window/main_window.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

namespace {

// --version and --help answer on the terminal and need no display.
bool answerOnTerminal(int argc, char* argv[])
{
    // Without an argument there is no argv[1] to compare.
    if (argc < 2)
        return false;
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("plintra %d.%d.%d\n", PlintraVersionMajor, PlintraVersionMinor, PlintraVersionPatch);
        return true;
    }
    if (std::strcmp(argv[1], "--help") == 0) {
        std::puts("Usage: plintra [--version | --help]: five in a row for two players over the network (TCP port 15233)");
        return true;
    }
    // An unrecognised argument is not an error; the game starts as usual.
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    // Must come before QApplication, whose constructor connects to the display and ends the
    // program when there is none.
    if (answerOnTerminal(argc, argv))
        return 0;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("plintra"));
    // Lets the desktop match the window to its desktop entry, for instance to find its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("se.plintra.plintra"));
    installQtSwedish(app);
    auto* window = new MainWindow();
    window->show();
    return QApplication::exec();
}
