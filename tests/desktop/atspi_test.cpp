// SPDX-License-Identifier: GPL-3.0-or-later
// The program as a screen reader sees it: a private D-Bus session with the
// AT-SPI bus and registry, the program on an X server of the test's own, and
// Python's AT-SPI bindings (tests/desktop/atspi_read.py) reading its
// accessibility tree. A bare socket plays the partner, whose chat line holds
// NUL, CR, LF, ESC and the byte 0x81. Skipped, with the reason, when the
// stack cannot be started here.

#include "support/accessibility_buses.h"
#include "support/program_copy.h"
#include "support/skip_program.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

using desktop::ProgramCopy;
using desktop::XServer;

namespace {

// Caps each single wait or child process in milliseconds, not the whole run; a wait ends as soon
// as its condition holds.
constexpr int TimeoutMs = 60000;
constexpr int NoBindings = 77;  // atspi_read.py: Python's AT-SPI bindings are missing

// The log's whole text before a partner connects. partnerControlsLeaveTheLogWhole compares the log
// exactly with this plus two chat lines, so a change to the program's opening text, version
// included, must be repeated here.
const QString StartupLog = QStringLiteral("plintra v.0.8.4\nSkriv in ditt namn\ngenom att skriva:\n/namn [dittnamn]");

// Takes the first candidate that resolves: one starting with a slash must exist at that path, any
// other is looked up on PATH. An empty string means that none did.
QString firstExisting(const QStringList& candidates)
{
    for (const QString& candidate : candidates) {
        const QString found = candidate.startsWith(u'/') ? (QFile::exists(candidate) ? candidate : QString())
                                                         : QStandardPaths::findExecutable(candidate);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

// One control from the script's flat list. The depth is what lets connectBoxIsInTheTree recover
// which controls lie within the dialog. A default Node, with empty strings, stands for "not
// found".
struct Node {
    int depth = 0;
    QString role;
    QString name;
    QString description;
    bool focused = false;
};

} // namespace

// All tests share one running program, and Qt Test runs the slots in the order declared here.
// Tests that send keys therefore start with toInputLine(), and the one that connects a partner
// stays last, since boardTellsTurnAndCell expects "Inte ansluten".
class AtspiTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void everyControlHasASwedishName_data();
    void everyControlHasASwedishName();
    void onlyTheFocusedControlReportsFocus_data();
    void onlyTheFocusedControlReportsFocus();
    void boardTellsTurnAndCell();
    void popupMenuIsInTheTree();
    void connectBoxIsInTheTree();
    void partnerControlsLeaveTheLogWhole();

private:
    desktop::CommandResult read(const QStringList& arguments);
    QList<Node> tree();
    Node named(const QString& name);
    void key(const QString& keys);
    void toInputLine();

    QString python;
    QString script;
    // Members are destroyed in reverse order, so the X server declared here outlives the bus
    // processes and the program that use its display.
    std::unique_ptr<XServer> server;
    // Taken from the server and passed through the bus start-up; after that it is the base for the
    // program's environment and for the script runs, which must reach the same private buses.
    QProcessEnvironment environment;
    QProcess sessionBus;
    QProcess accessibilityBus;
    std::unique_ptr<ProgramCopy> copy;
};

void AtspiTest::initTestCase()
{
    script = QStringLiteral(PLINTRA_ATSPI_SCRIPT);
    // A missing script or program fails the test, whereas the missing system tools checked further
    // down only skip it.
    QVERIFY(QFile::exists(script));
    const QString binary = qEnvironmentVariable("PLINTRA_BINARY");
    QVERIFY2(QFile::exists(binary), "PLINTRA_BINARY names no program");

    // Debian's own Python has the bindings (python3-gi, gir1.2-atspi-2.0);
    // one earlier on PATH may not.
    for (const QString& candidate : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        const QString found = firstExisting({candidate});
        if (found.isEmpty())
            continue;
        // Finding an interpreter says nothing of its bindings, so the import itself is tried; a
        // Python error gives a non-zero exit code and the loop goes on to the next candidate.
        const auto probe = desktop::runCommand(found, {QStringLiteral("-c"),
                                                       QStringLiteral("import gi; gi.require_version('Atspi', '2.0'); "
                                                                      "from gi.repository import Atspi")});
        if (probe.finished && probe.exitCode == 0) {
            python = found;
            break;
        }
    }
    if (python.isEmpty())
        skipProgram(QStringLiteral("no python3 with AT-SPI bindings (Debian: python3-gi gir1.2-atspi-2.0)"));
    const QString busDaemon = firstExisting({QStringLiteral("dbus-daemon")});
    const QString launcher = firstExisting({QStringLiteral("/usr/libexec/at-spi-bus-launcher"),
                                            QStringLiteral("/usr/lib/at-spi2-core/at-spi-bus-launcher")});
    if (busDaemon.isEmpty() || launcher.isEmpty())
        skipProgram(QStringLiteral("no dbus-daemon or at-spi-bus-launcher (Debian: dbus-daemon at-spi2-core)"));
    for (const char* program : {"Xvfb", "xdotool"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            skipProgram(QStringLiteral("%1 is not installed").arg(QString::fromLatin1(program)));

    server = std::make_unique<XServer>();
    if (!server->isUp())
        skipProgram(QStringLiteral("Xvfb did not start"));
    // The server's environment has a runtime folder of its own, where the
    // accessibility bus puts its socket.
    environment = server->environment();

    // An empty string means success. The buses must be up before the program starts, because it is
    // to join them.
    if (const QString failure = desktop::startAccessibilityBuses(sessionBus, accessibilityBus, environment,
                                                                 busDaemon, launcher, TimeoutMs);
        !failure.isEmpty())
        skipProgram(failure);

    {
        // The inner scope closes this listening socket again, which frees the port for the program
        // started below.
        QTcpServer probe;
        QVERIFY2(probe.listen(QHostAddress::Any, 15233), "another program holds port 15233");
    }
    // A copy, so that the two Qt switches reach the program but not the Python script. They turn
    // on Qt's accessibility bridge without waiting for the desktop to announce a screen reader.
    QProcessEnvironment programEnvironment = environment;
    programEnvironment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    programEnvironment.insert(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("1"));
    copy = std::make_unique<ProgramCopy>();
    QVERIFY2(!copy->start(*server, binary, programEnvironment).isEmpty(), qPrintable(copy->output()));

    // The intro is over once the board says where its cursor is; until the
    // program has joined the bus, the script finds no application.
    QTRY_VERIFY_WITH_TIMEOUT(named(QStringLiteral("Spelplan")).description.contains(QStringLiteral("Kolumn")),
                             TimeoutMs);
}

void AtspiTest::cleanupTestCase()
{
    // The program goes first, while its display and buses still exist; the X server goes last.
    copy.reset();
    // The launcher ends the accessibility bus it started, and the registry with it.
    accessibilityBus.terminate();
    // Gives the launcher time to end its own children before the session bus beneath it is killed.
    accessibilityBus.waitForFinished(3000);
    sessionBus.kill();
    sessionBus.waitForFinished(3000);
    server.reset();
}

// Starts a new Python process for each call, so a polling test sees the tree as it is now, at the
// cost of a process start per try.
desktop::CommandResult AtspiTest::read(const QStringList& arguments)
{
    return desktop::runCommand(python, QStringList{script} + arguments, environment, {}, TimeoutMs);
}

// A run that fails or times out gives an empty list. named() then returns a default Node, which is
// how initTestCase can keep asking until the program appears.
QList<Node> AtspiTest::tree()
{
    const auto result = read({QStringLiteral("tree")});
    QList<Node> nodes;
    if (!result.finished || result.exitCode != 0)
        return nodes;
    // The JSON is the last line; names may hold brackets.
    const QByteArray json = result.output.trimmed().split('\n').constLast();
    // Output that does not parse as an array leaves the list empty, and a missing key becomes 0,
    // an empty string or false.
    for (const QJsonValue value : QJsonDocument::fromJson(json).array()) {
        const QJsonObject object = value.toObject();
        nodes.append(Node{object[QStringLiteral("depth")].toInt(), object[QStringLiteral("role")].toString(),
                          object[QStringLiteral("name")].toString(), object[QStringLiteral("description")].toString(),
                          object[QStringLiteral("focused")].toBool()});
    }
    return nodes;
}

// Reads the whole tree afresh and returns the first node with this name. Names need not be unique:
// "Anslut" is both a menu item and the dialog it opens, so callers check the role too.
Node AtspiTest::named(const QString& name)
{
    for (const Node& node : tree())
        if (node.name == name)
            return node;
    return {};
}

// Takes key names separated by spaces, so "Right Right Down" becomes three presses in that order.
// They go to whatever holds the focus, which is why tests call toInputLine() first.
void AtspiTest::key(const QString& keys)
{
    const auto done = server->run(QStringLiteral("xdotool"), QStringList{QStringLiteral("key")} + keys.split(u' '));
    QVERIFY2(done.finished && done.exitCode == 0, done.output.constData());
}

// Brings the keyboard to a known place: --sync waits until the window has the X focus, then Escape
// moves the focus within the program back to the input line.
void AtspiTest::toInputLine()
{
    server->run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), copy->window});
    key(QStringLiteral("Escape"));
}

