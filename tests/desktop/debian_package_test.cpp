// SPDX-License-Identifier: GPL-3.0-or-later
// The Debian package as a player gets it: packed from the build, checked by
// lintian, and unpacked into a root of its own, where an ordinary user runs
// the game from a folder that user cannot write to. The settings then live in
// $HOME/.config/plintra, while a copy of the same folder owned by the player
// keeps them beside itself.
#include "packing.h"
#include "support/file_bytes.h"
#include "support/x_session.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

using desktop::CommandResult;
using desktop::XServer;

namespace {

// Packs the build into a .deb once, then inspects it in three ways: through dpkg-deb's listing,
// through its control fields and lintian, and through the files unpacked below a temporary root.
// initTestCase does the packing and leaves the package path, the listing and the unpacked root in
// members that the other cases only read. The settings case goes further and starts the unpacked
// program on a virtual X server, steers it with xdotool, and compares the settings file byte for
// byte across two runs. When the test is root, files for the player are chowned to this id and the
// program is started as nobody.
constexpr uid_t NobodyId = 65534;

QString describe(const CommandResult& result)
{
    return QStringLiteral("exit %1%2: %3")
        .arg(result.exitCode)
        .arg(result.finished ? QString() : QStringLiteral(" (did not finish)"))
        .arg(QString::fromLocal8Bit(result.output));
}

bool runsAsRoot()
{
    // The effective id counts, as it decides whether chown and the change of user are permitted.
    return ::geteuid() == 0;
}

// Hands a folder over to the ordinary user the program runs as.
void giveToPlayer(const QString& path)
{
    // Without root there is nothing to hand over: the test's own user made the files and also runs
    // the program.
    if (runsAsRoot())
        QCOMPARE(::chown(QFile::encodeName(path).constData(), NobodyId, NobodyId), 0);
}

QByteArray fileValueOf(const QByteArray& control, const QByteArray& field)
{
    // Takes the first line that starts with the field's name, a colon and a blank, and returns
    // what follows: "Version: 1.2" gives "1.2", cut at 7 + 2 characters. Continuation lines begin
    // with a blank and are not added, so Description yields its first line only. A field that is
    // absent gives an empty array.
    for (const QByteArray& line : control.split('\n'))
        if (line.startsWith(field + ": "))
            return line.mid(field.size() + 2);
    return {};
}

// The program, started as the user nobody when the test is root.
class Player {
public:
    Player(const XServer& server, const QString& program, const QString& home)
    {
        desktop::dieWithParent(process);
        QProcessEnvironment environment = server.environment();
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
        // A value inherited from the tester's session would take the place of $HOME/.config, and
        // the settings would not be where the test looks.
        environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
        // The server's cookie is readable by its owner only: the player gets a copy of their own.
        const QString cookie = home + QStringLiteral("/.Xauthority");
        // QFile::copy refuses to overwrite, and the second run uses the same home as the first.
        QFile::remove(cookie);
        QFile::copy(environment.value(QStringLiteral("XAUTHORITY")), cookie);
        // QFile::copy carries the owner-only permissions over to the copy, which at first belongs
        // to the test's user; nobody could not read it without this.
        giveToPlayer(cookie);
        // This has to follow the copying, which still reads the server's own path from the same
        // variable.
        environment.insert(QStringLiteral("XAUTHORITY"), cookie);
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(home);
        process.setProcessChannelMode(QProcess::MergedChannels);
        // setpriv changes user, group and supplementary groups, then replaces itself with the
        // program, so the process held here is the game and signals reach it directly. It takes
        // names where giveToPlayer uses a number; on Debian nobody and nogroup both have the id
        // 65534, so the two agree.
        if (runsAsRoot())
            process.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                                                      QStringLiteral("--clear-groups"), QStringLiteral("--"), program});
        else
            process.start(program, {});
        // The result is not examined here: a program that does not start shows up in the test as a
        // window that never comes.
        process.waitForStarted(10000);
    }
    ~Player()
    {
        // Asks politely first and kills only after five seconds. Waiting for the end matters,
        // since the next copy in the test uses the same home and settings file and must not
        // overlap with this one.
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    // Reading empties the buffer, so a second call returns only what was printed since.
    QString output() { return QString::fromLocal8Bit(process.readAll()); }

private:
    QProcess process;
};

} // namespace

