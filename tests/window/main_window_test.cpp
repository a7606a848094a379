// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/tiles.h"
#include "window/log_view.h"
#include "window/main_window.h"
#include "window/picture_box.h"
#include "support/window_probe.h"
#include "support/port_block.h"
#include "support/test_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// The log of a freshly opened window, four lines joined by three CR LF pairs and with no line end
// after the last. Tests append to it to build the text they expect, so the separator before the
// next line has to be added by hand. In the log's document a line join is one position, not two
// characters, so positions there run to 69 while this string is 72 characters long.
const QString StartupLog = QStringLiteral("plintra v.0.8.4\r\nSkriv in ditt namn\r\ngenom att skriva:\r\n/namn [dittnamn]");

// Visibility is what counts a window as open: one that was closed but still waits for its deferred
// deletion is hidden and left out. The order of topLevelWidgets() is not fixed, so callers must
// not rely on which window comes first.
QList<MainWindow*> gameWindows()
{
    QList<MainWindow*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<MainWindow*>(widget); window && window->isVisible())
            windows << window;
    return windows;
}

// Data rows name their widget by string because they are built before init() opens the window they
// are used on, and that window is a different one for each row. "window" stands for the window
// itself. An unknown name aborts the run in qFatal(), so no value has to be returned after it.
QWidget* control(MainWindow& window, const QString& name)
{
    const std::pair<const char*, QWidget*> controls[] = {
        {"pctContainer", WindowProbe(window).pctContainer()}, {"pctBild", WindowProbe(window).pctBild()},     {"txtOutput", WindowProbe(window).txtOutput()},
        {"pctMeny", WindowProbe(window).pctMeny()},           {"txtInput", WindowProbe(window).txtInput()},   {"lblStatus", WindowProbe(window).lblStatus()},
        {"lblOwner", WindowProbe(window).lblOwner()},         {"window", &window},
    };
    for (const auto& [controlName, widget] : controls)
        if (name == QLatin1String(controlName))
            return widget;
    qFatal("no control %s", qPrintable(name));
}

} // namespace

// Checks a real, shown window from the outside: its log, layout, menu, icon, focus, double clicks
// and settings folder. Qt Test calls init() and cleanup() around each test function and again
// around each data row, so rows share no window, folder or log text. Widgets are reached through
// WindowProbe, and windows opened by a test are found again with gameWindows().
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void startupLog();
    void appendLog_data();
    void appendLog();
    void appendLogDropsTheSelection_data();
    void appendLogDropsTheSelection();
    void appendLogKeepsTheNewestLineInView();
    void logIsReadOnlyButSelectable();

    void controls_data();
    void controls();
    void windowFrame();
    void menu();
    void menuButtonOpensThePopupOverItself();
    void icon_data();
    void icon();

    void focusStartsOnTheInputLine();
    void focusReturnsToTheInputLine_data();
    void focusReturnsToTheInputLine();
    void clicksLeaveTheInputLineAlone_data();
    void clicksLeaveTheInputLineAlone();
    void doubleClick_data();
    void doubleClick();
    void furtherWindowIsIndependent();

    void appPath_data();
    void appPath();

private:
    std::unique_ptr<MainWindow> openWindow(const QString& programFolder);
    void closeFurtherWindows();

    // Declared before the window, so that destruction in reverse order takes the window down
    // first, as cleanup() does, while its folder still exists.
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<MainWindow> window;
    PortBlock ports{TestPorts::WindowMain};
};

// The caller owns the window and gets it unshown; init() shows the one it opens, appPath() leaves
// its own hidden. Each call takes another port from the block.
std::unique_ptr<MainWindow> MainWindowTest::openWindow(const QString& programFolder)
{
    WindowOptions options = testWindowOptions(programFolder, ports.next());
    auto opened = std::make_unique<MainWindow>(options);
    // Opened for the test, not closed by it: the window must not delete itself.
    opened->setAttribute(Qt::WA_DeleteOnClose, false);
    return opened;
}

// A failed check here makes Qt Test skip the test function. The folder comes first because the
// window already uses it for its settings when it is constructed.
void MainWindowTest::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    window = openWindow(folder->path());
    window->show();
    // QApplication::focusWidget() is null while no window of the program is active, so the focus
    // tests depend on this wait.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
}

