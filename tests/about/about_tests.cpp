// SPDX-License-Identifier: GPL-3.0-or-later
// The About window: what it shows, what its entries do, and the main window
// that it disables while it is open.

#include "about/about_window.h"
#include "about/contact.h"
#include "window/main_window.h"
#include "window/picture_box.h"
#include "support/window_probe.h"
#include "support/port_block.h"
#include "support/test_window.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Opens the About window from real main windows through their menu entry and checks its looks, its
// labels, what a click on them does and which main window is disabled meanwhile. The tests build
// on makeWindow() and openAbout(). Windows go away some time after close(), so tests that close
// one hold it in a QPointer and wait for that to become null. cleanup() closes what is left,
// because an About window still open would be raised again instead of a new one being made.
QPoint centredPosition(const QWidget& window)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QSize outer = window.frameGeometry().size();
    return screen.topLeft() + QPoint((screen.width() - outer.width()) / 2, (screen.height() - outer.height()) / 2);
}

} // namespace

// Qt Test runs the private slots in the order declared here; a slot ending in _data only supplies
// the rows for the test of the same name.
class AboutTests : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test, and after each row of a test with rows, also when a check has failed
    // and returned early.
    void cleanup();
    void theWindow();
    void labels_data();
    void labels();
    void disablesTheFirstWindowWhileOpen();
    void secondWindowDisablesTheFirst();
    void secondWindowAfterTheFirstHasClosed();
    void closesWithTheWindowThatOpenedIt();
    void entries_data();
    void entries();
    void centredAtEachOpening();

private:
    // A game window of the given role; it deletes itself when closed.
    QPointer<MainWindow> makeWindow(MainWindow::Role role = MainWindow::Role::Startup, MainWindow* first = nullptr)
    {
        WindowOptions options = testWindowOptions(folder.path(), ports.next());
        auto* window = new MainWindow(options, role, first);
        // tmrStartTimer() plays the intro, which handles events inside itself for as long as it
        // lasts; stopped here, it can't run in the middle of a test.
        WindowProbe(*window).tmrStart()->stop();
        window->show();
        return window;
    }
    AboutWindow* openAbout(MainWindow& from)
    {
        // The menu handler runs within trigger(), so the window is there to be looked up at once.
        // Callers check for null themselves.
        WindowProbe(from).mnuAbout()->trigger();
        AboutWindow* about = AboutWindow::openWindow();
        if (about)
            QTest::qWait(0);   // its centring after show
        return about;
    }

    // One folder and one block of ports serve the whole run, not a single test.
    QTemporaryDir folder;
    PortBlock ports{TestPorts::AboutWindow};
};

void AboutTests::cleanup()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<MainWindow*>(window) || qobject_cast<AboutWindow*>(window))
            window->close();
    QTest::qWait(0);
    // deleteLater() only posts an event; delivering those events here ends the closed windows
    // before the next test starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void AboutTests::theWindow()
{
    QPointer<MainWindow> main = makeWindow();
    QPointer<AboutWindow> about = openAbout(*main);
    QVERIFY(about);
    QCOMPARE(about->windowTitle(), QStringLiteral("Om..."));
    QVERIFY(about->isVisible());
    QCOMPARE(about->size(), QSize(197, 114));
    // Equal minimum and maximum sizes mean that the user can't resize it.
    QCOMPARE(about->minimumSize(), about->maximumSize());
    const Qt::WindowFlags flags = about->windowFlags();
    // The window type is a value made of several bits, not a single flag, so it is masked out and
    // compared whole.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    // Not a child of the window it disables, so it stays usable.
    QVERIFY(!about->parentWidget());
    QVERIFY(about->isEnabled());
    // Without this attribute an open About window doesn't keep the program running once the last
    // main window is closed.
    QVERIFY(!about->testAttribute(Qt::WA_QuitOnClose));

    const QPixmap picture = about->pctBild->pixmap();
    QCOMPARE(picture.size(), QSize(32, 32));
    QCOMPARE(about->pctBild->geometry(), QRect(2, 4, 32, 32));
    const QImage image = picture.toImage();
    int white = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const QColor colour = image.pixelColor(x, y);
            QVERIFY2(colour.red() == colour.green() && colour.green() == colour.blue(), "grey marks on white");
            white += colour == Qt::white;
        }
    // Of the 1024 pixels, 513 to 1023 must be white: mostly background, but not a blank picture.
    QVERIFY(white > 32 * 32 / 2);
    QVERIFY(white < 32 * 32);

    // Closing unloads it; the next opening is a new window.
    about->close();
    QTRY_VERIFY(!about);
    QVERIFY(!AboutWindow::openWindow());
}