void AtspiTest::everyControlHasASwedishName_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("name");
    QTest::newRow("board") << "canvas" << "Spelplan";
    QTest::newRow("menu button") << "push button" << "Meny";
    QTest::newRow("log") << "text" << "Logg";
    QTest::newRow("input line") << "text" << "Skriv här";
    QTest::newRow("status line") << "status bar" << "Status";
}

void AtspiTest::everyControlHasASwedishName()
{
    QFETCH(QString, role);
    QFETCH(QString, name);
    const QList<Node> nodes = tree();
    QVERIFY(!nodes.isEmpty());
    QStringList seen;
    bool found = false;
    // Role and name must match on the same node; "text" alone would fit both the log and the input
    // line. The list of what was seen serves as the failure message.
    for (const Node& node : nodes) {
        seen << node.role + QStringLiteral(" '") + node.name + u'\'';
        found = found || (node.role == role && node.name == name);
    }
    QVERIFY2(found, qPrintable(seen.join(QStringLiteral(", "))));
}

// Each row starts from the input line. The Tab ring has four stops, menu button, board, log and
// input line, so four Tabs come back to the start.
void AtspiTest::onlyTheFocusedControlReportsFocus_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("focused");
    QTest::newRow("the input line, at the start") << "" << "Skriv här";
    QTest::newRow("Tab: the menu button") << "Tab" << "Meny";
    QTest::newRow("Tab, Tab: the board") << "Tab Tab" << "Spelplan";
    QTest::newRow("Tab, Tab, Tab: the log") << "Tab Tab Tab" << "Logg";
    QTest::newRow("round to the input line") << "Tab Tab Tab Tab" << "Skriv här";
    QTest::newRow("Escape from the board") << "Tab Tab Escape" << "Skriv här";
}

