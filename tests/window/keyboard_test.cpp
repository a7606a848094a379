// SPDX-License-Identifier: GPL-3.0-or-later
// The game window from the keyboard alone, and as a screen reader sees it in
// the program: Tab between the input line, the menu button, the board and the log, the
// menu from the keys, the board's cursor and what it says, and a board whose
// pixels stay as they were for whoever plays with the mouse.

#include "board/cell_description.h"
#include "board/tiles.h"
#include "support/port_block.h"
#include "support/window_probe.h"
#include "window/log_view.h"
#include "window/main_window.h"
#include "window/picture_box.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {


// For cell (3, 3) this is (28, 28) with 8-pixel tiles. A click there lies well inside the cell, so
// rounding at an edge can't move it to a neighbour.
QPoint cellMiddle(int x, int y)
{
    return QPoint(x * TileSize + TileSize / 2, y * TileSize + TileSize / 2);
}

// Every accessible object under `root` that reports the focus, by name.
void collectFocused(QAccessibleInterface* root, QStringList& focused)
{
    // Takes care of a widget without an accessible interface and of a child that comes back null;
    // such a branch adds nothing to the list.
    if (!root)
        return;
    // The object is added before its children are visited, so a parent comes ahead of its child in
    // the result. The expected lists, such as the board followed by its cell, depend on that
    // order.
    if (root->state().focused)
        focused << root->text(QAccessible::Name);
    for (int i = 0; i < root->childCount(); ++i)
        collectFocused(root->child(i), focused);
}

// Walks the whole window instead of asking one widget, so that a second object wrongly reporting
// the focus is found too.
QStringList focusedObjects(QWidget* window)
{
    QStringList focused;
    collectFocused(QAccessible::queryAccessibleInterface(window), focused);
    return focused;
}

// An open menu is a top-level widget of its own, so it is found without knowing which window
// opened it. Null means that no menu is showing.
QMenu* openPopup()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible())
            return menu;
    return nullptr;
}

} // namespace

class KeyboardTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void tabGoesRound();
    void escapeReturnsToTheInputLine_data();
    void escapeReturnsToTheInputLine();
    void menuOpensFromTheKeys_data();
    void menuOpensFromTheKeys();
    void menuWorksWithArrowsAndEnter();
    void clicksLeaveTheKeyboardOnTheInputLine_data();
    void clicksLeaveTheKeyboardOnTheInputLine();

    void cursorStartsAtTheLastMoveOrTheMiddle();
    void arrowsMoveTheCursorUpToTheEdge_data();
    void arrowsMoveTheCursorUpToTheEdge();
    void keysPlaceAStoneAsAClickDoes_data();
    void keysPlaceAStoneAsAClickDoes();
    void boardPixelsChangeOnlyWithTheKeyboardFocus();

    void accessibleNamesAndRoles_data();
    void accessibleNamesAndRoles();
    void onlyTheFocusedControlReportsFocus();
    void menuButtonCanBePressed();
    void boardDescription();
    void statusNameFollowsTheText();
    void cellDescription_data();
    void cellDescription();

private:
    // The caller owns the window. Besides init, keysPlaceAStoneAsAClickDoes calls this for a
    // second window to compare with.
    std::unique_ptr<MainWindow> openWindow();
    void tab(int times = 1);

    // Comes before the window so that the window is destroyed first.
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<MainWindow> window;
    PortBlock ports{TestPorts::WindowKeyboard};
};

