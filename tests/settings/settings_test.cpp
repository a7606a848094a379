// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settings_file.h"
#include "support/file_bytes.h"
#include "window/main_window.h"
#include "support/window_probe.h"
#include "support/port_block.h"
#include "support/test_window.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

// Tests the settings file at two levels: tables of bytes go straight through formatSettings and
// parseSettings, and real windows are opened on a temporary folder to see what they read at
// start-up and what SaveSettings leaves on disk. init gives each run its own program folder and
// its own XDG_CONFIG_HOME, so a save that cannot go beside the program still lands inside the
// test's reach. Files and modes must be in place before openWindow, because constructing the
// window already loads the settings. Expected contents start from the header here, where \xD6 is
// the single Windows-1252 byte for Ö.
const QByteArray Header = QByteArrayLiteral("CONFIG FIL F\xD6R PLINTRA v.0.8.4\r\n");

// Gives 0 when stat fails. Since 0 also differs from a real inode, a caller that expects a changed
// inode must first make sure the file is there, as saveReplacesTheFileWhole does by comparing its
// contents.
ino_t inodeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// Hidden entries count, so a leftover dot file would show up, and the order by name lets two lists
// be compared directly.
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A value the file may or may not set: an invalid QVariant for "not set".
QVariant set(const char* text)
{
    // A QVariant holding an empty QString is still valid, so set("") means a key that is present
    // with an empty value, which differs from a key that is absent.
    return QVariant(QString::fromUtf8(text));
}

// How a folder is made unwritable.
enum class Unwritable {
    FolderNamedLikeTheFile,   // config.cfg is a folder: no one, root included, can write it as a file
    ReadOnlyFolder,           // mode 0555, no file yet
    ReadOnlyFolderAndFile,    // mode 0555 with a file of mode 0444
    ReadOnlyFile,             // a file of mode 0444 in a writable folder
};

} // namespace

// Lets the enum travel through a QTest data column; it has to stand outside the unnamed namespace
// and before addColumn<Unwritable> is used.
Q_DECLARE_METATYPE(Unwritable)

class SettingsTest : public QObject {
    Q_OBJECT
private slots:
    // QTest calls init and cleanup around each data row, not just around each test function, so no
    // row sees files or modes from the one before.
    void init();
    void cleanup();

    void formatting_data();
    void formatting();
    void parsing_data();
    void parsing();

    void missingFileIsCreatedEmpty();
    void valuesAreReadAtStartUp();
    void roundTrip_data();
    void roundTrip();
    void nameCommandWritesTheFile();
    void saveReplacesTheFileWhole();
    void unwritable_data();
    void unwritable();

private:
    std::unique_ptr<MainWindow> openWindow();
    // Follows the current folder, so it may be called only between init and the reset in cleanup.
    QString settingsPath() const { return folder->filePath(QStringLiteral("config.cfg")); }

    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<QTemporaryDir> configHome;  // the user's own config folder
    PortBlock ports{TestPorts::SettingsFile};
};

std::unique_ptr<MainWindow> SettingsTest::openWindow()
{
    WindowOptions options = testWindowOptions(folder->path(), ports.next());
    auto window = std::make_unique<MainWindow>(options);
    // The unique_ptr owns the window; if closing deleted it as well, it would be destroyed twice.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    // These tests look at the folder's files; the intro would add its own.
    WindowProbe(*window).tmrStart()->stop();
    return window;
}

void SettingsTest::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    configHome = std::make_unique<QTemporaryDir>();
    QVERIFY(configHome->isValid());
    // Must be set before a window is opened. The variable stays set after the test, and the next
    // init points it at a new folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome->path()));
}

// Also runs after a failed or skipped row, when the folder may still have mode 0555. Where there
// is no config.cfg the second chmod merely fails, and its result is ignored.
void SettingsTest::cleanup()
{
    // Writable again, so that the folder can be removed.
    ::chmod(QFile::encodeName(folder->path()).constData(), 0755);
    ::chmod(QFile::encodeName(settingsPath()).constData(), 0755);
    folder.reset();
    configHome.reset();
}

