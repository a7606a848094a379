// SPDX-License-Identifier: GPL-3.0-or-later
// Where a window keeps its settings: config.cfg beside the program while a
// save can replace it there, the user's own file under $XDG_CONFIG_HOME
// otherwise. Whatever stands beside the program (a link, a FIFO, a folder, a
// file or folder this user may not write) is never written through, emptied
// or waited on. Run as an ordinary user: root writes whatever the modes say.
#include "settings/settings_file.h"
#include "support/file_bytes.h"
#include "support/port_block.h"
#include "support/window_probe.h"
#include "window/main_window.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

const QByteArray Header = QByteArrayLiteral("CONFIG FIL F\xD6R PLINTRA v.0.8.4\r\n");
const QByteArray OldContent = QByteArrayLiteral("NAMN Olle\r\nIP gammal.example.se\r\n");

// What stands where config.cfg beside the program would be.
enum class Beside {
    Nothing,                  // a folder this user may write to, no file yet
    WritableFile,             // the portable copy
    LinkToFileElsewhere,      // a symbolic link to a file outside the folder
    DanglingLink,             // a link to nothing
    Fifo,                     // a named pipe: opening it to read would wait for a writer
    Folder,                   // a folder named config.cfg
    ReadOnlyFile,             // mode 0444 in a writable folder
    FileInReadOnlyFolder,     // mode 0644 in a folder of mode 0555: no new file beside it
    NothingInReadOnlyFolder,  // an empty folder of mode 0555, as an installed program's
};

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The kind of file and its inode, not following a link.
QString identity(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("none");
    return QStringLiteral("mode %1 inode %2").arg(info.st_mode, 0, 8).arg(info.st_ino);
}

} // namespace

Q_DECLARE_METATYPE(Beside)

class SettingsPlacesTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void savedWhereItCanBeReplacedWhole_data();
    void savedWhereItCanBeReplacedWhole();

private:
    std::unique_ptr<MainWindow> openWindow();
    void typeName(MainWindow& window, const QString& name);

    std::unique_ptr<QTemporaryDir> scratch;
    QString programFolder;
    QString configHome;
    PortBlock ports{TestPorts::SettingsPlaces};
};

std::unique_ptr<MainWindow> SettingsPlacesTest::openWindow()
{
    WindowOptions options;
    options.port = ports.next();
    options.programFolder = programFolder;
    auto window = std::make_unique<MainWindow>(options);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    WindowProbe(*window).tmrStart()->stop();
    return window;
}

void SettingsPlacesTest::typeName(MainWindow& window, const QString& name)
{
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::keyClicks(WindowProbe(window).txtInput(), QStringLiteral("/namn ") + name);
    QTest::keyClick(WindowProbe(window).txtInput(), Qt::Key_Return);
    QCOMPARE(WindowProbe(window).state().playerName, name);
}

void SettingsPlacesTest::init()
{
    scratch = std::make_unique<QTemporaryDir>();
    QVERIFY(scratch->isValid());
    programFolder = scratch->filePath(QStringLiteral("program"));
    configHome = scratch->filePath(QStringLiteral("home/.config"));
    QVERIFY(QDir().mkpath(programFolder));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome));
}

void SettingsPlacesTest::cleanup()
{
    ::chmod(QFile::encodeName(programFolder).constData(), 0755);
    scratch.reset();
}

void SettingsPlacesTest::savedWhereItCanBeReplacedWhole_data()
{
    QTest::addColumn<Beside>("beside");
    QTest::addColumn<bool>("savedBeside");
    QTest::addColumn<bool>("readable");  // the values beside the program are read

    QTest::newRow("no file yet: beside the program") << Beside::Nothing << true << false;
    QTest::newRow("the portable copy's own file") << Beside::WritableFile << true << true;
    QTest::newRow("a link: read, never written through") << Beside::LinkToFileElsewhere << false << true;
    QTest::newRow("a dangling link: nothing made at its end") << Beside::DanglingLink << false << false;
    QTest::newRow("a FIFO: neither waited on nor written") << Beside::Fifo << false << false;
    QTest::newRow("a folder named config.cfg") << Beside::Folder << false << false;
    QTest::newRow("a read-only file") << Beside::ReadOnlyFile << false << true;
    QTest::newRow("a file in a read-only folder: never rewritten in place")
        << Beside::FileInReadOnlyFolder << false << true;
    QTest::newRow("an installed program's folder") << Beside::NothingInReadOnlyFolder << false << false;
}

