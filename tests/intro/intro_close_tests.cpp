// SPDX-License-Identifier: GPL-3.0-or-later
// Closing a game window while its intro is running events inside itself.
// The window must outlive every frame loop on its stack: whatever runs in the
// event pump (here: a pass that deletes all that is due for deletion, as any
// inner event loop would) must not destroy it. Built with AddressSanitizer,
// this also shows that nothing touches the window after it is gone.

#include "intro_fixture.h"
#include "support/window_probe.h"
#include "support/port_block.h"
#include "support/test_window.h"

#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace intro_test;

namespace {

// Looks at the window each time a close reaches it; the last close is the one
// that ends it, after every frame loop has returned.
class CloseWatch : public QObject {
public:
    CloseWatch(MainWindow* window, int frame)
        : frame(frame)
    {
        window->installEventFilter(this);
    }
    bool boardHeldFrame = false;
    int closes = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close) {
            ++closes;
            boardHeldFrame = showsFrame(*static_cast<MainWindow*>(watched), frame);
        }
        return false;
    }

private:
    int frame;
};

} // namespace

class IntroCloseTests : public QObject {
    Q_OBJECT
private slots:
    void closeDuringTheStartupPlay_data();
    void closeDuringTheStartupPlay();
    void closeDuringASecondPlayInsideTheFirst();
    void closeDuringAnotherWindowsPlay();

private:
    // A game window that deletes itself when closed, as the program's do.
    QPointer<MainWindow> makeWindow(const ProgramFolder& folder, FrameLog& log)
    {
        WindowOptions options = testWindowOptions(folder.path(), ports.next());
        log.hookInto(options);
        auto* window = new MainWindow(options);
        window->show();
        return window;
    }
    // Closes `window` from inside the event pump of the running frame.
    static void closeInThePump(const QPointer<MainWindow>& window, bool fromWindowSystem, bool& survived)
    {
        QTimer::singleShot(0, [window, fromWindowSystem, &survived] {
            if (fromWindowSystem)
                window->windowHandle()->close();
            else
                window->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            survived = !window.isNull() && WindowProbe(*window).windowState().unloading;
        });
    }

    PortBlock ports{TestPorts::IntroClose};
};

void IntroCloseTests::closeDuringTheStartupPlay_data()
{
    QTest::addColumn<bool>("fromWindowSystem");
    QTest::newRow("close box") << true;
    QTest::newRow("close() from code") << false;
}

// One more frame is drawn, the board keeps it, and the window closes.
void IntroCloseTests::closeDuringTheStartupPlay()
{
    QFETCH(bool, fromWindowSystem);
    ProgramFolder folder(introFile(10, 11));
    FrameLog log;
    QPointer<MainWindow> window = makeWindow(folder, log);
    bool survived = false;
    CloseWatch watch(window, 4);
    log.onFrame = [&](int frame, int) {
        if (frame == 3)
            closeInThePump(window, fromWindowSystem, survived);
    };

    QTRY_VERIFY(!window);
    QVERIFY2(survived, "the window outlives the frame loop that is running");
    QCOMPARE(log.frames, (std::vector<int>{1, 2, 3, 4}));
    // Held back once inside the play, accepted once the play has returned.
    QCOMPARE(watch.closes, 2);
    QVERIFY2(watch.boardHeldFrame, "closing does not clear the board");
}

// The second play sees the close first; the first play, when its events
// return, draws one more frame and ends too; only then does the window go.
void IntroCloseTests::closeDuringASecondPlayInsideTheFirst()
{
    ProgramFolder folder(introFile(6, 7));
    FrameLog log;
    QPointer<MainWindow> window = makeWindow(folder, log);
    bool survived = false;
    bool survivedSecondPlay = false;
    log.onFrame = [&](int, int count) {
        if (count == 2)
            QTimer::singleShot(0, [&] {
                window->PlayAnimation(QStringLiteral("start.flm"));
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                survivedSecondPlay = !window.isNull();
            });
        if (count == 4)   // frame 2 of the second play
            closeInThePump(window, true, survived);
    };

    QTRY_VERIFY(!window);
    QVERIFY(survived);
    QVERIFY(survivedSecondPlay);
    // First play 1, 2; second play 1, 2, 3; first play goes on at 4.
    QCOMPARE(log.frames, (std::vector<int>{1, 2, 1, 2, 3, 4}));
}

// A further window's intro runs inside the first window's event pump; the
// first window is closed meanwhile, and each window ends its own play.
void IntroCloseTests::closeDuringAnotherWindowsPlay()
{
    ProgramFolder folder(introFile(12, 13));
    FrameLog firstLog;
    FrameLog secondLog;
    QPointer<MainWindow> first = makeWindow(folder, firstLog);
    QPointer<MainWindow> second;
    bool survived = false;
    firstLog.onFrame = [&](int frame, int) {
        if (frame == 1)
            second = makeWindow(folder, secondLog);
    };
    secondLog.onFrame = [&](int frame, int) {
        if (frame == 2)
            closeInThePump(first, true, survived);
    };

    QTRY_VERIFY(!first);
    QVERIFY(survived);
    QVERIFY(second);
    QCOMPARE(secondLog.frames.size(), std::size_t(12));
    QVERIFY(showsFrame(*second, 12));
    QVERIFY(!WindowProbe(*second).windowState().unloading);
    // The second play ran inside one of the first play's frames, which then ended it.
    QVERIFY(firstLog.frames.size() < 12);
    QCOMPARE(firstLog.frames.back(), int(firstLog.frames.size()));
    second->close();
    QTRY_VERIFY(!second);
}

QTEST_MAIN(IntroCloseTests)
#include "intro_close_tests.moc"