// Qt Test calls initTestCase before the other slots and runs none of them if it fails, so they may
// rely on package, root and listing being filled. A slot ending in _data supplies the rows for the
// slot of the same name.
class DebianPackageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void lintianFindsNothing();
    void control();
    void layout_data();
    void layout();
    void nothingOutsideUsr();
    void compressedAsDebianWants_data();
    void compressedAsDebianWants();

    void settingsSurviveARestart_data();
    void settingsSurviveARestart();

private:
    QByteArray debContents(const QStringList& arguments);
    bool typeKeys(const XServer& server, const QString& window, const QString& text);
    QString openConnectBox(const XServer& server, const QString& window);

    // Holds the packages, the unpacked root and the players' homes, and removes them all when the
    // test object goes.
    QTemporaryDir scratch;
    QString package;
    QString root;  // the package unpacked
    // The output of dpkg-deb -c, one entry a line with mode, owner, size, time and path.
    QString listing;
};

QByteArray DebianPackageTest::debContents(const QStringList& arguments)
{
    const CommandResult result = desktop::runCommand(QStringLiteral("dpkg-deb"), arguments);
    // A failed command and one without output look alike to the caller: both give an empty array,
    // which the callers' own checks then reject.
    return result.finished && result.exitCode == 0 ? result.output : QByteArray();
}

void DebianPackageTest::initTestCase()
{
    QVERIFY(scratch.isValid());
    // The ordinary user must reach the unpacked program and its own home below here.
    QCOMPARE(::chmod(QFile::encodeName(scratch.path()).constData(), 0755), 0);
    const QString packages = scratch.filePath(QStringLiteral("packages"));
    // The install script installs the system-wide component only.
    const CommandResult packed = desktop::packBuild(
        QStringLiteral("DEB"), QStringLiteral(PLINTRA_SYSTEM_INSTALL_SCRIPT), packages);
    QVERIFY2(packed.finished && packed.exitCode == 0, qPrintable(describe(packed)));
    const QStringList debs = QDir(packages).entryList({QStringLiteral("*.deb")}, QDir::Files);
    // Comparing the whole list also catches a second package, or a wrong version or architecture
    // in the name.
    QCOMPARE(debs, QStringList{QStringLiteral("plintra_" PLINTRA_VERSION "_amd64.deb")});
    package = packages + u'/' + debs.first();

    // Owners and modes are judged from this listing, not from the unpacked files, because
    // unpacking without root gives every file to the test's user.
    listing = QString::fromUtf8(debContents({QStringLiteral("-c"), package}));
    QVERIFY(!listing.isEmpty());
    root = scratch.filePath(QStringLiteral("root"));
    const CommandResult unpacked =
        desktop::runCommand(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), package, root});
    QVERIFY2(unpacked.finished && unpacked.exitCode == 0, qPrintable(describe(unpacked)));
    // The ordinary user must also get through this folder, whatever mode the unpacking gave it.
    QCOMPARE(::chmod(QFile::encodeName(root).constData(), 0755), 0);
}

void DebianPackageTest::lintianFindsNothing()
{
    // A missing lintian is a failure and not a skip, so that the check cannot drop out unnoticed.
    if (QStandardPaths::findExecutable(QStringLiteral("lintian")).isEmpty())
        QFAIL("lintian is not installed (test.sh installs it)");
    const CommandResult checked = desktop::runCommand(
        QStringLiteral("lintian"), {QStringLiteral("--fail-on"), QStringLiteral("error,warning"), package},
        QProcessEnvironment::systemEnvironment(), {}, 240000);
    QVERIFY2(checked.finished && checked.exitCode == 0, qPrintable(describe(checked)));
    // Looks at the text as well as the exit code: a line such as "W: plintra: ..." fails the case,
    // while "I: " lines pass. The multiline option lets ^ match at every line and not just at the
    // start of the output.
    QVERIFY2(!QRegularExpression(QStringLiteral("^[EW]: "), QRegularExpression::MultilineOption)
                  .match(QString::fromUtf8(checked.output))
                  .hasMatch(),
             checked.output.constData());
}