void AtspiTest::onlyTheFocusedControlReportsFocus()
{
    QFETCH(QString, keys);
    QFETCH(QString, focused);
    toInputLine();
    // Splitting an empty string gives one empty part, which xdotool would receive as a key name.
    if (!keys.isEmpty())
        key(keys);
    QStringList reporting;
    QTRY_COMPARE_WITH_TIMEOUT(
        [&] {
            // The macro runs this lambda again on every try, so names left from an earlier try
            // must go. Comparing the whole list, not one name, makes a second focused control fail
            // the test.
            reporting.clear();
            for (const Node& node : tree())
                if (node.focused)
                    reporting << node.name;
            return reporting;
        }(),
        QStringList{focused}, TimeoutMs);
}

// The first reading relies on no earlier test having moved the board's cursor from column 17, row
// 17.
void AtspiTest::boardTellsTurnAndCell()
{
    toInputLine();
    key(QStringLiteral("Tab Tab"));
    QTRY_COMPARE_WITH_TIMEOUT(named(QStringLiteral("Spelplan")).description,
                              QStringLiteral("Inte ansluten. Kolumn 17, rad 17: tom"), TimeoutMs);
    // Two steps right take column 17 to 19, and one step down takes row 17 to 18.
    key(QStringLiteral("Right Right Down"));
    QTRY_COMPARE_WITH_TIMEOUT(named(QStringLiteral("Spelplan")).description,
                              QStringLiteral("Inte ansluten. Kolumn 19, rad 18: tom"), TimeoutMs);
    key(QStringLiteral("Escape"));
}

void AtspiTest::popupMenuIsInTheTree()
{
    toInputLine();
    key(QStringLiteral("F10"));
    QStringList items;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            items.clear();
            for (const Node& node : tree())
                if (node.role == QLatin1String("menu item"))
                    items << node.name;
            return items.contains(QStringLiteral("Anslut")) && items.contains(QStringLiteral("Om..."))
                && items.contains(QStringLiteral("Koppla ner"));
        }(),
        TimeoutMs);
    // Closes the menu, so that the next test's F10 opens it anew.
    key(QStringLiteral("Escape"));
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (const Node& node : tree())
                if (node.role == QLatin1String("menu item"))
                    return false;
            return true;
        }(),
        TimeoutMs);
}