std::unique_ptr<MainWindow> KeyboardTest::openWindow()
{
    WindowOptions options;
    options.port = ports.next();
    options.programFolder = folder->path();
    auto opened = std::make_unique<MainWindow>(options);
    // The unique_ptr owns the window. If closing deleted it as well, it would be destroyed twice.
    opened->setAttribute(Qt::WA_DeleteOnClose, false);
    opened->show();
    // Keyboard focus needs an active window. A failure is only warned about, because QVERIFY
    // leaves with a bare return, which doesn't fit a function that returns a value; the focus
    // checks in the tests then show the trouble.
    if (!QTest::qWaitForWindowActive(opened.get()))
        qWarning("the window did not become active");
    // Waits until the start timer has run out, so the intro doesn't begin in the middle of a test.
    // qWaitFor keeps the event loop running meanwhile, which the timer needs in order to fire.
    if (!QTest::qWaitFor([&opened] { return !WindowProbe(*opened).tmrStart()->isActive(); }))
        qWarning("the intro did not start");
    return opened;
}

void KeyboardTest::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    window = openWindow();
    // The tab counts used throughout start from here: 1 reaches the menu button, 2 the board, 3
    // the log, and 0 stays on the input line.
    QCOMPARE(QApplication::focusWidget(), WindowProbe(*window).txtInput());
}

void KeyboardTest::cleanup()
{
    // A test may end with the menu still open, as menuButtonCanBePressed does or as happens when a
    // check fails. An open popup takes the keyboard and mouse, so it is closed before its window
    // goes.
    if (QMenu* menu = openPopup())
        menu->close();
    window.reset();
    // Objects given to deleteLater normally wait for the event loop. They are deleted now, while
    // the folder still exists and before the next window opens.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    folder.reset();
}

void KeyboardTest::tab(int times)
{
    // The focus widget is looked up again for each press, since the press before has moved it.
    // With a count of 0 no key is sent.
    for (int i = 0; i < times; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
}

void KeyboardTest::tabGoesRound()
{
    const WindowProbe probe(*window);
    // Starts from the input line and takes five steps, one more than there are controls, so the
    // way round from the input line back to the menu button is covered as well.
    const QList<QWidget*> round{probe.pctMeny(), probe.pctBild(), probe.txtOutput(), probe.txtInput(),
                                probe.pctMeny()};
    for (QWidget* next : round) {
        tab();
        QCOMPARE(QApplication::focusWidget(), next);
    }
    // The first loop ended on the menu button, so one step back is the input line. After five
    // steps the focus is where the test began.
    const QList<QWidget*> back{probe.txtInput(), probe.txtOutput(), probe.pctBild(), probe.pctMeny(),
                               probe.txtInput()};
    for (QWidget* previous : back) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), previous);
    }
    // The log is read, not written, on the way.
    QVERIFY(probe.txtOutput()->isReadOnly());
}

void KeyboardTest::escapeReturnsToTheInputLine_data()
{
    QTest::addColumn<int>("tabs");
    QTest::newRow("from the menu button") << 1;
    QTest::newRow("from the board") << 2;
    QTest::newRow("from the log") << 3;
    // No tab is pressed here: Escape on the input line must leave the focus where it is.
    QTest::newRow("on the input line itself") << 0;
}

void KeyboardTest::escapeReturnsToTheInputLine()
{
    QFETCH(int, tabs);
    tab(tabs);
    // Keys go to whatever has the focus and not to a named control, as they would from a real
    // keyboard.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), WindowProbe(*window).txtInput());

    // Typing goes on as before.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("hej"));
    // The letters were sent to the focused widget, so finding them here shows that the input line
    // really takes typing again and that Escape left no text behind.
    QCOMPARE(WindowProbe(*window).txtInput()->text(), QStringLiteral("hej"));
}

void KeyboardTest::menuOpensFromTheKeys_data()
{
    QTest::addColumn<int>("tabs");
    QTest::addColumn<int>("key");
    QTest::newRow("Space on the menu button") << 1 << int(Qt::Key_Space);
    QTest::newRow("Enter on the menu button") << 1 << int(Qt::Key_Return);
    QTest::newRow("keypad Enter on the menu button") << 1 << int(Qt::Key_Enter);
    QTest::newRow("the Menu key on the menu button") << 1 << int(Qt::Key_Menu);
    // F10 is tried from three controls, while the other keys are tried with the menu button
    // focused.
    QTest::newRow("F10 on the input line") << 0 << int(Qt::Key_F10);
    QTest::newRow("F10 on the menu button") << 1 << int(Qt::Key_F10);
    QTest::newRow("F10 on the board") << 2 << int(Qt::Key_F10);
}