// The order matters: further windows use the same folder as the first, and destroying the
// QTemporaryDir deletes that folder with its contents.
void MainWindowTest::cleanup()
{
    closeFurtherWindows();
    window.reset();
    folder.reset();
}

// Also called in the middle of tests, so it leaves the fixture's own window open. Popup menus are
// top-level widgets too and are closed first.
void MainWindowTest::closeFurtherWindows()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible())
            menu->close();
    for (MainWindow* further : gameWindows())
        if (further != window.get())
            further->close();
    // A window that deletes itself on close does so through a posted DeferredDelete event. Sending
    // these events here destroys such windows at once, without a return to the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void MainWindowTest::startupLog()
{
    QCOMPARE(window->logText(), StartupLog);
    QCOMPARE(WindowProbe(*window).txtOutput()->text(), StartupLog);
}

void MainWindowTest::appendLog_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("log");

    QTest::newRow("one line, nothing before it") << QStringList{"a"} << "a";
    QTest::newRow("lines joined by CR LF, none at the end") << QStringList{"a", "b", "c"} << "a\r\nb\r\nc";
    // The CR LF before a line depends on the log having text, not on an earlier append: after an
    // empty line the log is still "", so the "a" of the next row gets no separator.
    QTest::newRow("an empty line on an empty log adds nothing") << QStringList{""} << "";
    QTest::newRow("...and the next line has no CR LF before it") << QStringList{"", "a"} << "a";
    QTest::newRow("several empty lines on an empty log") << QStringList{"", "", "a"} << "a";
    // Once there is text, an empty line shows as its separator alone, here "a" followed by CR LF.
    QTest::newRow("an empty line on a non-empty log is a line end") << QStringList{"a", ""} << "a\r\n";
    QTest::newRow("an empty line between two") << QStringList{"a", "", "b"} << "a\r\n\r\nb";
    QTest::newRow("blanks kept") << QStringList{"  a  b  ", " "} << "  a  b  \r\n ";
    QTest::newRow("Swedish letters") << QStringList{"Väntar på att Åsa ska lägga", "Du har förlorat!"}
                                     << "Väntar på att Åsa ska lägga\r\nDu har förlorat!";
    QTest::newRow("a line with its own CR LF") << QStringList{"a", "b\r\nc"} << "a\r\nb\r\nc";
}

void MainWindowTest::appendLog()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, log);
    // A bare view starts empty, which a window's log does not after its start-up lines, so only
    // here can the empty-log rows take effect.
    LogView view(nullptr);
    for (const QString& line : lines)
        view.appendLine(line);
    QCOMPARE(view.text(), log);

    // The same lines after the start-up lines of a window.
    for (const QString& line : lines)
        window->AppendLog(line);
    // The log already has text, so each line gets its separator, empty ones included. The lines ""
    // and "a" give just "a" in the bare view, but two CR LF pairs and then "a" here.
    QCOMPARE(window->logText(), StartupLog + QStringLiteral("\r\n") + lines.join(QStringLiteral("\r\n")));
}

void MainWindowTest::appendLogDropsTheSelection_data()
{
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");   // -1: the end of the log
    QTest::newRow("a selection in the middle") << 20 << 30;
    QTest::newRow("a selection made backwards") << 30 << 20;
    QTest::newRow("a selection up to the end") << 20 << -1;
    QTest::newRow("all of the log") << 0 << -1;
    QTest::newRow("the insertion point in the middle") << 25 << 25;
    QTest::newRow("the insertion point at the start") << 0 << 0;
}

