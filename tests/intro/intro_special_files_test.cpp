// SPDX-License-Identifier: GPL-3.0-or-later
// A start.flm that is no regular file (a FIFO, a folder, a device, or a link
// to one) is an intro with no frames: the play makes one pass of the event
// pump and returns, without waiting for a writer or reading a device.
#include "support/port_block.h"
#include "support/test_window.h"
#include "support/window_probe.h"
#include "window/main_window.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

class IntroSpecialFilesTest : public QObject {
    Q_OBJECT
private slots:
    void playsNothing_data();
    void playsNothing();
};

void IntroSpecialFilesTest::playsNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a FIFO") << QStringLiteral("fifo");
    QTest::newRow("a link to a FIFO") << QStringLiteral("link to fifo");
    QTest::newRow("a folder") << QStringLiteral("folder");
    QTest::newRow("a link to a device that never ends") << QStringLiteral("device");
}

void IntroSpecialFilesTest::playsNothing()
{
    QFETCH(QString, kind);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QByteArray intro = QFile::encodeName(folder.filePath(QStringLiteral("start.flm")));
    const QByteArray fifo = QFile::encodeName(folder.filePath(QStringLiteral("pipe")));
    if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(intro.constData(), 0644), 0);
    if (kind == QLatin1String("link to fifo")) {
        QCOMPARE(::mkfifo(fifo.constData(), 0644), 0);
        QCOMPARE(::symlink(fifo.constData(), intro.constData()), 0);
    }
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(QFile::decodeName(intro)));
    if (kind == QLatin1String("device"))
        QCOMPARE(::symlink("/dev/urandom", intro.constData()), 0);
    struct stat before {};
    QCOMPARE(::lstat(intro.constData(), &before), 0);

    int passes = 0;
    int framesShown = 0;
    WindowOptions options = testWindowOptions(folder.path(), PortBlock(TestPorts::IntroSpecialFiles).next());
    options.frameStarted = [&](std::chrono::steady_clock::time_point) { ++passes; };
    options.frameShown = [&](std::uint8_t) { ++framesShown; };
    auto window = std::make_unique<MainWindow>(options);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
    // The intro starts 50 ms after start-up; a read that waited would hang here.
    QTRY_COMPARE_WITH_TIMEOUT(passes, 1, 5000);
    QTRY_VERIFY(!WindowProbe(*window).tmrStart()->isActive());
    QTest::qWait(100);
    QCOMPARE(passes, 1);
    QCOMPARE(framesShown, 0);

    struct stat after {};
    QCOMPARE(::lstat(intro.constData(), &after), 0);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_ino, before.st_ino);
}

QTEST_MAIN(IntroSpecialFilesTest)
#include "intro_special_files_test.moc"
