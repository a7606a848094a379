// SPDX-License-Identifier: GPL-3.0-or-later
// A game played by ear: the real screen reader, Orca, on a desktop of the
// test's own (tests/desktop/screen_reader.h), the program driven by keys
// alone, and a bare socket as the partner. What is checked is what Orca
// says. Skipped, with the reason, where Orca or AT-SPI cannot start here.

#include "desktop/screen_reader.h"
#include "support/program_copy.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <cstdio>
#include <memory>

using desktop::ProgramCopy;
using desktop::ScreenReader;

namespace {

constexpr int TimeoutMs = ScreenReader::TimeoutMs;
constexpr int Skipped = 77;

// Where the desktop was set up by main(), for the test object.
ScreenReader* reader = nullptr;

QStringList withText(const QStringList& lines, const QString& text)
{
    QStringList found;
    for (const QString& line : lines)
        if (line.contains(text))
            found << line;
    return found;
}

} // namespace

class OrcaSpeechTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void boardCursorSpeaksEachCell_data();
    void boardCursorSpeaksEachCell();
    void connectBoxFieldIsReadWhole();
    void gameAgainstAPartnerIsHeard();
    void aboutWindowIsReadAndClosedByEscape();

private:
    void key(const QString& keys);
    // Sends keys and waits until Orca has said `expected`: what it said since.
    QStringList keyAndHear(const QString& keys, const QString& expected);
    void partnerSends(const QByteArray& bytes);
    QByteArray partnerReceives(char type);

    std::unique_ptr<ProgramCopy> copy;
    QTcpSocket partner;
    QByteArray fromProgram;
};

void OrcaSpeechTest::initTestCase()
{
    const QString binary = qEnvironmentVariable("PLINTRA_BINARY");
    QVERIFY2(QFile::exists(binary), "PLINTRA_BINARY names no program");
    {
        QTcpServer probe;
        QVERIFY2(probe.listen(QHostAddress::Any, 15233), "another program holds port 15233");
    }
    QProcessEnvironment environment = reader->environment;
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    copy = std::make_unique<ProgramCopy>();
    QVERIFY2(!copy->start(*reader->server, binary, environment).isEmpty(), qPrintable(copy->output()));
    reader->server->run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), copy->window});
    // The intro is over once Orca has found the input line with the focus.
    QVERIFY2(reader->waitFor(QStringLiteral("Skriv här"), 60000), qPrintable(reader->spoken().join(u'\n')));
    reader->settle();
}

void OrcaSpeechTest::cleanupTestCase()
{
    if (reader)
        qInfo().noquote() << "What Orca said:\n  " + reader->spoken().join(QStringLiteral("\n  "));
    copy.reset();
}

void OrcaSpeechTest::key(const QString& keys)
{
    const auto done = reader->server->run(QStringLiteral("xdotool"),
                                          QStringList{QStringLiteral("key"), QStringLiteral("--delay"),
                                                      QStringLiteral("150")}
                                              + keys.split(u' '));
    QVERIFY2(done.finished && done.exitCode == 0, done.output.constData());
}

QStringList OrcaSpeechTest::keyAndHear(const QString& keys, const QString& expected)
{
    const qsizetype mark = reader->mark();
    key(keys);
    const bool heard = reader->waitFor(expected, TimeoutMs, mark);
    reader->settle();
    const QStringList said = reader->since(mark);
    if (!heard)
        qWarning().noquote() << "after" << keys << "Orca said:" << said;
    return heard ? said : QStringList();
}

void OrcaSpeechTest::partnerSends(const QByteArray& bytes)
{
    partner.write(bytes);
    QVERIFY(partner.waitForBytesWritten(TimeoutMs));
}

// Waits for a message of `type` from the program and returns its payload;
// the bytes before it are dropped.
QByteArray OrcaSpeechTest::partnerReceives(char type)
{
    const QDeadlineTimer deadline(TimeoutMs);
    while (!deadline.hasExpired()) {
        fromProgram += partner.readAll();
        const qsizetype at = fromProgram.indexOf(type);
        const qsizetype length = type == '5' ? 2 : type == '4' ? 1 : 0;
        if (at >= 0 && fromProgram.size() >= at + 1 + length) {
            const QByteArray payload = fromProgram.mid(at + 1, length);
            fromProgram.remove(0, at + 1 + length);
            return payload;
        }
        partner.waitForReadyRead(100);
    }
    return {};
}

void OrcaSpeechTest::boardCursorSpeaksEachCell_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("cell");
    // The board is entered in the middle, on column 17, row 17.
    QTest::newRow("right, along the row") << "Right" << "Kolumn 18, rad 17: tom";
    QTest::newRow("down, to the next row") << "Down" << "Kolumn 18, rad 18: tom";
    QTest::newRow("left") << "Left" << "Kolumn 17, rad 18: tom";
    QTest::newRow("up, to the row before") << "Up" << "Kolumn 17, rad 17: tom";
}