void MainWindowTest::appendLogDropsTheSelection()
{
    QFETCH(int, anchor);
    QFETCH(int, position);
    QTextCursor selection = WindowProbe(*window).txtOutput()->textCursor();
    selection.setPosition(anchor);
    // The 3 stands for the three CR LF pairs of StartupLog, each one position in the document: 72
    // - 3 = 69 is its end. A change in the number of start-up lines has to change this figure too.
    selection.setPosition(position < 0 ? int(StartupLog.size()) - 3 : position, QTextCursor::KeepAnchor);
    WindowProbe(*window).txtOutput()->setTextCursor(selection);
    // Makes sure the row set up what it describes: equal anchor and position give a bare insertion
    // point, all others a selection.
    QCOMPARE(WindowProbe(*window).txtOutput()->textCursor().hasSelection(), anchor != position);

    window->AppendLog(QStringLiteral("Ny rad"));

    QCOMPARE(window->logText(), StartupLog + QStringLiteral("\r\nNy rad"));
    // Fetched again after the append, since textCursor() returns a copy that would not show where
    // the view's own cursor went.
    const QTextCursor cursor = WindowProbe(*window).txtOutput()->textCursor();
    QVERIFY(!cursor.hasSelection());
    QVERIFY(cursor.atEnd());
}

void MainWindowTest::appendLogKeepsTheNewestLineInView()
{
    for (int line = 1; line <= 200; ++line)
        window->AppendLog(QStringLiteral("rad %1").arg(line));
    // Lets pending layout and scroll events run before the scroll bar is read.
    QCoreApplication::processEvents();
    const QScrollBar* bar = WindowProbe(*window).txtOutput()->verticalScrollBar();
    // Without this the next check could pass for a log that fits into its view, where value and
    // maximum are both 0.
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
}

void MainWindowTest::logIsReadOnlyButSelectable()
{
    LogView* log = WindowProbe(*window).txtOutput();
    QVERIFY(log->isReadOnly());
    // The click goes to the viewport, the child of a scroll area that takes its mouse events; the
    // focus still lands on the log itself.
    QTest::mouseClick(log->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(QApplication::focusWidget(), log);

    QTest::keyClicks(log, QStringLiteral("abc"));
    QTest::keyClick(log, Qt::Key_Backspace);
    QTest::keyClick(log, Qt::Key_Delete);
    QTest::keyClick(log, Qt::Key_Return);
    QTest::keyClick(log, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(window->logText(), StartupLog);

    QTest::keyClick(log, Qt::Key_A, Qt::ControlModifier);
    // selectedText() marks line joins with U+2029, which is turned into CR LF to compare with the
    // log's text.
    QCOMPARE(log->textCursor().selectedText().replace(QChar::ParagraphSeparator, QStringLiteral("\r\n")),
             StartupLog);
    // Emptied first, so that the text found below can only come from the copy.
    QApplication::clipboard()->clear();
    QTest::keyClick(log, Qt::Key_C, Qt::ControlModifier);
    QVERIFY(QApplication::clipboard()->text().contains(QStringLiteral("genom att skriva:")));
}

void MainWindowTest::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("inWindow");   // left, top, width, height in the client area

    QTest::newRow("pctContainer") << "pctContainer" << QRect(4, 4, 258, 258);
    // The picture sits inside its container's one-pixel frame: 4 + 1 = 5 for left and top, 258 - 2
    // = 256 for the sides.
    QTest::newRow("pctBild, inside the frame") << "pctBild" << QRect(5, 5, 256, 256);
    QTest::newRow("txtOutput") << "txtOutput" << QRect(264, 4, 157, 243);
    QTest::newRow("pctMeny") << "pctMeny" << QRect(264, 248, 33, 14);
    QTest::newRow("txtInput") << "txtInput" << QRect(298, 248, 123, 14);
    QTest::newRow("lblStatus") << "lblStatus" << QRect(4, 262, 285, 13);
    QTest::newRow("lblOwner") << "lblOwner" << QRect(314, 262, 107, 13);
}

void MainWindowTest::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, inWindow);
    QWidget* widget = control(*window, name);
    QVERIFY(widget->isVisible());
    // Mapped to the window because a widget's own position is relative to its parent, and pctBild
    // lies inside pctContainer.
    QCOMPARE(QRect(widget->mapTo(window.get(), QPoint(0, 0)), widget->size()), inWindow);
}

