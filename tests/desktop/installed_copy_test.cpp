// SPDX-License-Identifier: GPL-3.0-or-later
// The installed game as a player gets it. The portable folder: installed
// from the build, packed and unpacked, run from elsewhere on a real X server,
// added to the menu. The standard tree, as a distribution installs it below
// /usr into a DESTDIR: every file in its place, nothing at the top of the
// prefix, and the program run from there playing its intro from the data
// folder.

#include "board/tiles.h"
#include "effects/animation_file.h"
#include "packing.h"
#include "support/x_session.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>
#include <optional>

using desktop::CommandResult;
using desktop::XServer;

namespace {

const QString AppId = QStringLiteral("se.plintra.plintra");
const QString DesktopEntry = QStringLiteral("share/applications/se.plintra.plintra.desktop");
const QString IconSizes[] = {QStringLiteral("16"), QStringLiteral("32"), QStringLiteral("48"),
                             QStringLiteral("64"), QStringLiteral("128"), QStringLiteral("256")};

QString iconPath(const QString& size)
{
    return QStringLiteral("share/icons/hicolor/%1x%1/apps/se.plintra.plintra.png").arg(size);
}

QString describe(const CommandResult& result)
{
    return QStringLiteral("exit %1%2: %3")
        .arg(result.exitCode)
        .arg(result.finished ? QString() : QStringLiteral(" (did not finish)"))
        .arg(QString::fromLocal8Bit(result.output));
}

QString entryValue(const QString& entryFile, const QString& key)
{
    QFile file(entryFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(key.toUtf8() + '='))
            return QString::fromUtf8(line.mid(key.size() + 1));
    return {};
}

// The program that an Exec value with one quoted argument names, undoing the
// desktop entry's escapes in their order: string escapes, then the quoting,
// then the doubled '%'.
QString execProgram(const QString& exec)
{
    QString unescaped;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        if (exec[i] == u'\\' && i + 1 < exec.size()) {
            const QChar next = exec[++i];
            unescaped += next == u's' ? u' ' : next == u'n' ? u'\n' : next == u't' ? u'\t' : next;
        } else {
            unescaped += exec[i];
        }
    }
    if (unescaped.size() < 2 || !unescaped.startsWith(u'"') || !unescaped.endsWith(u'"'))
        return {};
    QString argument;
    for (qsizetype i = 1; i + 1 < unescaped.size(); ++i) {
        if (unescaped[i] == u'\\' && i + 2 < unescaped.size())
            ++i;
        else if (unescaped[i] == u'"')
            return {};
        argument += unescaped[i];
    }
    return argument.replace(QStringLiteral("%%"), QStringLiteral("%"));
}

// Every file below `root`, as paths relative to it, sorted.
QStringList filesUnder(const QString& root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
}

// The class part of a WM_CLASS as xprop prints it: WM_CLASS(STRING) = "name", "class".
QString windowClass(const QByteArray& xprop)
{
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("= \"[^\"]*\", \"([^\"]*)\"")).match(QString::fromLatin1(xprop));
    return match.hasMatch() ? match.captured(1) : QString();
}

// The copy of the program under test, started from a folder of its own so
// that only its program folder can supply start.flm and take config.cfg.
class RunningCopy {
public:
    RunningCopy(const XServer& server, const QString& program, const QString& workingFolder, bool scaleTwo)
    {
        desktop::dieWithParent(process);
        QProcessEnvironment environment = server.environment();
        if (scaleTwo)
            environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(workingFolder);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, {});
        process.waitForStarted(10000);
    }
    ~RunningCopy()
    {
        process.kill();
        process.waitForFinished(5000);
    }
    qint64 pid() const { return process.processId(); }
    QString output() { return QString::fromLocal8Bit(process.readAll()); }

private:
    QProcess process;
};

// The colour that an 8 x 8 board cell of `value` shows at (column, row); none
// for values that have no tile.
std::optional<QRgb> expectedCellPixel(CellValue value, int column, int row)
{
    const std::optional<Tile> tile = tileForValue(value);
    if (!tile)
        return std::nullopt;
    return tilePixel(*tile, column, row);
}

