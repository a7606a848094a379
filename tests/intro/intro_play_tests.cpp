// SPDX-License-Identifier: GPL-3.0-or-later
// The intro played on a real game window: which frames it shows, what it
// leaves on the board, how it is stopped, and its pacing.

#include "intro_fixture.h"
#include "support/window_probe.h"
#include "support/port_block.h"
#include "support/test_window.h"

#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace intro_test;
using namespace std::chrono_literals;

namespace {

// The least time a frame has to last. The pacing test sets no upper bound, so a slow machine does
// not fail it.
constexpr auto FramePeriod = 25ms;

} // namespace

// Plays short intros on a real window and reads the outcome from two sides: the FrameLog, filled
// by the window's hooks while the play runs, and the window's own state once the play is over.
// PlayAnimation returns when the play has ended, so whatever must happen during a play is started
// from onFrame or from a zero timer that the play's own event pump fires.
class IntroPlayTests : public QObject {
    Q_OBJECT
private slots:
    void startupPlayShowsFramesOneToLast();
    void framesLastTheFramePeriod();
    void nothingToPlay_data();
    void nothingToPlay();
    void clearBoardStopsAfterOneMoreFrame();
    void stopBeforeThePlayIsDropped();
    void secondPlayInsideTheFirstMovesItsCounter();

private:
    // The hooks point into `log`, so the log has to be declared before the window and outlive it.
    // They look up log.onFrame at each frame, which lets a test set it after the window exists.
    std::unique_ptr<MainWindow> makeWindow(const ProgramFolder& folder, FrameLog& log, bool startupPlay = false)
    {
        WindowOptions options = testWindowOptions(folder.path(), ports.next());
        log.hookInto(options);
        auto window = std::make_unique<MainWindow>(options);
        // The unique_ptr owns the window; if closing deleted it as well, it would be destroyed
        // twice.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        // Without this the start-up timer could start a play of its own beside the one the test
        // asks for, and the log would hold both.
        if (!startupPlay)
            WindowProbe(*window).tmrStart()->stop();
        return window;
    }

    PortBlock ports{TestPorts::IntroPlay};
};

// The play is left to the start-up timer here. The file has frames 0 to 3, and frame 0 must not be
// shown.
void IntroPlayTests::startupPlayShowsFramesOneToLast()
{
    // Frame 3 holds a byte without a tile at (5, 7).
    const CellPattern cells = [](int f, int x, int y) {
        return f == 3 && x == 5 && y == 7 ? std::uint8_t(3) : patternCell(f, x, y);
    };
    ProgramFolder folder(introFile(3, 4, cells));
    FrameLog log;
    bool boardMatched = true;
    auto window = makeWindow(folder, log, true);
    // The result is gathered in a flag because a QVERIFY inside the lambda would only leave the
    // lambda, not the test.
    log.onFrame = [&](int frame, int) { boardMatched = boardMatched && showsFrame(*window, frame, cells); };
    window->show();

    // The start-up timer's tick plays the whole intro before it returns.
    QTRY_COMPARE(log.frames.size(), std::size_t(3));
    QCOMPARE(log.frames, (std::vector<int>{1, 2, 3}));
    QVERIFY2(boardMatched, "each frame is in the board and the picture when it is shown");
    // The counter ends one past the last frame: 4 after a last frame of 3.
    QCOMPARE(int(WindowProbe(*window).windowState().animFrame), 4);
    QCOMPARE(int(WindowProbe(*window).windowState().animLastFrame), 3);
    QVERIFY(showsFrame(*window, 3, cells));
    // Byte 3 has no tile, yet the cell counts as taken, because the byte itself is kept on the
    // board.
    QVERIFY(!window->IsCellEmpty(5, 7));
    QVERIFY(!WindowProbe(*window).windowState().stopAnimation);

    // The timer fires once only.
    QVERIFY(!WindowProbe(*window).tmrStart()->isActive());
    // Gives a second tick time to show itself: a repeated play would add frames to the three
    // already logged.
    QTest::qWait(150);
    QCOMPARE(log.frames.size(), std::size_t(3));
}

void IntroPlayTests::framesLastTheFramePeriod()
{
    ProgramFolder folder(introFile(12, 13));
    FrameLog log;
    auto window = makeWindow(folder, log);
    window->show();
    window->PlayAnimation(QStringLiteral("start.flm"));
    QCOMPARE(log.frames.size(), std::size_t(12));

    // Twelve frames give thirteen starts, the last from the pass that ends the play. So every
    // frame, the twelfth too, has a following start to be measured against.
    QCOMPARE(log.startedAt.size(), log.frames.size() + 1);
    for (std::size_t i = 1; i < log.startedAt.size(); ++i) {
        // The time from one start to the next belongs to the frame of the earlier start, hence
        // frames[i - 1] in the message.
        const auto lasted = log.startedAt[i] - log.startedAt[i - 1];
        QVERIFY2(lasted >= FramePeriod,
                 qPrintable(QStringLiteral("frame %1 lasted %2 us")
                                .arg(log.frames[i - 1])
                                .arg(std::chrono::duration_cast<std::chrono::microseconds>(lasted).count())));
    }
}

void IntroPlayTests::nothingToPlay_data()
{
    QTest::addColumn<QString>("folderName");
    QTest::addColumn<bool>("writeFile");
    QTest::addColumn<QByteArray>("file");

    QTest::newRow("missing file") << QString() << false << QByteArray();
    QTest::newRow("empty file") << QString() << true << QByteArray();
    QTest::newRow("header 0") << QString() << true << introFile(0, 2);
    QTest::newRow("folder that does not exist") << QStringLiteral("gone") << false << QByteArray();
}