void KeyboardTest::menuOpensFromTheKeys()
{
    QFETCH(int, tabs);
    QFETCH(int, key);
    const WindowProbe probe(*window);
    tab(tabs);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QTRY_VERIFY(probe.mnuMeny()->isVisible());
    // The first entry is already chosen when the menu opens, so the arrows and Enter work at once
    // without the mouse.
    QCOMPARE(probe.mnuMeny()->activeAction(), probe.mnuConnect());
    // Where a click opens it: over the menu button.
    QCOMPARE(probe.mnuMeny()->pos(), probe.pctMeny()->mapToGlobal(QPoint(0, 0)));
    QTest::keyClick(probe.mnuMeny(), Qt::Key_Escape);
    QTRY_VERIFY(!probe.mnuMeny()->isVisible());
}

void KeyboardTest::menuWorksWithArrowsAndEnter()
{
    const WindowProbe probe(*window);
    // Set up before any key is pressed, so that no trigger is missed and an early one would be
    // counted too.
    QSignalSpy disconnects(probe.mnuDisconnect(), &QAction::triggered);
    QTest::keyClick(probe.txtInput(), Qt::Key_F10);
    QTRY_VERIFY(probe.mnuMeny()->isVisible());
    // The separators are passed over.
#ifdef PLINTRA_INTERNET
    QTest::keyClick(probe.mnuMeny(), Qt::Key_Down);
    QCOMPARE(probe.mnuMeny()->activeAction()->text(), QStringLiteral("Spela via internet"));
#endif
    // The menu opened with the first entry active. A build with PLINTRA_INTERNET has one more
    // entry before this one, which is why the block above presses Down once more.
    QTest::keyClick(probe.mnuMeny(), Qt::Key_Down);
    QCOMPARE(probe.mnuMeny()->activeAction(), probe.mnuAbout());
    QTest::keyClick(probe.mnuMeny(), Qt::Key_Down);
    QCOMPARE(probe.mnuMeny()->activeAction(), probe.mnuDisconnect());
    // One step up and one down come back to the same entry, so moving works in both directions
    // before Return chooses it.
    QTest::keyClick(probe.mnuMeny(), Qt::Key_Up);
    QTest::keyClick(probe.mnuMeny(), Qt::Key_Down);
    QTest::keyClick(probe.mnuMeny(), Qt::Key_Return);
    // Waits for exactly one trigger: the earlier steps must have moved through the entries without
    // setting them off.
    QTRY_COMPARE(disconnects.size(), 1);
    QVERIFY(!probe.mnuMeny()->isVisible());
}

void KeyboardTest::clicksLeaveTheKeyboardOnTheInputLine_data()
{
    QTest::addColumn<int>("tabs");
    QTest::addColumn<bool>("onBoard");
    QTest::newRow("board clicked while it has the keyboard") << 2 << true;
    QTest::newRow("board clicked from the menu button") << 1 << true;
    QTest::newRow("menu button clicked from the board") << 2 << false;
    QTest::newRow("menu button clicked from the input line") << 0 << false;
}