// The first device pixel of the board at `scale` where `shot` differs from
// `frame` drawn with every tile pixel `scale` times over; empty when there is none.
QString firstBoardMismatch(const QImage& shot, const std::array<std::uint8_t, CellCount>& frame, QPoint boardOrigin,
                           int scale)
{
    for (int y = 0; y < scale * BoardPixels; ++y)
        for (int x = 0; x < scale * BoardPixels; ++x) {
            const int cellX = x / (8 * scale);
            const int cellY = y / (8 * scale);
            const std::optional<QRgb> expected = expectedCellPixel(frame[std::size_t(cellX * BoardSize + cellY)],
                                                                   (x / scale) % 8, (y / scale) % 8);
            if (!expected)
                continue;
            const QRgb actual = shot.pixel(boardOrigin + QPoint(x, y)) & 0xffffff;
            if (actual != (*expected & 0xffffff))
                return QStringLiteral("board pixel (%1, %2) in cell (%3, %4) is #%5, not #%6")
                    .arg(x)
                    .arg(y)
                    .arg(cellX)
                    .arg(cellY)
                    .arg(actual, 6, 16, QChar(u'0'))
                    .arg(*expected & 0xffffff, 6, 16, QChar(u'0'));
        }
    return {};
}

// How many pixel rows of the box hold the dark ink of text.
int inkRows(const QImage& shot, const QRect& box)
{
    int rows = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (qGray(shot.pixel(x, y)) < 96) {
                ++rows;
                break;
            }
    return rows;
}

// The copy listens on the game's port; held by another program, the copy's
// caption would tell of the failure instead of naming the game.
bool gamePortIsFree()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::Any, 15233);
}

QString noWindow(const XServer& server, RunningCopy& copy)
{
    return QStringLiteral("no window named Plintra; the program said: %1\nThe windows: %2")
        .arg(copy.output(), server.windowTree());
}

} // namespace

class InstalledCopyTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void folderHoldsWhatItMust_data();
    void folderHoldsWhatItMust();
    void metadataOfTheFolderIsValid();
    void archiveUnpacksToTheSameFolder();
    void runsFromItsFolder();
    void boardAtScaleTwoDoublesEveryPixel();
    void menuEntryPointsAtTheFolder_data();
    void menuEntryPointsAtTheFolder();

    void standardTreeHoldsWhatItMust_data();
    void standardTreeHoldsWhatItMust();
    void standardTreeHoldsNothingElse();
    void standardTreePlaysItsIntroFromTheDataFolder();
    void sourceArchiveHoldsTheSourceAlone();

private:
    QTemporaryDir scratch;
    QString folder;  // the portable folder
    QString destination;  // the DESTDIR of the standard tree below /usr
};

