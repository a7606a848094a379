// SPDX-License-Identifier: GPL-3.0-or-later
// The floors for the start-up benchmark, each a Qt window of the game's size
// linked against Qt Widgets (and Qt Network for the last) alone:
//  - desktop_bare_window: nothing in it;
//  - desktop_text_window: the game's four opening log lines in a plain
//    QLabel, in Qt's default font, which brings in the font machinery; it
//    calls nothing of the game's own code;
//  - desktop_listening_window: the same, listening on a TCP port like the game.

#include <QApplication>
#include <QLabel>
#include <QWidget>

#ifdef FLOOR_LISTENS
#include <QHostAddress>
#include <QTcpServer>
#endif

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Floor"));
    window.setFixedSize(422, 276);
#ifdef FLOOR_TEXT
    auto* text = new QLabel(QStringLiteral("plintra v.0.8.4\nSkriv in ditt namn\ngenom att skriva:\n/namn [dittnamn]"),
                            &window);
    // Sized to its text, so that the font is loaded before the window is
    // shown, as the game's controls load it.
    text->move(264, 4);
    text->adjustSize();
#endif
#ifdef FLOOR_LISTENS
    QTcpServer server;
    server.listen(QHostAddress::Any, 0);
#endif
    window.show();
    return QApplication::exec();
}