void KeyboardTest::clicksLeaveTheKeyboardOnTheInputLine()
{
    QFETCH(int, tabs);
    QFETCH(bool, onBoard);
    const WindowProbe probe(*window);
    tab(tabs);
    // Both kinds of click are to end with the focus on the input line, wherever it was before.
    // After the menu closes it must not go back to the board, even though the board had it when
    // the button was clicked.
    if (onBoard) {
        QTest::mouseClick(probe.pctBild(), Qt::LeftButton, {}, cellMiddle(3, 3));
    } else {
        QTest::mouseClick(probe.pctMeny(), Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(probe.mnuMeny()->isVisible());
        probe.mnuMeny()->close();
    }
    // Tried repeatedly because the focus may move only once the event loop has dealt with the
    // closed menu.
    QTRY_COMPARE(QApplication::focusWidget(), probe.txtInput());
}

void KeyboardTest::cursorStartsAtTheLastMoveOrTheMiddle()
{
    const WindowProbe probe(*window);
    tab(2);
    // With no move made yet, the cursor is at cell (16, 16), so the outline is the 8 x 8 square at
    // (128, 128).
    QCOMPARE(probe.pctBild()->focusOutline(), QRect(16 * TileSize, 16 * TileSize, TileSize, TileSize));
    // Moves the cursor off the middle before leaving the board, so the next visit starts from a
    // cell that is neither the middle nor the last move.
    QTest::keyClick(probe.pctBild(), Qt::Key_Left);
    QTest::keyClick(probe.pctBild(), Qt::Key_Escape);

    // Set while the focus is on the input line. Coming back to the board must take the cursor to
    // this cell, with the outline at (24, 232), and not to where it stood when the board was left.
    probe.stateForSetUp().lastMove = Cell{3, 29};
    probe.stateForSetUp().lastMoveValue = OpponentStone;
    tab(2);
    QCOMPARE(probe.pctBild()->focusOutline(), QRect(3 * TileSize, 29 * TileSize, TileSize, TileSize));
}

void KeyboardTest::arrowsMoveTheCursorUpToTheEdge_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QPoint>("cell");
    // From (16, 16), one step left and two right give column 17, and one up and two down give row
    // 17.
    QTest::newRow("one step each way")
        << QList<int>{Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Down}
        << QPoint(17, 17);
    // 40 presses are more than enough: 16 reach column 0 and the other 24 must leave it there. The
    // round brackets matter, as they make a list of 40 equal keys; braces would make a list of two
    // numbers.
    QTest::newRow("to the top left corner and past it") << (QList<int>(40, Qt::Key_Left) + QList<int>(40, Qt::Key_Up))
                                                        << QPoint(0, 0);
    QTest::newRow("to the bottom right corner and past it")
        << (QList<int>(40, Qt::Key_Right) + QList<int>(40, Qt::Key_Down)) << QPoint(31, 31);
    // After 20 presses the cursor has been stopped at row 0 for the last four, and Left must still
    // move it, to column 15.
    QTest::newRow("along the edge") << (QList<int>(20, Qt::Key_Up) + QList<int>{Qt::Key_Left}) << QPoint(15, 0);
}

void KeyboardTest::arrowsMoveTheCursorUpToTheEdge()
{
    QFETCH(QList<int>, keys);
    QFETCH(QPoint, cell);
    const WindowProbe probe(*window);
    tab(2);
    for (const int key : keys)
        QTest::keyClick(probe.pctBild(), Qt::Key(key));
    QCOMPARE(probe.pctBild()->focusOutline(), QRect(cell * TileSize, QSize(TileSize, TileSize)));
    // At the edge an arrow key has nowhere to go. It must not move the focus to the next control
    // instead.
    QCOMPARE(QApplication::focusWidget(), probe.pctBild());
}

void KeyboardTest::keysPlaceAStoneAsAClickDoes_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("myTurn");
    QTest::newRow("Enter, on my turn") << int(Qt::Key_Return) << true;
    QTest::newRow("keypad Enter, on my turn") << int(Qt::Key_Enter) << true;
    QTest::newRow("Space, on my turn") << int(Qt::Key_Space) << true;
    QTest::newRow("Enter, not on my turn") << int(Qt::Key_Return) << false;
}