void SettingsTest::formatting_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty values end right after the blank") << "" << "" << Header + "NAMN \r\nIP \r\n";
    QTest::newRow("plain values") << "Kalle" << "10.0.0.1" << Header + "NAMN Kalle\r\nIP 10.0.0.1\r\n";
    // One blank always follows the key, and the value's own blanks come after it: an address of
    // two blanks gives "IP" and three blanks.
    QTest::newRow("blanks kept") << " Kalle  Anka " << "  " << Header + "NAMN  Kalle  Anka \r\nIP   \r\n";
    // The literal is split after \xD6 because b and e are hex digits and would otherwise be taken
    // into the escape.
    QTest::newRow("Swedish letters in Windows-1252")
        << "Åsa Öberg-Ärlig" << "ö.se" << Header + "NAMN \xC5sa \xD6" "berg-\xC4rlig\r\nIP \xF6.se\r\n";
    // These bytes tell Windows-1252 from Latin-1, which has control codes there: € must become
    // 0x80 and … 0x85.
    QTest::newRow("the 0x80 to 0x9F range") << "€ Š œ Ÿ" << "…" << Header + "NAMN \x80 \x8A \x9C \x9F\r\nIP \x85\r\n";
    QTest::newRow("characters Windows-1252 cannot hold become ?")
        << "Kalle 日本" << "Ωmega" << Header + "NAMN Kalle ??\r\nIP ?mega\r\n";
    QTest::newRow("one ? for a character beyond the basic plane") << "a😀b" << "" << Header + "NAMN a?b\r\nIP \r\n";
}

void SettingsTest::formatting()
{
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(QByteArray, bytes);
    QCOMPARE(formatSettings(name, address), bytes);
}