void AboutTests::labels_data()
{
    // Each row below must give its values in the order of these columns; labels() fetches them by
    // name.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<QString>("text");

    // A point is 1/72 inch: 6.75 * 96 / 72 = 9 and 8.25 * 96 / 72 = 11.
    const int small = 9;    // 6.75 pt at 96 dpi
    const int normal = 11;  // 8.25 pt
    QTest::newRow("lblRubrik") << "lblRubrik" << QRect(36, 4, 71, 13) << true << false << normal << "Plintra";
    QTest::newRow("lblText") << "lblText" << QRect(36, 18, 155, 25) << false << false << small
                             << QStringLiteral("Spela plintra över internet!\n") + Contact::creditLine.toString();
    QTest::newRow("lblICQ") << "lblICQ" << QRect(36, 48, 113, 15) << false << false << normal
                            << QStringLiteral("ICQ: ") + Contact::messengerNumber.toString();
    QTest::newRow("lblEpost") << "lblEpost" << QRect(36, 64, 126, 13) << false << true << normal
                              << Contact::mailAddress.toString();
    QTest::newRow("lblWeb") << "lblWeb" << QRect(36, 80, 106, 13) << false << true << normal
                            << Contact::webAddress.toString();
}

void AboutTests::labels()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(bool, bold);
    QFETCH(bool, underline);
    QFETCH(int, pixelSize);
    QFETCH(QString, text);

    // The QPointer from makeWindow() is a temporary, but it doesn't own the window, which lives
    // until cleanup() closes it.
    AboutWindow* about = openAbout(*makeWindow());
    QVERIFY(about);
    const auto* label = about->findChild<QLabel*>(name);
    QVERIFY(label);
    QCOMPARE(label->geometry(), geometry);
    QCOMPARE(label->font().bold(), bold);
    QCOMPARE(label->font().underline(), underline);
    // pixelSize() is -1 for a font set in points, so this also checks that the size was given in
    // pixels.
    QCOMPARE(label->font().pixelSize(), pixelSize);
    QCOMPARE(label->text(), text);
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QVERIFY(label->alignment().testFlag(Qt::AlignLeft));
}