void InstalledCopyTest::initTestCase()
{
    QVERIFY(scratch.isValid());
    // A blank in the folder's name, as in a player's own folders.
    folder = scratch.filePath(QStringLiteral("Mina spel/plintra"));
    const CommandResult installed = desktop::runCommand(
        QStringLiteral(PLINTRA_CMAKE_COMMAND), {QStringLiteral("--install"), QStringLiteral(PLINTRA_BUILD_DIR),
                                                QStringLiteral("--prefix"), folder, QStringLiteral("--component"),
                                                QStringLiteral("portable")});
    QVERIFY2(installed.finished && installed.exitCode == 0, qPrintable(describe(installed)));

    // What a distribution's build runs: the plain install below /usr, into a staging folder.
    destination = scratch.filePath(QStringLiteral("staging"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DESTDIR"), destination);
    const CommandResult staged = desktop::runCommand(
        QStringLiteral(PLINTRA_CMAKE_COMMAND),
        {QStringLiteral("--install"), QStringLiteral(PLINTRA_BUILD_DIR), QStringLiteral("--prefix"), QStringLiteral("/usr")},
        environment);
    QVERIFY2(staged.finished && staged.exitCode == 0, qPrintable(describe(staged)));
}

void InstalledCopyTest::folderHoldsWhatItMust_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("executable");

    QTest::newRow("the program") << QStringLiteral("plintra") << true;
    QTest::newRow("the intro beside it") << QStringLiteral("start.flm") << false;
    QTest::newRow("the menu script") << QStringLiteral("install-desktop-entry.sh") << true;
    QTest::newRow("the menu entry") << DesktopEntry << false;
    QTest::newRow("the AppStream description")
        << QStringLiteral("share/metainfo/se.plintra.plintra.metainfo.xml") << false;
    for (const QString& size : IconSizes)
        QTest::addRow("icon %s", qPrintable(size)) << iconPath(size) << false;
}

void InstalledCopyTest::folderHoldsWhatItMust()
{
    QFETCH(QString, path);
    QFETCH(bool, executable);
    const QFileInfo file(folder + u'/' + path);
    QVERIFY2(file.isFile(), qPrintable(file.filePath()));
    QVERIFY(file.size() > 0);
    QCOMPARE(file.isExecutable(), executable);
    if (path.endsWith(QLatin1String(".png"))) {
        const int pixels = file.dir().absolutePath().section(u'/', -2, -2).section(u'x', 0, 0).toInt();
        QCOMPARE(QImage(file.filePath()).size(), QSize(pixels, pixels));
    }
}

void InstalledCopyTest::metadataOfTheFolderIsValid()
{
    // Checks the AppStream description and that its launchable is the menu entry beside it.
    const CommandResult tree = desktop::runCommand(QStringLiteral("appstreamcli"),
                                                   {QStringLiteral("validate-tree"), QStringLiteral("--no-net"), folder});
    QVERIFY2(tree.finished && tree.exitCode == 0, qPrintable(describe(tree)));
}

void InstalledCopyTest::archiveUnpacksToTheSameFolder()
{
    const QString packages = scratch.filePath(QStringLiteral("packages"));
    const CommandResult packed = desktop::packBuild(
        QStringLiteral("TGZ"), QStringLiteral(PLINTRA_PORTABLE_INSTALL_SCRIPT), packages);
    QVERIFY2(packed.finished && packed.exitCode == 0, qPrintable(describe(packed)));
    const QStringList archives = QDir(packages).entryList({QStringLiteral("*.tar.gz")}, QDir::Files);
    QCOMPARE(archives.size(), 1);

    const QString unpacked = scratch.filePath(QStringLiteral("unpacked"));
    QVERIFY(QDir().mkpath(unpacked));
    const CommandResult untar = desktop::runCommand(
        QStringLiteral("tar"), {QStringLiteral("-xzf"), packages + u'/' + archives.first(), QStringLiteral("-C"), unpacked});
    QVERIFY2(untar.finished && untar.exitCode == 0, qPrintable(describe(untar)));
    // One folder at the top, named after the release.
    const QStringList top = QDir(unpacked).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QCOMPARE(top, QStringList{archives.first().chopped(int(qstrlen(".tar.gz")))});

    QStringList installedFiles = filesUnder(folder);
    installedFiles.removeAll(QStringLiteral("config.cfg"));
    QCOMPARE(filesUnder(unpacked + u'/' + top.first()), installedFiles);
    QVERIFY(QFileInfo(unpacked + u'/' + top.first() + QStringLiteral("/plintra")).isExecutable());
}

void InstalledCopyTest::runsFromItsFolder()
{
    QVERIFY2(gamePortIsFree(), "another program holds port 15233");
    XServer server;
    // FIXME: Xvfb now and then never reports its display on this machine (it
    // spins at start-up, a new server too); the case cannot run then.
    if (!server.isUp())
        QSKIP("Xvfb did not report its display");
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    QFile::remove(folder + QStringLiteral("/config.cfg"));

    RunningCopy copy(server, folder + QStringLiteral("/plintra"), elsewhere.path(), false);
    const QString window = server.waitForWindow(QStringLiteral("^Plintra$"));
    QVERIFY2(!window.isEmpty(), qPrintable(noWindow(server, copy)));

    QCOMPARE(server.property(window, QStringLiteral("_NET_WM_PID")),
             QByteArray("_NET_WM_PID(CARDINAL) = ") + QByteArray::number(copy.pid()));
    // The launcher and the window belong together when the entry's
    // StartupWMClass is the window's class.
    QCOMPARE(windowClass(server.property(window, QStringLiteral("WM_CLASS"))),
             entryValue(folder + u'/' + DesktopEntry, QStringLiteral("StartupWMClass")));
    const QImage shot = server.screenshot(window, elsewhere.filePath(QStringLiteral("shot.png")));
    QCOMPARE(shot.size(), QSize(422, 276));

    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/config.cfg")));
    QVERIFY(!QFileInfo::exists(elsewhere.filePath(QStringLiteral("config.cfg"))));
    QVERIFY(!QFileInfo::exists(elsewhere.filePath(QStringLiteral("start.flm"))));
}

void InstalledCopyTest::boardAtScaleTwoDoublesEveryPixel()
{
    QFile intro(folder + QStringLiteral("/start.flm"));
    QVERIFY(intro.open(QIODevice::ReadOnly));
    auto frames = std::make_unique<AnimationFrames>();
    const std::uint8_t lastFrame = parseAnimation(intro.readAll(), *frames);
    QVERIFY(lastFrame > 0);

    QVERIFY2(gamePortIsFree(), "another program holds port 15233");
    XServer server;
    // FIXME: Xvfb now and then never reports its display on this machine (it
    // spins at start-up, a new server too); the case cannot run then.
    if (!server.isUp())
        QSKIP("Xvfb did not report its display");
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    RunningCopy copy(server, folder + QStringLiteral("/plintra"), elsewhere.path(), true);
    const QString window = server.waitForWindow(QStringLiteral("^Plintra$"));
    QVERIFY2(!window.isEmpty(), qPrintable(noWindow(server, copy)));

    // The board is inside a one-pixel frame at (4, 4) of the window.
    const QPoint boardOrigin(2 * 5, 2 * 5);
    const QString shotFile = elsewhere.filePath(QStringLiteral("shot.png"));
    QImage shot;
    QString mismatch = QStringLiteral("no screenshot");
    // The intro plays for a few seconds and ends on its last frame.
    for (int attempt = 0; attempt < 100 && !mismatch.isEmpty(); ++attempt) {
        if (attempt > 0)
            QThread::msleep(300);
        shot = server.screenshot(window, shotFile);
        if (shot.size() != QSize(2 * 422, 2 * 276))
            continue;
        mismatch = firstBoardMismatch(shot, (*frames)[lastFrame], boardOrigin, 2);
    }
    QCOMPARE(shot.size(), QSize(2 * 422, 2 * 276));
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));

    // The frame around the board is two device pixels wide on every side.
    const QRgb frameColour = qRgb(255, 128, 128);
    for (const QPoint& pixel : {QPoint(8, 8), QPoint(9, 9), QPoint(522, 522), QPoint(523, 523), QPoint(8, 523),
                                QPoint(523, 8)})
        QCOMPARE(shot.pixel(pixel), frameColour);
    // The log's first line, a 9-pixel font, is drawn twice as tall, not
    // doubled from a small picture nor left small.
    const QRect firstLogLine(2 * 266, 2 * 6, 2 * 150, 2 * 13);
    QVERIFY2(inkRows(shot, firstLogLine) >= 14, qPrintable(QString::number(inkRows(shot, firstLogLine))));
}