void SettingsTest::parsing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QVariant>("name");
    QTest::addColumn<QVariant>("address");
    const QVariant unset;

    QTest::newRow("as written") << Header + "NAMN Kalle\r\nIP 10.0.0.1\r\n" << set("Kalle") << set("10.0.0.1");
    QTest::newRow("empty file") << QByteArray() << unset << unset;
    QTest::newRow("empty values") << Header + "NAMN \r\nIP \r\n" << set("") << set("");
    // Only the first blank separates key from value: "NAMN  Kalle  Anka " gives " Kalle  Anka ",
    // with the second blank kept.
    QTest::newRow("blanks kept: everything after the first blank")
        << QByteArray("NAMN  Kalle  Anka \r\nIP ::1 \r\n") << set(" Kalle  Anka ") << set("::1 ");
    QTest::newRow("Swedish letters") << QByteArray("NAMN \xC5sa \xD6" "berg\r\nIP \xE4.se\r\n") << set("Åsa Öberg")
                                     << set("ä.se");
    QTest::newRow("the 0x80 to 0x9F range") << QByteArray("NAMN \x80\x8A\x9F\r\n") << set("€ŠŸ") << unset;
    QTest::newRow("lower-case keys") << QByteArray("namn Kalle\r\nip host\r\n") << set("Kalle") << set("host");
    QTest::newRow("mixed-case keys") << QByteArray("Namn Kalle\r\niP host\r\n") << set("Kalle") << set("host");
    // A tab does not separate either: "IP\tx" has no blank and is dropped, so the address comes
    // from the last line.
    QTest::newRow("lines without a blank are skipped")
        << QByteArray("NAMN\r\nNAMNKalle\r\nIP\tx\r\nIP host\r\n") << unset << set("host");
    QTest::newRow("empty lines are skipped")
        << QByteArray("\r\n\r\nNAMN Kalle\r\n\r\nIP host\r\n\r\n") << set("Kalle") << set("host");
    // The first blank is at position 0, so the key is "" and "NAMN Kalle" would be its value; no
    // known key matches.
    QTest::newRow("a line starting with a blank has an empty key")
        << QByteArray(" NAMN Kalle\r\n IP host\r\n") << unset << unset;
    QTest::newRow("the last of two lines wins") << QByteArray("NAMN Kalle\r\nNAMN Olle\r\n") << set("Olle") << unset;
    QTest::newRow("the last wins even when empty") << QByteArray("IP host\r\nip \r\n") << unset << set("");
    QTest::newRow("a value may hold a key") << QByteArray("NAMN IP host\r\n") << set("IP host") << unset;
    QTest::newRow("no line end after the last line") << QByteArray("NAMN Kalle\r\nIP host") << set("Kalle")
                                                     << set("host");
    QTest::newRow("lone LF line ends") << QByteArray("NAMN Kalle\nIP host\n") << set("Kalle") << set("host");
    QTest::newRow("lone CR line ends") << QByteArray("NAMN Kalle\rIP host\r") << set("Kalle") << set("host");
    // LF ends the name's line and CR then ends an empty line, which is skipped.
    QTest::newRow("LF CR is two line ends") << QByteArray("NAMN Kalle\n\rIP host") << set("Kalle") << set("host");
    QTest::newRow("no header") << QByteArray("IP host\r\nNAMN Kalle\r\n") << set("Kalle") << set("host");
    // The header is read like any other line, with the key CONFIG, so its version has no effect on
    // the values.
    QTest::newRow("another version's header")
        << QByteArray("CONFIG FIL F\xD6R PLINTRA v.9.10.11\r\nNAMN Kalle\r\n") << set("Kalle") << unset;
    // Keys are matched whole: NAMNET begins with NAMN but does not set the name.
    QTest::newRow("other keys set nothing") << QByteArray("CONFIG Kalle\r\nNAMNET Olle\r\nPORT 1\r\n") << unset
                                            << unset;
    // The length 13 is given because a plain const char* would end at the NUL: 7 bytes before it,
    // the NUL, "lle" and CR LF. The expected name is put together by hand for the same reason, as
    // set() would stop there too.
    QTest::newRow("a NUL byte is part of the value")
        << QByteArray("NAMN Ka\0lle\r\n", 13) << QVariant(QStringLiteral("Ka") + QChar(0) + QStringLiteral("lle"))
        << unset;
}

void SettingsTest::parsing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QVariant, name);
    QFETCH(QVariant, address);
    const SettingsValues values = parseSettings(bytes);
    // QCOMPARE returns from the test on a mismatch, so the optional is dereferenced below only
    // when it holds a value.
    QCOMPARE(values.playerName.has_value(), name.isValid());
    if (name.isValid())
        QCOMPARE(*values.playerName, name.toString());
    QCOMPARE(values.peerAddress.has_value(), address.isValid());
    if (address.isValid())
        QCOMPARE(*values.peerAddress, address.toString());
}

void SettingsTest::missingFileIsCreatedEmpty()
{
    const auto window = openWindow();
    QVERIFY(QFile::exists(settingsPath()));
    // Size 0 means not even the header is written on loading; header and keys first appear with a
    // save.
    QCOMPARE(QFileInfo(settingsPath()).size(), qint64(0));
    QCOMPARE(WindowProbe(*window).state().playerName, QString());
    QCOMPARE(WindowProbe(*window).windowState().peerAddress, QString());
}

void SettingsTest::valuesAreReadAtStartUp()
{
    const QByteArray bytes = QByteArrayLiteral("namn  Kalle Anka \r\nIP ::1\r\n");
    QVERIFY(writeFileBytes(settingsPath(), bytes));
    const auto window = openWindow();
    QCOMPARE(WindowProbe(*window).state().playerName, QStringLiteral(" Kalle Anka "));
    QCOMPARE(WindowProbe(*window).windowState().peerAddress, QStringLiteral("::1"));
    // Opening a window must not rewrite an existing file: a save here would have added the header
    // and put the key in capitals.
    QCOMPARE(readFileBytes(settingsPath()), bytes);
}