void MainWindowTest::windowFrame()
{
    QCOMPARE(window->windowTitle(), QStringLiteral("Plintra"));
    QCOMPARE(window->size(), QSize(422, 276));
    // Equal minimum and maximum sizes are what keep the window from being resized.
    QCOMPARE(window->minimumSize(), QSize(422, 276));
    QCOMPARE(window->maximumSize(), QSize(422, 276));
    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);

    QVERIFY(WindowProbe(*window).lblOwner()->alignment() & Qt::AlignRight);
    QVERIFY(!WindowProbe(*window).lblOwner()->text().isEmpty());
    QVERIFY(WindowProbe(*window).lblStatus()->text().isEmpty());
    QVERIFY(WindowProbe(*window).txtInput()->text().isEmpty());
    window->SetStatus(QStringLiteral("Din tur att lägga"));
    QCOMPARE(WindowProbe(*window).lblStatus()->text(), QStringLiteral("Din tur att lägga"));
}

void MainWindowTest::menu()
{
    // actions() returns a list by value, so taking an item out of it below leaves the menu as it
    // is.
    QList<QAction*> items = WindowProbe(*window).mnuMeny()->actions();
#ifdef PLINTRA_INTERNET
    // Right after "Anslut", unchecked: nothing is asked of the router at start.
    QVERIFY(items.size() > 1);
    QCOMPARE(items[1]->text(), QStringLiteral("Spela via internet"));
    QVERIFY(items[1]->isCheckable());
    QVERIFY(!items[1]->isChecked());
    // With the optional item removed, the indices below fit both builds: connect, separator,
    // about, separator, disconnect.
    items.removeAt(1);
#else
    QVERIFY(!window->findChild<QAction*>(QStringLiteral("mnuInternet")));
#endif
    QCOMPARE(items.size(), 5);
    QCOMPARE(items[0], WindowProbe(*window).mnuConnect());
    QCOMPARE(items[2], WindowProbe(*window).mnuAbout());
    QCOMPARE(items[4], WindowProbe(*window).mnuDisconnect());
    QCOMPARE(items[0]->text(), QStringLiteral("&Anslut"));
    QVERIFY(items[1]->isSeparator());
    QCOMPARE(items[2]->text(), QStringLiteral("Om..."));
    QVERIFY(items[3]->isSeparator());
    QCOMPARE(items[4]->text(), QStringLiteral("Koppla ner"));
    for (const QAction* item : items) {
        QVERIFY(item->isVisible());
        QVERIFY(item->isEnabled());
    }
    QVERIFY(WindowProbe(*window).mnuMeny()->isHidden());
}

void MainWindowTest::menuButtonOpensThePopupOverItself()
{
    QTest::mouseClick(WindowProbe(*window).pctMeny(), Qt::LeftButton, {}, QPoint(10, 7));
    QTRY_VERIFY(WindowProbe(*window).mnuMeny()->isVisible());
    // (264, 248) is the top left corner of pctMeny, the same as in controls_data(); the two must
    // change together.
    QCOMPARE(WindowProbe(*window).mnuMeny()->pos(), window->mapToGlobal(QPoint(264, 248)));
    WindowProbe(*window).mnuMeny()->close();
}

void MainWindowTest::icon_data()
{
    // The size of the icon image; cells must hold (pixels / TileSize) squared letters.
    QTest::addColumn<int>("pixels");
    QTest::addColumn<QString>("cells");   // one letter per cell, row after row: E empty, X own, O opponent

    QTest::newRow("16 pixels, 2 x 2 cells") << 16 << "XO"
                                                     "EX";
    QTest::newRow("32 pixels, 4 x 4 cells") << 32 << "EEEE"
                                                     "EEOE"
                                                     "XEEE"
                                                     "EXEE";
}

void MainWindowTest::icon()
{
    QFETCH(int, pixels);
    QFETCH(QString, cells);
    const QIcon icon = window->windowIcon();
    // Checked before pixmap(), which may scale a larger image down and so hide that this size is
    // absent.
    QVERIFY(icon.availableSizes().contains(QSize(pixels, pixels)));
    const QImage image = icon.pixmap(QSize(pixels, pixels)).toImage();
    QCOMPARE(image.size(), QSize(pixels, pixels));
    const int perRow = pixels / TileSize;
    // Cells are numbered row by row. In the 32-pixel icon letter 6 is the "O": column 6 % 4 = 2,
    // row 6 / 4 = 1. The mask below drops the alpha byte, so only the colours are compared.
    for (int i = 0; i < cells.size(); ++i) {
        const Tile tile = cells[i] == u'X' ? Tile::Own : cells[i] == u'O' ? Tile::Opponent : Tile::Empty;
        const int column = i % perRow;
        const int row = i / perRow;
        for (int py = 0; py < TileSize; ++py)
            for (int px = 0; px < TileSize; ++px)
                QVERIFY2((image.pixel(column * TileSize + px, row * TileSize + py) & 0xFFFFFF)
                             == (tilePixel(tile, px, py) & 0xFFFFFF),
                         qPrintable(QStringLiteral("cell (%1, %2), pixel (%3, %4)").arg(column).arg(row).arg(px).arg(py)));
    }
}