// No frame is shown and the board stays as it was, after one pass of the pump.
void IntroPlayTests::nothingToPlay()
{
    QFETCH(QString, folderName);
    QFETCH(bool, writeFile);
    QFETCH(QByteArray, file);

    ProgramFolder folder(file, writeFile);
    FrameLog log;
    auto window = makeWindow(folder, log);
    // A stone on the board beforehand shows that a play without frames neither clears nor redraws
    // anything.
    window->PlaceStone(3, 4, true);
    // Changed after the window has been built, so that just the play looks into the folder that
    // does not exist.
    if (!folderName.isEmpty())
        WindowProbe(*window).windowStateForSetUp().appPath += folderName + u'/';
    bool pumped = false;
    // A zero timer fires only when events are processed, so the flag proves that the play ran the
    // event pump although it had no frame.
    QTimer::singleShot(0, [&] { pumped = true; });

    window->PlayAnimation(QStringLiteral("start.flm"));

    QVERIFY(pumped);
    QVERIFY(log.frames.empty());
    QCOMPARE(int(WindowProbe(*window).state().board(3, 4)), int(OwnStone));
    QVERIFY(cellShows(*WindowProbe(*window).pctBild(), 3, 4, OwnStone));
    // Creating the file needs an existing folder, so the row with the missing one is left out. The
    // size must equal the row's bytes: 0 for a file just created, and unchanged for the header 0
    // file, which shows that it was not overwritten.
    if (folderName.isEmpty()) {
        const QFileInfo info(folder.introPath());
        QVERIFY2(info.exists(), "a missing file is created");
        QCOMPARE(info.size(), qint64(file.size()));
    }
}

void IntroPlayTests::clearBoardStopsAfterOneMoreFrame()
{
    ProgramFolder folder(introFile(10, 11));
    FrameLog log;
    auto window = makeWindow(folder, log);
    window->show();
    // The clear is queued during frame 3 and runs in that frame's event pump, with the play still
    // on the stack. Naming the window as the timer's context drops the call if the window is gone
    // first.
    log.onFrame = [&](int frame, int) {
        if (frame == 3)
            QTimer::singleShot(0, window.get(), [&] { window->ClearBoard(); });
    };

    window->PlayAnimation(QStringLiteral("start.flm"));

    // Frame 4 is drawn after the request to clear, and still the board has to be empty when the
    // play returns. The stop flag must be down again as well.
    QCOMPARE(log.frames, (std::vector<int>{1, 2, 3, 4}));
    QVERIFY(boardIsEmpty(*window));
    QVERIFY(!WindowProbe(*window).windowState().stopAnimation);
}

// Start-up clears the board, which asks for a stop; the play after it must not see it.
void IntroPlayTests::stopBeforeThePlayIsDropped()
{
    ProgramFolder folder(introFile(2, 3));
    FrameLog log;
    auto window = makeWindow(folder, log);
    // Sets the flag directly, as a request left over from before the play. If the play did not
    // drop it, the log would not reach frame 2 in the normal way.
    WindowProbe(*window).windowStateForSetUp().stopAnimation = true;
    window->PlayAnimation(QStringLiteral("start.flm"));
    QCOMPARE(log.frames, (std::vector<int>{1, 2}));
    QVERIFY(showsFrame(*window, 2));
}

// The counters are the window's: after a second play started from inside the
// first one's events, the first goes on from where the second left them, past
// the empty frames and round through frame 0 until it reaches the end again.
void IntroPlayTests::secondPlayInsideTheFirstMovesItsCounter()
{
    ProgramFolder folder(introFile(3, 4));
    FrameLog log;
    auto window = makeWindow(folder, log);
    window->show();
    std::vector<int> insideSecond;
    bool secondStarted = false;
    log.onFrame = [&](int, int count) {
        // Counts logged frames rather than frame numbers, so the condition holds once. Testing for
        // frame 2 would also match inside the second play and start further ones.
        if (count == 2)
            QTimer::singleShot(0, window.get(), [&] {
                secondStarted = true;
                window->PlayAnimation(QStringLiteral("start.flm"));
                // Copied as soon as the second play returns, before the first can log anything
                // more.
                insideSecond = log.frames;
            });
    };

    window->PlayAnimation(QStringLiteral("start.flm"));

    QVERIFY(secondStarted);
    QCOMPARE(insideSecond, (std::vector<int>{1, 2, 1, 2, 3}));
    std::vector<int> expected = insideSecond;
    // The second play leaves the counter at 4 and the first play's pass then steps it on, so frame
    // 4 is not shown and 5 comes next. After 255 the 8-bit number wraps to 0, and the play ends
    // after frame 3. That makes 5 + 251 + 4 = 260 frames, so at 25 ms or more each this test takes
    // over six seconds.
    for (int frame = 5; frame <= 255; ++frame)
        expected.push_back(frame);
    for (int frame = 0; frame <= 3; ++frame)
        expected.push_back(frame);
    QCOMPARE(log.frames, expected);
    QCOMPARE(int(WindowProbe(*window).windowState().animFrame), 4);
    QVERIFY(showsFrame(*window, 3));
}

// Real windows need a GUI application object, which this macro creates.
QTEST_MAIN(IntroPlayTests)
#include "intro_play_tests.moc"