void AboutTests::disablesTheFirstWindowWhileOpen()
{
    QPointer<MainWindow> main = makeWindow();
    QPointer<AboutWindow> about = openAbout(*main);
    QVERIFY(about);
    QVERIFY(!main->isEnabled());

    // The disabled window still shows what arrives, but takes no stone and no typing.
    main->AppendLog(QStringLiteral("hej"));
    QVERIFY(main->logText().endsWith(QStringLiteral("\r\nhej")));
    // With the turn given to this player, only the disabling is left to refuse the stone.
    WindowProbe(*main).stateForSetUp().myTurn = true;
    // Pixel (20, 20) lies in cell (2, 2), the one read next.
    QTest::mouseClick(WindowProbe(*main).pctBild(), Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(int(WindowProbe(*main).state().board(2, 2)), int(EmptyCell));
    QTest::keyClicks(WindowProbe(*main).txtInput(), QStringLiteral("abc"));
    QCOMPARE(WindowProbe(*main).txtInput()->text(), QString());

    about->close();
    QTRY_VERIFY(!about);
    QVERIFY(main->isEnabled());
    // The same click now places the stone, which shows that the earlier one failed because of the
    // disabling and not because of its position.
    QTest::mouseClick(WindowProbe(*main).pctBild(), Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(int(WindowProbe(*main).state().board(2, 2)), int(OwnStone));
}

void AboutTests::secondWindowDisablesTheFirst()
{
    QPointer<MainWindow> first = makeWindow();
    QPointer<MainWindow> second = makeWindow(MainWindow::Role::Further, first);
    QPointer<AboutWindow> about = openAbout(*second);
    QVERIFY(about);
    // The handler disables the window opened at startup, not the one whose menu was used.
    QVERIFY(!first->isEnabled());
    QVERIFY(second->isEnabled());

    // Choosing the item again shows the same window.
    QCOMPARE(openAbout(*second), about.data());
    QVERIFY(!first->isEnabled());

    about->close();
    QTRY_VERIFY(!about);
    QVERIFY(first->isEnabled());
    QVERIFY(second->isEnabled());
}

void AboutTests::secondWindowAfterTheFirstHasClosed()
{
    QPointer<MainWindow> first = makeWindow();
    QPointer<MainWindow> second = makeWindow(MainWindow::Role::Further, first);
    first->close();
    QTRY_VERIFY(!first);

    // With no startup window left, the window that opened the About window must not be disabled in
    // its place.
    QPointer<AboutWindow> about = openAbout(*second);
    QVERIFY(about);
    QVERIFY(second->isEnabled());
    about->close();
    QTRY_VERIFY(!about);
    QVERIFY(second->isEnabled());
}

void AboutTests::closesWithTheWindowThatOpenedIt()
{
    QPointer<MainWindow> first = makeWindow();
    QPointer<MainWindow> second = makeWindow(MainWindow::Role::Further, first);
    QPointer<AboutWindow> about = openAbout(*second);
    QVERIFY(about);
    // The About window has no parent widget, so Qt's deletion of children doesn't close it here;
    // it has to follow its opener by other means.
    second->close();
    QTRY_VERIFY(!second);
    QTRY_VERIFY(!about);
    // This way of closing must enable the first window again too.
    QVERIFY(first->isEnabled());

    // Also when the window that opened it is the one it disabled.
    about = openAbout(*first);
    QVERIFY(about);
    // A disabled window takes no mouse or keys, but close() still works on it.
    first->close();
    QTRY_VERIFY(!first);
    QTRY_VERIFY(!about);
}

void AboutTests::entries_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("url");        // what it opens; empty: nothing
    QTest::addColumn<QString>("clipboard");  // what it copies; empty: nothing

    QTest::newRow("mail") << "lblEpost" << QStringLiteral("mailto:") + Contact::mailAddress.toString() << QString();
    QTest::newRow("web") << "lblWeb" << Contact::webAddress.toString() << QString();
    QTest::newRow("messenger") << "lblICQ" << QString() << Contact::messengerNumber.toString();
    // A label without an action: a click on it must leave both the list and the clipboard alone.
    QTest::newRow("heading") << "lblRubrik" << QString() << QString();
}

void AboutTests::entries()
{
    QFETCH(QString, name);
    QFETCH(QString, url);
    QFETCH(QString, clipboard);

    AboutWindow* about = openAbout(*makeWindow());
    QVERIFY(about);
    QStringList opened;
    // Records the address instead of starting a browser or mail program. The lambda refers to the
    // local list, so no label may be clicked after this test returns.
    about->openUrl = [&](const QUrl& target) { opened << target.toString(); };
    // The clipboard outlives a row: without a known text, the number copied by the messenger row
    // would still be there for the heading row.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));

    auto* label = about->findChild<QLabel*>(name);
    QVERIFY(label);
    QTest::mouseClick(label, Qt::LeftButton);

    // Comparing the whole list also catches an address opened twice.
    QCOMPARE(opened, url.isEmpty() ? QStringList() : QStringList{url});
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard.isEmpty() ? QStringLiteral("before") : clipboard);
    // Ties the address opened to the text the user sees on the label.
    if (name == QStringLiteral("lblEpost"))
        QCOMPARE(url, QStringLiteral("mailto:") + label->text());
    if (name == QStringLiteral("lblWeb"))
        QCOMPARE(url, label->text());
}

void AboutTests::centredAtEachOpening()
{
    QPointer<MainWindow> main = makeWindow();
    QPointer<AboutWindow> about = openAbout(*main);
    QVERIFY(about);
    // The frame counts as part of the size: one 200 wide on a screen 800 wide starts 300 from its
    // left edge.
    QCOMPARE(about->pos(), centredPosition(*about));
    // Moved away first, so that a position remembered from this opening would show in the next.
    about->move(10, 20);
    about->close();
    QTRY_VERIFY(!about);

    about = openAbout(*main);
    QVERIFY(about);
    QCOMPARE(about->pos(), centredPosition(*about));
}

// Makes a main() with a QApplication, which the widgets need, and runs the tests in it.
QTEST_MAIN(AboutTests)
#include "about_tests.moc"