void SettingsTest::roundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("nameReadBack");

    QTest::newRow("empty values") << "" << "" << "";
    QTest::newRow("Kalle Anka") << "Kalle Anka" << "spel.example.se" << "Kalle Anka";
    QTest::newRow("leading, inner and trailing blanks") << "  Kalle   Anka  " << " ::1 " << "  Kalle   Anka  ";
    QTest::newRow("Swedish letters") << "Åsa Öberg" << "ä.se" << "Åsa Öberg";
    // The only row where the name read back differs: each character the file cannot hold returns
    // as one ?, while the running window keeps the original.
    QTest::newRow("characters Windows-1252 cannot hold") << "Kalle 日本 😀" << "" << "Kalle ?? ?";
}

void SettingsTest::roundTrip()
{
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(QString, nameReadBack);
    {
        // This window is gone before the second one opens, so the values checked at the end can
        // only have come from the file.
        const auto window = openWindow();
        WindowProbe(*window).stateForSetUp().playerName = name;
        WindowProbe(*window).windowStateForSetUp().peerAddress = address;
        window->SaveSettings();
        // Saving must not put the ? replacements into the name held in memory.
        QCOMPARE(WindowProbe(*window).state().playerName, name);
    }
    QCOMPARE(readFileBytes(settingsPath()), formatSettings(name, address));
    const auto window = openWindow();
    QCOMPARE(WindowProbe(*window).state().playerName, nameReadBack);
    QCOMPARE(WindowProbe(*window).windowState().peerAddress, address);
}

void SettingsTest::nameCommandWritesTheFile()
{
    const auto window = openWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClicks(WindowProbe(*window).txtInput(), QStringLiteral("/namn Kalle"));
    QTest::keyClick(WindowProbe(*window).txtInput(), Qt::Key_Return);

    QCOMPARE(WindowProbe(*window).state().playerName, QStringLiteral("Kalle"));
    // The IP line is there although no address was given: the file was still empty, so the save
    // took the window's own empty address.
    QCOMPARE(readFileBytes(settingsPath()), QByteArray(Header + "NAMN Kalle\r\nIP \r\n"));
}

void SettingsTest::saveReplacesTheFileWhole()
{
    // The third line has an unknown key; it must be gone after the save, while the address is
    // carried over.
    const QByteArray old = QByteArrayLiteral("NAMN Olle\r\nIP gammal.example.se\r\nEN RAD TILL\r\n");
    QVERIFY(writeFileBytes(settingsPath(), old));
    // A second name for the old file: a file rewritten in place would change under it too.
    const QString oldName = folder->filePath(QStringLiteral("gammal.cfg"));
    QCOMPARE(::link(QFile::encodeName(settingsPath()).constData(), QFile::encodeName(oldName).constData()), 0);
    const ino_t oldInode = inodeOf(settingsPath());

    const auto window = openWindow();
    QCOMPARE(WindowProbe(*window).state().playerName, QStringLiteral("Olle"));
    WindowProbe(*window).stateForSetUp().playerName = QStringLiteral("Kalle");
    window->SaveSettings();

    QCOMPARE(readFileBytes(settingsPath()), QByteArray(Header + "NAMN Kalle\r\nIP gammal.example.se\r\n"));
    QCOMPARE(readFileBytes(oldName), old);
    // The second name keeps the old inode in use, so its number cannot be handed to the new file
    // and a difference proves a replacement.
    QVERIFY(inodeOf(settingsPath()) != oldInode);
    // Nothing else may remain in the folder after a save, such as a temporary or lock file.
    QCOMPARE(entriesOf(folder->path()), (QStringList{"config.cfg", "gammal.cfg"}));
}