void InstalledCopyTest::menuEntryPointsAtTheFolder_data()
{
    QTest::addColumn<QString>("folderName");

    QTest::newRow("plain") << QStringLiteral("plintra-copy");
    QTest::newRow("blank") << QStringLiteral("en kopia");
    QTest::newRow("per cent") << QStringLiteral("100%");
    QTest::newRow("shell characters") << QStringLiteral("a$b`c\"d");
    QTest::newRow("backslash") << QStringLiteral("back\\slash");
}

void InstalledCopyTest::menuEntryPointsAtTheFolder()
{
    QFETCH(QString, folderName);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    // The folder runs wherever it is unpacked: a copy of it moved elsewhere.
    const QString copy = home.filePath(QStringLiteral("Spel/") + folderName);
    QVERIFY(QDir().mkpath(QFileInfo(copy).path()));
    const CommandResult copied = desktop::runCommand(QStringLiteral("cp"), {QStringLiteral("-a"), folder, copy});
    QVERIFY2(copied.finished && copied.exitCode == 0, qPrintable(describe(copied)));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.remove(QStringLiteral("XDG_DATA_HOME"));
    const CommandResult added =
        desktop::runCommand(copy + QStringLiteral("/install-desktop-entry.sh"), {}, environment, home.path());
    QVERIFY2(added.finished && added.exitCode == 0, qPrintable(describe(added)));

    const QString entry = home.filePath(QStringLiteral(".local/share/applications/") + AppId + QStringLiteral(".desktop"));
    QVERIFY(QFileInfo::exists(entry));
    const CommandResult valid = desktop::runCommand(QStringLiteral("desktop-file-validate"), {entry});
    QVERIFY2(valid.finished && valid.exitCode == 0 && !valid.output.contains("error"), qPrintable(describe(valid)));
    QCOMPARE(execProgram(entryValue(entry, QStringLiteral("Exec"))), copy + QStringLiteral("/plintra"));
    const QString icon = entryValue(entry, QStringLiteral("Icon")).replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    QCOMPARE(icon, copy + u'/' + iconPath(QStringLiteral("256")));
    for (const QString& size : IconSizes)
        QVERIFY2(QFileInfo::exists(home.filePath(QStringLiteral(".local/") + iconPath(size))), qPrintable(size));

    const CommandResult removed = desktop::runCommand(copy + QStringLiteral("/install-desktop-entry.sh"),
                                                      {QStringLiteral("--remove")}, environment, home.path());
    QVERIFY2(removed.finished && removed.exitCode == 0, qPrintable(describe(removed)));
    QVERIFY(!QFileInfo::exists(entry));
    for (const QString& size : IconSizes)
        QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral(".local/") + iconPath(size))));
}