void KeyboardTest::keysPlaceAStoneAsAClickDoes()
{
    QFETCH(int, key);
    QFETCH(bool, myTurn);
    // A second window makes the same move with the mouse, and the two are compared afterwards.
    // This way the test need not spell out what a move changes.
    const std::unique_ptr<MainWindow> clicked = openWindow();
    const WindowProbe byKeys(*window);
    const WindowProbe byMouse(*clicked);
    // The list holds copies of the probes, but they lead to the same two windows. Both get the
    // same turn and opponent name, so the status texts can be compared.
    for (const WindowProbe& side : {byKeys, byMouse}) {
        side.stateForSetUp().myTurn = myTurn;
        side.stateForSetUp().opponentName = QStringLiteral("Eve");
    }
    QTest::mouseClick(byMouse.pctBild(), Qt::LeftButton, {}, cellMiddle(17, 15));

    // Opening the second window took the activation away from this one. It has to be active again
    // before its widgets can receive the keyboard focus.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    // Puts the focus at the place from which the tab count of 2 leads to the board.
    byKeys.txtInput()->setFocus();
    tab(2);
    // Right and Up take the cursor from (16, 16) to (17, 15), the cell that was clicked in the
    // other window.
    QTest::keyClick(byKeys.pctBild(), Qt::Key_Right);
    QTest::keyClick(byKeys.pctBild(), Qt::Key_Up);
    QTest::keyClick(byKeys.pctBild(), Qt::Key(key));

    QCOMPARE(byKeys.state().board.cells, byMouse.state().board.cells);
    // Equal boards could also be equally wrong, so the cell is checked by value too: a stone on my
    // turn, still empty otherwise.
    QCOMPARE(byKeys.state().board(17, 15), myTurn ? OwnStone : EmptyCell);
    QCOMPARE(byKeys.state().myTurn, byMouse.state().myTurn);
    QCOMPARE(byKeys.state().lastMove, byMouse.state().lastMove);
    QCOMPARE(byKeys.lblStatus()->text(), byMouse.lblStatus()->text());
    QCOMPARE(byKeys.pctBild()->backingImage(), byMouse.pctBild()->backingImage());
    // Here keys and mouse part ways: after a key the focus stays on the board, so play can go on
    // from the cursor, while a click leaves it on the input line.
    QCOMPARE(QApplication::focusWidget(), byKeys.pctBild());
}