void DebianPackageTest::control()
{
    // With no field named after the package, dpkg-deb -f prints all the control fields.
    const QByteArray fields = debContents({QStringLiteral("-f"), package});
    QCOMPARE(fileValueOf(fields, "Package"), QByteArray("plintra"));
    QCOMPARE(fileValueOf(fields, "Version"), QByteArray(PLINTRA_VERSION));
    QCOMPARE(fileValueOf(fields, "Section"), QByteArray("games"));
    QVERIFY(fileValueOf(fields, "Maintainer").contains('@'));
    // Names are looked for as substrings, so an entry with a version bound, such as "libc6 (>=
    // 2.36)", still counts.
    const QByteArray depends = fileValueOf(fields, "Depends");
    // The fonts by name, the libraries as dpkg-shlibdeps found them.
    for (const char* dependency : {"fonts-dejavu-core", "libqt6widgets6", "libqt6network6", "libc6"})
        QVERIFY2(depends.contains(dependency), depends.constData());
#ifdef PLINTRA_INTERNET
    // The router's libraries, whatever their soname's number.
    for (const char* dependency : {"libnatpmp", "libminiupnpc"})
        QVERIFY2(depends.contains(dependency), depends.constData());
#endif
    const QByteArray recommends = fileValueOf(fields, "Recommends");
    for (const char* recommended : {"qt6-translations-l10n", "fonts-freefont-ttf", "qt6-wayland"})
        QVERIFY2(recommends.contains(recommended), recommends.constData());
    // This field is compared whole, so a further suggestion fails the case until it is added here.
    QCOMPARE(fileValueOf(fields, "Suggests"), QByteArray("avahi-daemon"));
    QVERIFY(!fileValueOf(fields, "Description").isEmpty());
}

void DebianPackageTest::layout_data()
{
    QTest::addColumn<QString>("entry");  // as dpkg-deb -c lists it: mode, owner, path

    // Each row is a regular expression for one line of the listing. The ".*" spans size and time,
    // and the "$" keeps a longer path with the same beginning from matching.
    QTest::newRow("the program in a folder of its own") << "-rwxr-xr-x root/root .* ./usr/lib/plintra/plintra$";
    QTest::newRow("the intro in the games' data") << "-rw-r--r-- root/root .* ./usr/share/games/plintra/start.flm$";
    QTest::newRow("the command, a link") << "lrwxrwxrwx root/root .* ./usr/games/plintra -> ../lib/plintra/plintra$";
    QTest::newRow("the menu entry") << "-rw-r--r-- root/root .* ./usr/share/applications/se.plintra.plintra.desktop$";
    QTest::newRow("AppStream") << "-rw-r--r-- root/root .* ./usr/share/metainfo/se.plintra.plintra.metainfo.xml$";
    QTest::newRow("the copyright") << "-rw-r--r-- root/root .* ./usr/share/doc/plintra/copyright$";
    QTest::newRow("the changelog") << "-rw-r--r-- root/root .* ./usr/share/doc/plintra/changelog.gz$";
    QTest::newRow("the man page") << "-rw-r--r-- root/root .* ./usr/share/man/man6/plintra.6.gz$";
    // The single argument fills both places of %1, so 16 becomes the folder 16x16.
    for (const char* size : {"16", "32", "48", "64", "128", "256"})
        QTest::addRow("icon %s", size) << QStringLiteral(
                                              "-rw-r--r-- root/root .* ./usr/share/icons/hicolor/%1x%1/apps/"
                                              "se.plintra.plintra.png$")
                                              .arg(QLatin1String(size));
}

void DebianPackageTest::layout()
{
    QFETCH(QString, entry);
    // Without the multiline option "$" would match only at the end of the whole listing.
    QVERIFY2(QRegularExpression(entry, QRegularExpression::MultilineOption).match(listing).hasMatch(),
             qPrintable(listing));
}

void DebianPackageTest::nothingOutsideUsr()
{
    // Captures the path and leaves out a link's target: "./usr/games/plintra ->
    // ../lib/plintra/plintra" gives "./usr/games/plintra". A line that does not fit, such as a
    // path with a blank in it, gives an empty path.
    const QRegularExpression entryPath(QStringLiteral(" (\\./\\S*)( -> \\S+)?$"));
    for (const QString& line : listing.split(u'\n', Qt::SkipEmptyParts)) {
        const QString path = entryPath.match(line).captured(1);
        // An empty path fails here too, so an entry the expression cannot read is reported instead
        // of passed over. A bare "./" entry is refused as well.
        QVERIFY2(path == QLatin1String("./usr/") || path.startsWith(QLatin1String("./usr/")), qPrintable(line));
        // The intro is data for every architecture: not beside the program.
        QVERIFY2(!path.endsWith(QLatin1String("/start.flm")) || path.startsWith(QLatin1String("./usr/share/")),
                 qPrintable(line));
        QVERIFY2(line.contains(QLatin1String(" root/root ")), qPrintable(line));
    }
    // A plain file of the copyright's machine-readable format.
    QVERIFY(readFileBytes(root + QStringLiteral("/usr/share/doc/plintra/copyright"))
                .startsWith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"));
}

void DebianPackageTest::compressedAsDebianWants_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("man page") << QStringLiteral("/usr/share/man/man6/plintra.6.gz");
    QTest::newRow("changelog") << QStringLiteral("/usr/share/doc/plintra/changelog.gz");
}