void InstalledCopyTest::standardTreeHoldsWhatItMust_data()
{
    QTest::addColumn<QString>("path");  // below the DESTDIR
    QTest::addColumn<QString>("kind");  // "program", "file" or the target of a link

    QTest::newRow("the program") << QStringLiteral("/usr/lib/plintra/plintra") << QStringLiteral("program");
    QTest::newRow("the command") << QStringLiteral("/usr/games/plintra") << QStringLiteral("../lib/plintra/plintra");
    QTest::newRow("the intro") << QStringLiteral("/usr/share/games/plintra/start.flm") << QStringLiteral("file");
    QTest::newRow("the menu entry") << QStringLiteral("/usr/") + DesktopEntry << QStringLiteral("file");
    QTest::newRow("AppStream") << QStringLiteral("/usr/share/metainfo/se.plintra.plintra.metainfo.xml")
                               << QStringLiteral("file");
    QTest::newRow("the man page") << QStringLiteral("/usr/share/man/man6/plintra.6.gz") << QStringLiteral("file");
    QTest::newRow("the copyright") << QStringLiteral("/usr/share/doc/plintra/copyright") << QStringLiteral("file");
    for (const QString& size : IconSizes)
        QTest::addRow("icon %s", qPrintable(size)) << QStringLiteral("/usr/") + iconPath(size) << QStringLiteral("file");
}

void InstalledCopyTest::standardTreeHoldsWhatItMust()
{
    QFETCH(QString, path);
    QFETCH(QString, kind);
    const QFileInfo file(destination + path);
    if (kind == QLatin1String("program") || kind == QLatin1String("file")) {
        QVERIFY2(file.isFile() && !file.isSymLink(), qPrintable(file.filePath()));
        QVERIFY(file.size() > 0);
        QCOMPARE(file.isExecutable(), kind == QLatin1String("program"));
    } else {
        QVERIFY2(file.isSymLink(), qPrintable(file.filePath()));
        QCOMPARE(QFile::symLinkTarget(file.filePath()), QFileInfo(file.path() + u'/' + kind).absoluteFilePath());
        QCOMPARE(file.symLinkTarget(), QFileInfo(destination + QStringLiteral("/usr/lib/plintra/plintra")).filePath());
    }
}

void InstalledCopyTest::standardTreeHoldsNothingElse()
{
    // Only the standard folders below the prefix; the portable folder's files stay out.
    QCOMPARE(QDir(destination).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("usr")});
    QCOMPARE(QDir(destination + QStringLiteral("/usr")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             (QStringList{QStringLiteral("games"), QStringLiteral("lib"), QStringLiteral("share")}));
    QVERIFY(filesUnder(destination).filter(QStringLiteral("install-desktop-entry.sh")).isEmpty());
    QCOMPARE(filesUnder(destination).filter(QStringLiteral("start.flm")),
             QStringList{QStringLiteral("usr/share/games/plintra/start.flm")});
}