void AtspiTest::connectBoxIsInTheTree()
{
    toInputLine();
    key(QStringLiteral("F10"));
    // The menu needs a moment to open; a Return sent too early would go to the input line instead.
    QTest::qWait(300);
    key(QStringLiteral("Return"));
    // While the menu is still open, the name may find its item "Anslut" with the role "menu item";
    // waiting for "dialog" tells the two apart.
    QTRY_COMPARE_WITH_TIMEOUT(named(QStringLiteral("Anslut")).role, QStringLiteral("dialog"), TimeoutMs);
    QStringList inBox;
    bool inside = false;
    int boxDepth = 0;
    // The list puts a parent before its children, so the box's contents follow it until the depth
    // falls back. With the dialog at depth 2, nodes at 3 or more are inside, and the next node at
    // 2 or less ends it.
    for (const Node& node : tree()) {
        if (node.role == QLatin1String("dialog")) {
            inside = true;
            boxDepth = node.depth;
        } else if (inside && node.depth <= boxDepth) {
            inside = false;
        } else if (inside) {
            inBox << node.role + u':' + node.name;
        }
    }
    QVERIFY2(inBox.contains(QStringLiteral("push button:OK")) && inBox.contains(QStringLiteral("push button:Avbryt")),
             qPrintable(inBox.join(u',')));
    key(QStringLiteral("Escape"));
    QTRY_VERIFY_WITH_TIMEOUT(named(QStringLiteral("Anslut")).role.isEmpty(), TimeoutMs);
}

// Runs last: the partner's connection changes the window's state.
void AtspiTest::partnerControlsLeaveTheLogWhole()
{
    // A screen reader listening for the status line's changes.
    QProcess listener;
    desktop::dieWithParent(listener);
    listener.setProcessEnvironment(environment);
    listener.start(python, {script, QStringLiteral("listen"), QStringLiteral("6")});
    QVERIFY(listener.waitForReadyRead(TimeoutMs));
    // Takes only the first line, leaving the JSON that the script prints later for the readAll()
    // at the end.
    QCOMPARE(listener.readLine().trimmed(), QByteArray("ready"));
    // The program hears of a new listener from the registry a moment later;
    // a change before that reaches nobody.
    QTest::qWait(1000);

    QTcpSocket partner;
    partner.connectToHost(QHostAddress::LocalHost, 15233);
    QVERIFY(partner.waitForConnected(TimeoutMs));
    // The bytes are gathered across tries, since each readAll() empties the socket and the
    // greeting may not be there at the first.
    QByteArray hello;
    QTRY_VERIFY_WITH_TIMEOUT((hello += partner.readAll()).startsWith('1'), TimeoutMs);
    partner.write("2Eve");
    partner.waitForBytesWritten(TimeoutMs);
    // The messages carry neither a length nor an end mark, so the pauses between writes help them
    // arrive as separate pieces.
    QTest::qWait(300);
    // The length is given because the NUL would otherwise end the text: 6 bytes of "3Eve> " and 11
    // from a to f make 17. The literal is split after \x1b and \x81 because a hex escape would
    // swallow the following e or f.
    partner.write(QByteArray("3Eve> a\0b\rc\nd\x1b" "e\x81" "f", 17));
    partner.waitForBytesWritten(TimeoutMs);
    QTest::qWait(300);
    partner.write("3Eve> sista raden");
    partner.waitForBytesWritten(TimeoutMs);

    // The leading 3 is dropped and the rest is shown. Each control byte becomes one visible symbol
    // and 0x81 the replacement character, so the line stays unbroken; the second chat line shows
    // that the log goes on after it.
    const QString whole = StartupLog + QStringLiteral("\nEve> a\u2400b\u240Dc\u240Ad\u241Be\uFFFDf\nEve> sista raden");
    QString text;
    QTRY_COMPARE_WITH_TIMEOUT(
        [&] {
            const auto result = read({QStringLiteral("text"), QStringLiteral("Logg")});
            // Parses from the last opening brace, passing over anything printed earlier. This
            // works because the expected log text holds no brace; output that does not parse gives
            // an empty text and another try.
            const QJsonObject read = QJsonDocument::fromJson(result.output.mid(result.output.lastIndexOf('{')))
                                         .object();
            text = read[QStringLiteral("text")].toString();
            return text;
        }(),
        whole, TimeoutMs);

    // The host's status line on the game's start reached the listener as a changed name.
    QVERIFY(listener.waitForFinished(TimeoutMs));
    const QByteArray heard = listener.readAll();
    const QJsonArray names = QJsonDocument::fromJson(heard.mid(heard.lastIndexOf('['))).array();
    QStringList statuses;
    for (const QJsonValue name : names)
        statuses << name.toString();
    // The test does not settle who moves first, so the status text for either outcome is accepted.
    QVERIFY2(statuses.contains(QStringLiteral("Status: Du börjar!"))
                 || statuses.contains(QStringLiteral("Status: Spelet har börjat - väntar på att det ska bli din tur")),
             qPrintable(QString::fromUtf8(heard)));
}

QTEST_MAIN(AtspiTest)
#include "atspi_test.moc"