void DebianPackageTest::compressedAsDebianWants()
{
    QFETCH(QString, path);
    const QByteArray bytes = readFileBytes(root + path);
    // The fixed gzip header is ten bytes long, so this keeps the reads below, up to index 8,
    // inside the data.
    QVERIFY(bytes.size() > 10);
    // gzip -9n: no file name (flag 0x08) and no time stamp in the header, best compression.
    QCOMPARE(quint8(bytes[0]), quint8(0x1f));
    QCOMPARE(quint8(bytes[1]), quint8(0x8b));
    QCOMPARE(quint8(bytes[3]) & 0x08, 0);
    // The time stamp fills bytes 4 to 7; zero means that none is recorded, so packing the same
    // text again does not change the file through its date.
    QCOMPARE(bytes.mid(4, 4), QByteArray(4, '\0'));
    QCOMPARE(quint8(bytes[8]), quint8(2));
}

// Opens Meny -> Anslut. A click that comes before the window takes input
// on a busy machine opens no menu, so the click is repeated until the menu shows.
QString DebianPackageTest::openConnectBox(const XServer& server, const QString& window)
{
    // xdotool prints one window id a line, so counting line ends counts the visible windows of the
    // game's class.
    const auto visibleWindows = [&] {
        return server.run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                       QStringLiteral("--class"), QStringLiteral("plintra")})
            .output.count('\n');
    };
    // Counted before the first click: an open menu is a window of its own and shows as a higher
    // number than this.
    const qsizetype before = visibleWindows();
    for (int attempt = 0; attempt < 5; ++attempt) {
        server.run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                                               QStringLiteral("279"), QStringLiteral("254"), QStringLiteral("click"),
                                               QStringLiteral("1")});
        QDeadlineTimer menuShown(3000);
        while (visibleWindows() <= before && !menuShown.hasExpired())
            QThread::msleep(50);
        // No menu within three seconds means the click was lost, and the next attempt clicks
        // again.
        if (visibleWindows() <= before)
            continue;
        server.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("a")});
        const QString box = server.waitForWindow(QStringLiteral("^Anslut$"), 5000);
        // Without a box the loop goes on to another attempt; after five the caller gets an empty
        // string.
        if (!box.isEmpty())
            return box;
    }
    return {};
}

bool DebianPackageTest::typeKeys(const XServer& server, const QString& window, const QString& text)
{
    // The typing and the Return below name no window and go to whichever has the focus, so the
    // focus must be in place first. --sync waits until it is.
    const CommandResult focused = server.run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"),
                                                                          QStringLiteral("--sync"), window});
    const CommandResult typed = server.run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                                                        QStringLiteral("20"), text});
    const CommandResult entered = server.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    return focused.exitCode == 0 && typed.exitCode == 0 && entered.exitCode == 0;
}

void DebianPackageTest::settingsSurviveARestart_data()
{
    QTest::addColumn<bool>("portable");
    QTest::newRow("installed: the folder is the system's") << false;
    QTest::newRow("a portable copy owned by the player") << true;
}

