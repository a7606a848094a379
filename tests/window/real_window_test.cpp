// SPDX-License-Identifier: GPL-3.0-or-later
// The program itself, started from a fresh folder on an X server of its own,
// looked at from outside through the X tools.

#include "board/tiles.h"
#include "support/x_session.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

#ifndef PLINTRA_PROGRAM
#error "PLINTRA_PROGRAM must name the program file"
#endif

using namespace std::chrono_literals;

namespace {

// A child process that is ended whatever way the test leaves.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { stop(); }

    QProcess process;

    void stop() { desktop::endProcess(process); }
};

struct Run {
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a tool to its end, or kills it after `timeout`.
Run runTool(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
            std::chrono::milliseconds timeout = 10s)
{
    Child tool;
    tool.process.setProcessEnvironment(environment);
    tool.process.start(program, arguments);
    Run run;
    run.finished = tool.process.waitForStarted(int(timeout.count()))
        && tool.process.waitForFinished(int(timeout.count()))
        && tool.process.exitStatus() == QProcess::NormalExit;
    run.exitCode = tool.process.exitCode();
    run.out = tool.process.readAllStandardOutput();
    run.err = tool.process.readAllStandardError();
    return run;
}

QString describe(const Run& run)
{
    return QStringLiteral("finished %1, exit code %2, stdout \"%3\", stderr \"%4\"")
        .arg(run.finished)
        .arg(run.exitCode)
        .arg(QString::fromLocal8Bit(run.out.trimmed().left(300)), QString::fromLocal8Bit(run.err.trimmed().left(300)));
}

// Empty when the board at `origin` shows the empty tile in all 1,024 cells;
// otherwise the first pixel that differs.
QString emptyBoardMismatch(const QImage& image, QPoint origin)
{
    if (image.width() < origin.x() + BoardPixels || image.height() < origin.y() + BoardPixels)
        return QStringLiteral("the screenshot is only %1 x %2").arg(image.width()).arg(image.height());
    for (int y = 0; y < BoardSize; ++y)
        for (int x = 0; x < BoardSize; ++x)
            for (int row = 0; row < TileSize; ++row)
                for (int column = 0; column < TileSize; ++column) {
                    const QRgb seen = image.pixel(origin + QPoint(x * TileSize + column, y * TileSize + row));
                    const QRgb wanted = tilePixel(Tile::Empty, column, row);
                    if ((seen & 0xFFFFFF) != (wanted & 0xFFFFFF))
                        return QStringLiteral("cell (%1, %2), pixel (%3, %4): %5 instead of %6")
                            .arg(x).arg(y).arg(column).arg(row)
                            .arg(seen & 0xFFFFFF, 6, 16, QChar(u'0'))
                            .arg(wanted & 0xFFFFFF, 6, 16, QChar(u'0'));
                }
    return {};
}

} // namespace

class RealWindowTest : public QObject {
    Q_OBJECT
private slots:
    void startsOnAnEmptyBoardInAFreshFolder();
};

void RealWindowTest::startsOnAnEmptyBoardInAFreshFolder()
{
    const QStringList tools{"Xvfb", "xdotool", "xwininfo", "import"};
    QStringList missing;
    for (const QString& tool : tools)
        if (QStandardPaths::findExecutable(tool).isEmpty())
            missing << tool;
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("missing %1: install xvfb xauth xdotool x11-utils "
                                                          "imagemagick (test.sh does)")
                                               .arg(missing.join(u' '))));

    const desktop::XServer xserver;
    QVERIFY2(xserver.isUp(), "Xvfb did not start");
    const QProcessEnvironment environment = xserver.environment();

    // The program alone in a fresh folder: no settings file, no intro file.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString program = folder.filePath(QStringLiteral("plintra"));
    QVERIFY2(QFile::copy(QStringLiteral(PLINTRA_PROGRAM), program), PLINTRA_PROGRAM);
    QVERIFY(QFileInfo(program).isExecutable());

    Child plintra;
    plintra.process.setProcessEnvironment(environment);
    plintra.process.setWorkingDirectory(QDir::tempPath());
    plintra.process.start(program, {});
    QVERIFY2(plintra.process.waitForStarted(5000), qPrintable(plintra.process.errorString()));

    const Run search = runTool(QStringLiteral("xdotool"),
                               {"search", "--sync", "--onlyvisible", "--name", "^Plintra$"}, environment, 20s);
    QVERIFY2(search.finished && search.exitCode == 0,
             qPrintable(QStringLiteral("no window named Plintra: ") + describe(search)
                        + QStringLiteral("; the program wrote: ")
                        + QString::fromLocal8Bit(plintra.process.readAllStandardError())));
    const QString windowId = QString::fromLatin1(search.out.split('\n').first().trimmed());

    const Run name = runTool(QStringLiteral("xdotool"), {"getwindowname", windowId}, environment);
    QVERIFY2(name.finished, qPrintable(describe(name)));
    QCOMPARE(QString::fromUtf8(name.out.trimmed()), QStringLiteral("Plintra"));

    // With no window manager on this server, the window is its client area.
    const Run info = runTool(QStringLiteral("xwininfo"), {"-id", windowId}, environment);
    QVERIFY2(info.finished && info.exitCode == 0, qPrintable(describe(info)));
    const QString infoText = QString::fromLatin1(info.out);
    const QRegularExpressionMatch width = QRegularExpression(QStringLiteral(R"(\n\s*Width:\s*(\d+))")).match(infoText);
    const QRegularExpressionMatch height = QRegularExpression(QStringLiteral(R"(\n\s*Height:\s*(\d+))")).match(infoText);
    QVERIFY2(width.hasMatch() && height.hasMatch(), qPrintable(infoText));
    QCOMPARE(QSize(width.captured(1).toInt(), height.captured(1).toInt()), QSize(422, 276));

    // The intro starts shortly after the window shows; it finds no file,
    // creates it empty and ends at once, leaving the empty board.
    const QString introFile = folder.filePath(QStringLiteral("start.flm"));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(introFile), 10000);
    QCOMPARE(QFileInfo(introFile).size(), qint64(0));
    const QString settingsFile = folder.filePath(QStringLiteral("config.cfg"));
    QVERIFY(QFileInfo(settingsFile).isFile());
    QCOMPARE(QFileInfo(settingsFile).size(), qint64(0));

    // The board lies at (5, 5) of the client area. A frame may still be on
    // its way to the server, so look again for a little while.
    QString mismatch = QStringLiteral("no screenshot");
    const QDeadlineTimer shotDeadline(10s);
    do {
        const Run shot = runTool(QStringLiteral("import"), {"-window", windowId, "png:-"}, environment);
        QImage image;
        if (!shot.finished || shot.exitCode != 0 || !image.loadFromData(shot.out, "PNG"))
            mismatch = QStringLiteral("import failed: ") + describe(shot);
        else
            mismatch = emptyBoardMismatch(image, QPoint(5, 5));
        if (mismatch.isEmpty())
            break;
        QThread::msleep(100);
    } while (!shotDeadline.hasExpired());
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));

    QCOMPARE(plintra.process.state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(RealWindowTest)
#include "real_window_test.moc"