void KeyboardTest::boardPixelsChangeOnlyWithTheKeyboardFocus()
{
    const WindowProbe probe(*window);
    PictureBox* board = probe.pctBild();
    probe.stateForSetUp().myTurn = true;
    // The grab draws the widget as it shows itself, cursor included, while the backing image holds
    // the drawn board alone. Both are brought to one format, because QImage counts images of
    // different formats as unequal.
    const auto onScreen = [board] { return board->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    const auto asDrawn = [board] { return board->backingImage().convertToFormat(QImage::Format_RGB32); };

    // With the mouse alone, the screen shows the backing image and nothing else.
    QCOMPARE(onScreen(), asDrawn());
    QTest::mouseClick(board, Qt::LeftButton, {}, cellMiddle(4, 5));
    QCOMPARE(probe.state().board(4, 5), OwnStone);
    QCOMPARE(onScreen(), asDrawn());
    // The cursor is later expected at (4, 5) as the last stone, so this click has to leave that as
    // the last move.
    QTest::mouseClick(board, Qt::LeftButton, {}, cellMiddle(9, 9));
    QCOMPARE(onScreen(), asDrawn());

    // With the keyboard on the board: the cursor, at the last stone, and only there.
    const QImage before = asDrawn();
    tab(2);
    QCOMPARE(QApplication::focusWidget(), board);
    const QImage withCursor = onScreen();
    // The cursor is painted on the widget and must not find its way into the backing image, from
    // which it could not be taken away again.
    QCOMPARE(asDrawn(), before);
    // The cell with one pixel more on each side: for cell (4, 5) that is 10 x 10 pixels from (31,
    // 39). A change outside it fails the test.
    const QRect ring = QRect(4 * TileSize - 1, 5 * TileSize - 1, TileSize + 2, TileSize + 2);
    int changed = 0;
    for (int y = 0; y < BoardPixels; ++y)
        for (int x = 0; x < BoardPixels; ++x)
            if (withCursor.pixel(x, y) != before.pixel(x, y)) {
                QVERIFY2(ring.contains(x, y), qPrintable(QStringLiteral("pixel (%1, %2) changed").arg(x).arg(y)));
                ++changed;
            }
    // Without this, a cursor that can't be seen would pass, since no pixel would have changed
    // outside the ring.
    QVERIFY(changed > 0);
    // The stone inside the outline shows as drawn.
    QCOMPARE(withCursor.copy(4 * TileSize + 1, 5 * TileSize + 1, TileSize - 2, TileSize - 2),
             before.copy(4 * TileSize + 1, 5 * TileSize + 1, TileSize - 2, TileSize - 2));

    // Gone again once the keyboard leaves, by Escape or by a click.
    QTest::keyClick(board, Qt::Key_Escape);
    QCOMPARE(onScreen(), asDrawn());
    tab(2);
    // Makes sure that the cursor is back, so that the comparison after the click has something to
    // disappear.
    QVERIFY(onScreen() != asDrawn());
    QTest::mouseClick(board, Qt::LeftButton, {}, cellMiddle(20, 20));
    QCOMPARE(QApplication::focusWidget(), probe.txtInput());
    QCOMPARE(onScreen(), asDrawn());
}

void KeyboardTest::accessibleNamesAndRoles_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    // The controls are given by name because Qt calls the _data function before init, when the
    // window for the row doesn't exist yet. Qt Test stores the plain string literals as QString,
    // which suits the column types.
    QTest::newRow("board") << "pctBild" << "Spelplan" << int(QAccessible::Canvas);
    QTest::newRow("menu button") << "pctMeny" << "Meny" << int(QAccessible::Button);
    // The log is read-only but still has the role of a text field, the same as the input line.
    QTest::newRow("log") << "txtOutput" << "Logg" << int(QAccessible::EditableText);
    QTest::newRow("input line") << "txtInput" << "Skriv här" << int(QAccessible::EditableText);
    QTest::newRow("status line, empty") << "lblStatus" << "Status" << int(QAccessible::StatusBar);
}

void KeyboardTest::accessibleNamesAndRoles()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(int, role);
    const WindowProbe probe(*window);
    // Built here, where the window exists. A name that isn't in the table gives a null widget, and
    // the check on the interface then fails.
    const QHash<QString, QWidget*> controls{{"pctBild", probe.pctBild()},
                                            {"pctMeny", probe.pctMeny()},
                                            {"txtOutput", probe.txtOutput()},
                                            {"txtInput", probe.txtInput()},
                                            {"lblStatus", probe.lblStatus()}};
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(controls.value(control));
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(int(accessible->role()), role);
    // The status line is left out, as it is no stop on the way round with Tab.
    if (control != QLatin1String("lblStatus"))
        QVERIFY(accessible->state().focusable);
}