// Each arrow key is followed by the cell it reached, and by that cell alone:
// not the row around it.
void OrcaSpeechTest::boardCursorSpeaksEachCell()
{
    QFETCH(QString, keys);
    QFETCH(QString, cell);
    if (QTest::currentDataTag() == QLatin1String("right, along the row")) {
        reader->server->run(QStringLiteral("xdotool"),
                            {QStringLiteral("windowfocus"), QStringLiteral("--sync"), copy->window});
        QVERIFY(!keyAndHear(QStringLiteral("Tab Tab"), QStringLiteral("Kolumn 17, rad 17")).isEmpty());
    }
    const QStringList said = keyAndHear(keys, cell);
    QVERIFY2(!said.isEmpty(), qPrintable(cell + QStringLiteral(" was not said")));
    const QStringList cells = withText(said, QStringLiteral("Kolumn "));
    QVERIFY2(said.join(u' ').count(QStringLiteral("Kolumn ")) == 1, qPrintable(cells.join(u'|')));
}

// The connect box opens on its field, the last address selected in it; the
// address is read to its last character.
void OrcaSpeechTest::connectBoxFieldIsReadWhole()
{
    key(QStringLiteral("Escape"));
    reader->settle();
    const QStringList said = keyAndHear(QStringLiteral("F10 Return"), QStringLiteral("localhost"));
    QVERIFY2(!said.isEmpty(), "the field's address was not read whole");
    QVERIFY(!keyAndHear(QStringLiteral("Escape"), QStringLiteral("Skriv här")).isEmpty());
    // Back to the board for the game.
    QVERIFY(!keyAndHear(QStringLiteral("Tab Tab"), QStringLiteral("Kolumn 17, rad 17")).isEmpty());
}

void OrcaSpeechTest::gameAgainstAPartnerIsHeard()
{
    // What was not heard is collected, so that one run tells all of it.
    QStringList unheard;
    qsizetype mark = 0;
    const auto hear = [&](const QString& text, int times = 0) {
        if (!reader->waitFor(text, TimeoutMs, mark))
            unheard << text + QStringLiteral(" (heard: ") + reader->since(mark).join(u'|') + u')';
        else if (times > 0 && withText(reader->since(mark), text).size() != times)
            unheard << QStringLiteral("%1 once (heard: %2)").arg(text, reader->since(mark).join(u'|'));
    };

    // The board keeps the focus through the whole game.
    mark = reader->mark();
    partner.connectToHost(QHostAddress::LocalHost, 15233);
    QVERIFY(partner.waitForConnected(TimeoutMs));
    partnerReceives('1');
    partnerSends("2Eve");
    const QByteArray start = partnerReceives('4');
    QVERIFY(!start.isEmpty());
    const bool programStarts = start == "1";
    hear(programStarts ? QStringLiteral("Du börjar") : QStringLiteral("Spelet har börjat"));
    reader->settle();

    mark = reader->mark();
    partnerSends("3Eve> lycka till");
    hear(QStringLiteral("Eve> lycka till"));
    reader->settle();

    // The partner lays five in the top row; the player every other cell of its own.
    bool firstOwn = true;
    for (int stone = 0; stone < 5; ++stone) {
        if (programStarts || stone > 0) {
            key(firstOwn ? QStringLiteral("Return") : QStringLiteral("Right Right Return"));
            firstOwn = false;
            QVERIFY(!partnerReceives('5').isEmpty());
            reader->settle();
        }
        mark = reader->mark();
        partnerSends(QByteArray("5") + char(stone) + char(0));
        // Each event once.
        hear(QStringLiteral("kolumn %1, rad 1").arg(stone + 1), 1);
        hear(stone < 4 ? QStringLiteral("Din tur att lägga") : QStringLiteral("Du har förlorat"));
        reader->settle();
    }
    // The player's cursor stayed where it was: on the player's last stone.
    mark = reader->mark();
    key(QStringLiteral("Down"));
    hear(QStringLiteral("Kolumn %1, rad 18").arg(programStarts ? 25 : 23));
    QVERIFY2(unheard.isEmpty(), qPrintable(unheard.join(u'\n')));
}

void OrcaSpeechTest::aboutWindowIsReadAndClosedByEscape()
{
    key(QStringLiteral("Escape"));
    reader->settle();
#ifdef PLINTRA_INTERNET
    const QString toAbout = QStringLiteral("F10 Down Down Return");  // past "Spela via internet"
#else
    const QString toAbout = QStringLiteral("F10 Down Return");
#endif
    const QStringList opened = keyAndHear(toAbout, QStringLiteral("Spela plintra över internet"));
    QVERIFY2(!opened.isEmpty(), "the About window's text was not read");
    // The game window has the keyboard again.
    QVERIFY(!keyAndHear(QStringLiteral("Escape"), QStringLiteral("Plintra frame")).isEmpty());
    const auto left = reader->server->run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                                     QStringLiteral("--name"), QStringLiteral("^Om\\.\\.\\.$")});
    QVERIFY2(left.output.trimmed().isEmpty(), "the About window is still open");
}

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    ScreenReader screenReader;
    const QString reason = screenReader.start();
    if (!reason.isEmpty()) {
        std::printf("SKIP: %s\n", qPrintable(reason));
        return Skipped;
    }
    reader = &screenReader;
    OrcaSpeechTest test;
    const int result = QTest::qExec(&test, argc, argv);
    reader = nullptr;
    return result;
}

#include "orca_speech_test.moc"