void SettingsTest::unwritable_data()
{
    QTest::addColumn<Unwritable>("how");
    QTest::newRow("config.cfg is a folder") << Unwritable::FolderNamedLikeTheFile;
    QTest::newRow("read-only folder, no file") << Unwritable::ReadOnlyFolder;
    QTest::newRow("read-only folder and file") << Unwritable::ReadOnlyFolderAndFile;
    QTest::newRow("read-only file") << Unwritable::ReadOnlyFile;
}

void SettingsTest::unwritable()
{
    QFETCH(Unwritable, how);
    const QByteArray content = QByteArrayLiteral("NAMN Olle\r\nIP gammal\r\n");
    const QByteArray path = QFile::encodeName(settingsPath());
    const QByteArray folderPath = QFile::encodeName(folder->path());
    switch (how) {
    case Unwritable::FolderNamedLikeTheFile:
        // The inner folder keeps config.cfg from being empty, so a plain rmdir could not clear it
        // out of the way.
        QVERIFY(QDir(folder->path()).mkpath(QStringLiteral("config.cfg/inuti")));
        break;
    case Unwritable::ReadOnlyFolder:
        QCOMPARE(::chmod(folderPath.constData(), 0555), 0);
        break;
    case Unwritable::ReadOnlyFolderAndFile:
    case Unwritable::ReadOnlyFile:
        QVERIFY(writeFileBytes(settingsPath(), content));
        QCOMPARE(::chmod(path.constData(), 0444), 0);
        // The folder is closed last, since creating the file needs write permission in it.
        if (how == Unwritable::ReadOnlyFolderAndFile)
            QCOMPARE(::chmod(folderPath.constData(), 0555), 0);
        break;
    }
    // Modes do not hold the superuser back; only the folder named like the
    // file stops every writer.
    if (how != Unwritable::FolderNamedLikeTheFile && ::access(path.constData(), W_OK) == 0)
        QSKIP("this user writes whatever the file modes say");
    // Needs its own check on the folder: config.cfg does not exist in this case, so the access
    // call above fails even for the superuser.
    if (how == Unwritable::ReadOnlyFolder && ::access(folderPath.constData(), W_OK) == 0)
        QSKIP("this user writes whatever the folder modes say");
    // Taken after the set-up and before any window, so it shows whatever loading or saving adds to
    // or removes from the folder.
    const QStringList entries = entriesOf(folder->path());
    const bool readable = how == Unwritable::ReadOnlyFolderAndFile || how == Unwritable::ReadOnlyFile;

    const auto window = openWindow();
    QCOMPARE(WindowProbe(*window).state().playerName, readable ? QStringLiteral("Olle") : QString());
    // Loading alone must leave the folder as it was, also where the folder itself is writable and
    // only the file is not.
    QCOMPARE(entriesOf(folder->path()), entries);

    WindowProbe(*window).stateForSetUp().playerName = QStringLiteral("Kalle");
    WindowProbe(*window).windowStateForSetUp().peerAddress = QStringLiteral("ny.example.se");
    window->SaveSettings();
    QCOMPARE(WindowProbe(*window).state().playerName, QStringLiteral("Kalle"));
    QCOMPARE(entriesOf(folder->path()), entries);
    if (readable)
        QCOMPARE(readFileBytes(settingsPath()), content);
    else
        QVERIFY(!QFileInfo(settingsPath()).isFile());

    // The save went to the user's own file, which outweighs the one beside the program.
    window->LoadSettings();
    QCOMPARE(WindowProbe(*window).state().playerName, QStringLiteral("Kalle"));
    QCOMPARE(WindowProbe(*window).windowState().peerAddress, QStringLiteral("ny.example.se"));
    // The count spans start-up, save and reload, and is the same in all four cases, so an extra
    // log line from any of these steps fails the test.
    QCOMPARE(window->logText().count(QStringLiteral("\r\n")), 3);
}

// Creates the application object that widgets need before a window can be built. The moc output is
// included after it because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_MAIN(SettingsTest)
#include "settings_test.moc"