void InstalledCopyTest::standardTreePlaysItsIntroFromTheDataFolder()
{
    QFile intro(destination + QStringLiteral("/usr/share/games/plintra/start.flm"));
    QVERIFY(intro.open(QIODevice::ReadOnly));
    auto frames = std::make_unique<AnimationFrames>();
    const std::uint8_t lastFrame = parseAnimation(intro.readAll(), *frames);
    QVERIFY(lastFrame > 0);

    QVERIFY2(gamePortIsFree(), "another program holds port 15233");
    XServer server;
    // FIXME: Xvfb now and then never reports its display on this machine (it
    // spins at start-up, a new server too); the case cannot run then.
    if (!server.isUp())
        QSKIP("Xvfb did not report its display");
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    const QStringList programFolderBefore =
        QDir(destination + QStringLiteral("/usr/lib/plintra")).entryList(QDir::Files);
    // Started by its command, as the menu entry starts it.
    RunningCopy copy(server, destination + QStringLiteral("/usr/games/plintra"), elsewhere.path(), false);
    const QString window = server.waitForWindow(QStringLiteral("^Plintra$"));
    QVERIFY2(!window.isEmpty(), qPrintable(noWindow(server, copy)));

    const QString shotFile = elsewhere.filePath(QStringLiteral("shot.png"));
    QString mismatch = QStringLiteral("no screenshot");
    // The intro plays for a few seconds and ends on its last frame.
    for (int attempt = 0; attempt < 100 && !mismatch.isEmpty(); ++attempt) {
        if (attempt > 0)
            QThread::msleep(300);
        const QImage shot = server.screenshot(window, shotFile);
        if (shot.size() == QSize(422, 276))
            mismatch = firstBoardMismatch(shot, (*frames)[lastFrame], QPoint(5, 5), 1);
    }
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    // No empty intro was made beside the program, nor in the folder it was started from.
    QVERIFY(!QFileInfo::exists(destination + QStringLiteral("/usr/lib/plintra/start.flm")));
    QVERIFY(!QFileInfo::exists(elsewhere.filePath(QStringLiteral("start.flm"))));
    QVERIFY(QDir(destination + QStringLiteral("/usr/lib/plintra")).entryList(QDir::Files).size()
            <= programFolderBefore.size() + 1);  // config.cfg at most, as root may write there
}

void InstalledCopyTest::sourceArchiveHoldsTheSourceAlone()
{
    const QString packages = scratch.filePath(QStringLiteral("source"));
    const CommandResult packed = desktop::runCommand(
        QStringLiteral(PLINTRA_CPACK_COMMAND),
        {QStringLiteral("--config"), QStringLiteral(PLINTRA_BUILD_DIR "/CPackSourceConfig.cmake"), QStringLiteral("-B"),
         packages});
    QVERIFY2(packed.finished && packed.exitCode == 0, qPrintable(describe(packed)));
    const QStringList archives = QDir(packages).entryList({QStringLiteral("*.tar.gz")}, QDir::Files);
    QCOMPARE(archives.size(), 1);
    const CommandResult listed =
        desktop::runCommand(QStringLiteral("tar"), {QStringLiteral("-tzf"), packages + u'/' + archives.first()});
    QVERIFY2(listed.finished && listed.exitCode == 0, qPrintable(describe(listed)));
    const QStringList entries = QString::fromUtf8(listed.output).split(u'\n', Qt::SkipEmptyParts);
    const QString top = archives.first().chopped(int(qstrlen(".tar.gz"))) + u'/';
    for (const QString& file : {QStringLiteral("CMakeLists.txt"), QStringLiteral("src/main.cpp"),
                                QStringLiteral("packaging/plintra.6"), QStringLiteral("tests/desktop/installed_copy_test.cpp")})
        QVERIFY2(entries.contains(top + file), qPrintable(file));
    // Nothing of a build (this test runs from one inside the source) nor of git.
    const QRegularExpression foreign(QStringLiteral("^[^/]+/(build[^/]*|\\.git)(/|$)"));
    for (const QString& entry : entries) {
        QVERIFY2(entry.startsWith(top), qPrintable(entry));
        QVERIFY2(!foreign.match(entry).hasMatch(), qPrintable(entry));
    }
}

QTEST_GUILESS_MAIN(InstalledCopyTest)
#include "installed_copy_test.moc"