void MainWindowTest::focusStartsOnTheInputLine()
{
    QCOMPARE(QApplication::focusWidget(), WindowProbe(*window).txtInput());
}

void MainWindowTest::focusReturnsToTheInputLine_data()
{
    QTest::addColumn<QString>("then");
    QTest::addColumn<QPoint>("at");
    QTest::newRow("the board") << "pctBild" << QPoint(100, 100);
    QTest::newRow("the menu button") << "pctMeny" << QPoint(10, 7);
    // x = 295 lies in the gap between the status label, which ends before 289, and the owner
    // label, which starts at 314.
    QTest::newRow("the window's background") << "window" << QPoint(295, 270);
    QTest::newRow("a label") << "lblStatus" << QPoint(5, 5);
}

void MainWindowTest::focusReturnsToTheInputLine()
{
    QFETCH(QString, then);
    QFETCH(QPoint, at);
    // Moves the focus to the log first; otherwise it would already be on the input line and the
    // click would prove nothing.
    QTest::mouseClick(WindowProbe(*window).txtOutput()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(QApplication::focusWidget(), WindowProbe(*window).txtOutput());

    QTest::mouseClick(control(*window, then), Qt::LeftButton, {}, at);
    // A click on the menu button opens its popup, which has to be gone before the focus is read.
    closeFurtherWindows();
    QCOMPARE(QApplication::focusWidget(), WindowProbe(*window).txtInput());
}

void MainWindowTest::clicksLeaveTheInputLineAlone_data()
{
    // Both tests fetch the same two columns, so a row added there runs in both.
    focusReturnsToTheInputLine_data();
}

// The keyboard never leaves the input line for a click outside the log, not
// even for a moment: its selection stays.
void MainWindowTest::clicksLeaveTheInputLineAlone()
{
    QFETCH(QString, then);
    QFETCH(QPoint, at);
    QLineEdit* input = WindowProbe(*window).txtInput();
    input->setText(QStringLiteral("hej"));
    // QLineEdit drops its selection when the focus goes to another widget, so the selection gives
    // away even a brief loss that focusWidget() would miss afterwards.
    input->selectAll();
    QTest::mouseClick(control(*window, then), Qt::LeftButton, {}, at);
    closeFurtherWindows();
    QCOMPARE(QApplication::focusWidget(), input);
    QCOMPARE(input->selectedText(), QStringLiteral("hej"));
}

void MainWindowTest::doubleClick_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("opens");

    QTest::newRow("background, top left corner") << "window" << QPoint(1, 1) << true;
    QTest::newRow("background between the labels") << "window" << QPoint(300, 270) << true;
    // The log covers x from 264 to 420, which leaves one column of background at 421 in a window
    // 422 wide.
    QTest::newRow("background right of the log") << "window" << QPoint(421, 100) << true;
    QTest::newRow("the board") << "pctBild" << QPoint(128, 128) << false;
    QTest::newRow("the board's frame") << "pctContainer" << QPoint(0, 0) << false;
    QTest::newRow("the log") << "txtOutput" << QPoint(20, 20) << false;
    QTest::newRow("the input line") << "txtInput" << QPoint(5, 5) << false;
    QTest::newRow("the status label") << "lblStatus" << QPoint(5, 5) << false;
    QTest::newRow("the owner label") << "lblOwner" << QPoint(100, 5) << false;
}