void SettingsPlacesTest::savedWhereItCanBeReplacedWhole()
{
    QFETCH(Beside, beside);
    QFETCH(bool, savedBeside);
    QFETCH(bool, readable);
    const QString besidePath = programFolder + QStringLiteral("/config.cfg");
    const QByteArray besideName = QFile::encodeName(besidePath);
    const QString elsewhere = scratch->filePath(QStringLiteral("elsewhere.cfg"));
    const QByteArray folderName = QFile::encodeName(programFolder);

    switch (beside) {
    case Beside::Nothing:
        break;
    case Beside::WritableFile:
        QVERIFY(writeFileBytes(besidePath, OldContent));
        break;
    case Beside::LinkToFileElsewhere:
        QVERIFY(writeFileBytes(elsewhere, OldContent));
        QCOMPARE(::symlink(QFile::encodeName(elsewhere).constData(), besideName.constData()), 0);
        break;
    case Beside::DanglingLink:
        QCOMPARE(::symlink(QFile::encodeName(elsewhere).constData(), besideName.constData()), 0);
        break;
    case Beside::Fifo:
        QCOMPARE(::mkfifo(besideName.constData(), 0644), 0);
        break;
    case Beside::Folder:
        QVERIFY(QDir().mkpath(besidePath + QStringLiteral("/inside")));
        break;
    case Beside::ReadOnlyFile:
        QVERIFY(writeFileBytes(besidePath, OldContent));
        QCOMPARE(::chmod(besideName.constData(), 0444), 0);
        break;
    case Beside::FileInReadOnlyFolder:
        QVERIFY(writeFileBytes(besidePath, OldContent));
        QCOMPARE(::chmod(folderName.constData(), 0555), 0);
        break;
    case Beside::NothingInReadOnlyFolder:
        QCOMPARE(::chmod(folderName.constData(), 0555), 0);
        break;
    }
    const bool modesMatter = beside == Beside::ReadOnlyFile || beside == Beside::FileInReadOnlyFolder
                             || beside == Beside::NothingInReadOnlyFolder;
    if (modesMatter && ::access(folderName.constData(), W_OK) == 0 && ::access(besideName.constData(), W_OK) == 0)
        QSKIP("this user writes whatever the modes say; ctest runs this test as an ordinary user");
    if (modesMatter && beside == Beside::NothingInReadOnlyFolder && ::access(folderName.constData(), W_OK) == 0)
        QSKIP("this user writes whatever the modes say; ctest runs this test as an ordinary user");

    const QStringList entriesBefore = entriesOf(programFolder);
    const QString besideBefore = identity(besidePath);
    const QByteArray besideContentBefore = readFileBytes(besidePath);
    const QString perUserPath = configHome + QStringLiteral("/plintra/config.cfg");
    const QString savedPath = savedBeside ? besidePath : perUserPath;
    const QByteArray readAddress = readable ? QByteArrayLiteral("gammal.example.se") : QByteArray();

    {
        const auto window = openWindow();
        QCOMPARE(WindowProbe(*window).state().playerName, readable ? QStringLiteral("Olle") : QString());
        // Loading makes the file empty where it is missing, in the place chosen.
        QVERIFY(QFileInfo(savedPath).isFile());
        if (!savedBeside)
            QCOMPARE(readFileBytes(perUserPath), QByteArray());
        typeName(*window, QStringLiteral("Kalle"));
    }
    QCOMPARE(readFileBytes(savedPath), Header + "NAMN Kalle\r\nIP " + readAddress + "\r\n");
    if (savedBeside) {
        QVERIFY(!QFileInfo::exists(perUserPath));
    } else {
        QCOMPARE(entriesOf(programFolder), entriesBefore);
        QCOMPARE(identity(besidePath), besideBefore);
        QCOMPARE(readFileBytes(besidePath), besideContentBefore);
    }
    if (beside == Beside::LinkToFileElsewhere)
        QCOMPARE(readFileBytes(elsewhere), OldContent);
    if (beside == Beside::DanglingLink)
        QVERIFY(!QFileInfo::exists(elsewhere));

    // The name survives a restart; the user's own file outweighs the one beside the program.
    const auto restarted = openWindow();
    QCOMPARE(WindowProbe(*restarted).state().playerName, QStringLiteral("Kalle"));
    QCOMPARE(WindowProbe(*restarted).windowState().peerAddress, QString::fromLatin1(readAddress));
    QCOMPARE(readFileBytes(savedPath), Header + "NAMN Kalle\r\nIP " + readAddress + "\r\n");
}

QTEST_MAIN(SettingsPlacesTest)
#include "settings_places_test.moc"