void DebianPackageTest::settingsSurviveARestart()
{
    QFETCH(bool, portable);
    // An ordinary user who runs the test owns the unpacked files and could write beside the
    // program; taking away the write permission gives the installed row its read-only folder. As
    // root this is not needed, since nobody does not own the folder.
    if (!runsAsRoot() && !portable)
        QCOMPARE(::chmod(QFile::encodeName(root + QStringLiteral("/usr/lib/plintra")).constData(), 0555), 0);
    QTemporaryDir player(scratch.filePath(QStringLiteral("player-XXXXXX")));
    QVERIFY(player.isValid());
    const QString home = player.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home + QStringLiteral("/runtime")));
    // The XDG rules want the runtime folder open to its owner alone.
    QCOMPARE(::chmod(QFile::encodeName(home + QStringLiteral("/runtime")).constData(), 0700), 0);
    // QTemporaryDir creates its folder for the owner only, so nobody could not even reach the home
    // inside it before this.
    giveToPlayer(player.path());
    giveToPlayer(home);
    giveToPlayer(home + QStringLiteral("/runtime"));

    // The installed row starts the game through its command, a link, while its program folder is
    // the one the link leads to.
    QString program = root + QStringLiteral("/usr/games/plintra");
    QString programFolder = root + QStringLiteral("/usr/lib/plintra");
    if (portable) {
        programFolder = player.filePath(QStringLiteral("plintra"));
        const CommandResult copied = desktop::runCommand(
            QStringLiteral("cp"), {QStringLiteral("-r"), root + QStringLiteral("/usr/lib/plintra"), programFolder});
        QVERIFY2(copied.finished && copied.exitCode == 0, qPrintable(describe(copied)));
        giveToPlayer(programFolder);
        program = programFolder + QStringLiteral("/plintra");
    }
    const QString perUser = home + QStringLiteral("/.config/plintra/config.cfg");
    const QString beside = programFolder + QStringLiteral("/config.cfg");
    const QString settings = portable ? beside : perUser;
    // Taken before the first start, so that anything the game leaves in the folder shows in the
    // comparison at the end.
    const QStringList folderBefore = QDir(programFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    XServer server;
    // FIXME: Xvfb now and then never reports its display on this machine (it
    // spins at start-up, a new server too); the case cannot run then.
    if (!server.isUp())
        QSKIP("Xvfb did not report its display");
    // Held by another program, the game's port gives the "Err " caption; the
    // settings do not care.
    const QString caption = QStringLiteral("^(Plintra|Err .*)$");
    // The file's exact bytes: Windows-1252, CR LF.
    const QByteArray header = QByteArrayLiteral("CONFIG FIL F\xD6R PLINTRA v." PLINTRA_VERSION "\r\n");
    const QByteArray named = header + "NAMN Kalle\r\nIP \r\n";
    {
        // The block's end destroys the copy and so stops it; the second block then starts a new
        // process that knows the name only from the file.
        Player copy(server, program, home);
        const QString window = server.waitForWindow(caption);
        QVERIFY2(!window.isEmpty(), qPrintable(copy.output()));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(settings), 10000);
        QCOMPARE(readFileBytes(settings), QByteArray());  // made empty at start-up
        QVERIFY(typeKeys(server, window, QStringLiteral("/namn Kalle")));
        // The file is written some time after the keys are sent, so it is read repeatedly until it
        // matches or ten seconds have passed.
        QTRY_COMPARE_WITH_TIMEOUT(readFileBytes(settings), named, 10000);
    }
    {
        Player copy(server, program, home);
        const QString window = server.waitForWindow(caption);
        QVERIFY2(!window.isEmpty(), qPrintable(copy.output()));
        // Give the start-up time to read (and, were it wrong, to rewrite) the file.
        QThread::msleep(500);
        QCOMPARE(readFileBytes(settings), named);
        // The connect box saves both values: the name is still the one read back.
        const QString box = openConnectBox(server, window);
        QVERIFY2(!box.isEmpty(), qPrintable(server.windowTree()));
        QCOMPARE(server.run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), box})
                     .exitCode,
                 0);
        // Selects what the address field already holds, so that the typed text replaces it and is
        // not added to it.
        QCOMPARE(server.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+a")}).exitCode, 0);
        // The .invalid domain is reserved and never resolves, so confirming the box reaches no
        // real host.
        QVERIFY(typeKeys(server, box, QStringLiteral("plintra.invalid")));
        QTRY_COMPARE_WITH_TIMEOUT(readFileBytes(settings), header + "NAMN Kalle\r\nIP plintra.invalid\r\n", 10000);
    }
    // Looks at the place that should have stayed unused: the portable copy leaves no folder in the
    // home, and the installed one adds no entry beside the program.
    if (portable)
        QVERIFY(!QFileInfo::exists(home + QStringLiteral("/.config/plintra")));
    else
        QCOMPARE(QDir(programFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), folderBefore);
}

// The test itself opens no window, only the processes it starts do, so it needs no display of its
// own.
QTEST_GUILESS_MAIN(DebianPackageTest)
#include "debian_package_test.moc"