void MainWindowTest::doubleClick()
{
    QFETCH(QString, target);
    QFETCH(QPoint, at);
    QFETCH(bool, opens);
    QWidget* widget = control(*window, target);
    // Guards the rows against layout changes: a background point must have no child under it, any
    // other point must lie inside its widget.
    if (widget == window.get())
        QCOMPARE(window->childAt(at), nullptr);
    else
        QVERIFY(widget->rect().contains(at));

    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);

    // A further window counts beside the first, hence 2. It is left open here and closed by
    // cleanup().
    QCOMPARE(gameWindows().size(), opens ? 2 : 1);
    QVERIFY(window->isVisible());
}

void MainWindowTest::furtherWindowIsIndependent()
{
    // Written after the first window read its settings: only the new one sees it.
    QFile settings(folder->filePath(QStringLiteral("config.cfg")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("NAMN Kalle\r\n");
    settings.close();
    window->AppendLog(QStringLiteral("bara i det första"));
    // Log line and stone mark the first window; neither may show up in the further one, and both
    // must still be there after that one has closed.
    window->PlaceStone(3, 4, true);

    QTest::mouseDClick(window.get(), Qt::LeftButton, {}, QPoint(1, 1));

    const QList<MainWindow*> windows = gameWindows();
    QCOMPARE(windows.size(), 2);
    // Either entry can be the new window, as gameWindows() gives no fixed order.
    MainWindow* further = windows[0] == window.get() ? windows[1] : windows[0];
    QVERIFY(WindowProbe(*further).txtOutput() != WindowProbe(*window).txtOutput());
    QCOMPARE(further->logText(), StartupLog);
    QCOMPARE(WindowProbe(*further).state().playerName, QStringLiteral("Kalle"));
    QCOMPARE(WindowProbe(*window).state().playerName, QString());
    QCOMPARE(int(WindowProbe(*further).state().board(3, 4)), int(EmptyCell));
    QCOMPARE(further->size(), QSize(422, 276));

    // The other direction: a stone in the further window must not reach the first one's board.
    further->PlaceStone(0, 0, false);
    QCOMPARE(int(WindowProbe(*window).state().board(0, 0)), int(EmptyCell));

    further->close();
    // Runs the closed window's deletion now, so the checks that follow see the first window after
    // the other has been destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(gameWindows(), QList<MainWindow*>{window.get()});
    QCOMPARE(window->logText(), StartupLog + QStringLiteral("\r\nbara i det första"));
    QCOMPARE(int(WindowProbe(*window).state().board(3, 4)), int(OwnStone));
}

void MainWindowTest::appPath_data()
{
    QTest::addColumn<QString>("subfolder");   // below the test's folder; "/" alone means the root
    QTest::addColumn<bool>("trailingSlash");

    QTest::newRow("a folder, no trailing slash") << "program" << false;
    QTest::newRow("a folder with a trailing slash") << "program" << true;
    QTest::newRow("a folder with a blank and ä") << "mitt spel ä" << false;
    QTest::newRow("the root") << "/" << false;
}

void MainWindowTest::appPath()
{
    QFETCH(QString, subfolder);
    QFETCH(bool, trailingSlash);
    const bool root = subfolder == QStringLiteral("/");
    QString programFolder = root ? QStringLiteral("/") : folder->filePath(subfolder);
    // Built before the slash is added below, so the rows with and without a trailing slash expect
    // the same path, ending in exactly one. The root is already just a slash and gets no second
    // one.
    const QString expected = root ? QStringLiteral("/") : programFolder + u'/';
    if (!root)
        QVERIFY(QDir().mkpath(programFolder));
    if (trailingSlash)
        programFolder += u'/';
    // The window creates its settings file in its folder; at the root it is
    // taken away again, when it was not there before.
    const bool hadRootSettings = QFile::exists(QStringLiteral("/config.cfg"));

    auto other = openWindow(programFolder);
    WindowProbe(*other).tmrStart()->stop();
    // Copied out, because the window is destroyed before the comparison.
    const QString appPath = WindowProbe(*other).windowState().appPath;
    other.reset();
    if (root && !hadRootSettings)
        QFile::remove(QStringLiteral("/config.cfg"));

    // Compared only after the clean-up above: a failing QCOMPARE returns from the function at once
    // and would leave the settings file behind at the root.
    QCOMPARE(appPath, expected);
    // The root is left out since its settings file may just have been removed.
    if (!root)
        QVERIFY(QFile::exists(expected + QStringLiteral("config.cfg")));
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