void KeyboardTest::onlyTheFocusedControlReportsFocus()
{
    QCOMPARE(focusedObjects(window.get()), QStringList{QStringLiteral("Skriv här")});
    tab();
    QCOMPARE(focusedObjects(window.get()), QStringList{QStringLiteral("Meny")});
    tab();
    // The board and the cell under its cursor.
    QCOMPARE(focusedObjects(window.get()), (QStringList{QStringLiteral("Spelplan"), QStringLiteral("Kolumn 17, rad 17: tom")}));
    // The log is a scroll area, which gets its mouse events through the viewport, so the click is
    // sent there. Unlike the board and the menu button, the log keeps the focus when clicked.
    QTest::mouseClick(WindowProbe(*window).txtOutput()->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(focusedObjects(window.get()), QStringList{QStringLiteral("Logg")});
}

void KeyboardTest::menuButtonCanBePressed()
{
    const WindowProbe probe(*window);
    QAccessibleActionInterface* actions = QAccessible::queryAccessibleInterface(probe.pctMeny())->actionInterface();
    // Checked before use: a widget that offers no actions gives a null pointer here.
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // Opens the menu the way an assistive program would, with no key or click. The menu is left
    // open, and cleanup closes it.
    actions->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(probe.mnuMeny()->isVisible());
}

void KeyboardTest::boardDescription()
{
    const WindowProbe probe(*window);
    QAccessibleInterface* board = QAccessible::queryAccessibleInterface(probe.pctBild());
    // Asks afresh each time it is called, so the later checks see the description as it is then.
    const auto description = [board] { return board->text(QAccessible::Description); };
    // The cell is described even though the board doesn't have the focus yet; the cursor is at
    // (16, 16), which is spoken as 17 and 17.
    QCOMPARE(description(), QStringLiteral("Inte ansluten. Kolumn 17, rad 17: tom"));

    // The partner's stone in the middle: the turn passes here.
    probe.stateForSetUp().connected = true;
    // The coordinates follow as raw bytes of value 16, not as digits. char(16) also makes sure
    // that a character is added to the array and not the text of a number.
    window->receiveBytes(QByteArray("5") + char(16) + char(16));
    QTRY_COMPARE(description(), QStringLiteral("Din tur. Kolumn 17, rad 17: motståndarens sten"));
    probe.stateForSetUp().myTurn = false;
    window->SetStatus(QStringLiteral("Väntar"));
    QTRY_COMPARE(description(), QStringLiteral("Inte din tur. Kolumn 17, rad 17: motståndarens sten"));

    probe.stateForSetUp().myTurn = true;
    tab(2);
    // Entering the board put the cursor on the last move at (16, 16). One step up is row 15,
    // spoken as "rad 16", and that cell is still empty.
    QTest::keyClick(probe.pctBild(), Qt::Key_Up);
    QTRY_COMPARE(description(), QStringLiteral("Din tur. Kolumn 17, rad 16: tom"));
    // With no socket behind it, sending the move ends the connection.
    QTest::keyClick(probe.pctBild(), Qt::Key_Return);
    QTRY_COMPARE(description(), QStringLiteral("Inte ansluten. Kolumn 17, rad 16: din sten"));
}

// The change itself reaches a screen reader as a changed name: see the
// AT-SPI test, which listens to the real bridge.
void KeyboardTest::statusNameFollowsTheText()
{
    // Fetched once and used for both checks, so the name has to be worked out from the current
    // text and not kept from when the interface was made.
    QAccessibleInterface* status = QAccessible::queryAccessibleInterface(WindowProbe(*window).lblStatus());
    window->SetStatus(QStringLiteral("Du börjar!"));
    QCOMPARE(status->text(QAccessible::Name), QStringLiteral("Status: Du börjar!"));
    // With no text the name is the bare word, without the colon and space that join it to a text.
    window->SetStatus(QString());
    QCOMPARE(status->text(QAccessible::Name), QStringLiteral("Status"));
}

void KeyboardTest::cellDescription_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("description");
    QTest::newRow("counted from 1") << 0 << 0 << int(EmptyCell) << "Kolumn 1, rad 1: tom";
    // Unlike coordinates show a swap: column 4 and row 11 have to come out as 5 and 12, in that
    // order.
    QTest::newRow("column before row") << 4 << 11 << int(OwnStone) << "Kolumn 5, rad 12: din sten";
    QTest::newRow("the last cell") << 31 << 31 << int(OpponentStone) << "Kolumn 32, rad 32: motståndarens sten";
    // 7 stands for neither stone nor an empty cell. Such a value still gets a description, which
    // says that the cell is taken.
    QTest::newRow("a value the intro left") << 2 << 3 << 7 << "Kolumn 3, rad 4: upptagen";
}

void KeyboardTest::cellDescription()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, value);
    QFETCH(QString, description);
    // Calls the function directly and not through the window, so a wrong text here lies in the
    // wording and not in the board's cursor or turn.
    QCOMPARE(describeCell(Cell{std::uint8_t(x), std::uint8_t(y)}, CellValue(value)), description);
}

QTEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"
