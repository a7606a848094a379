// SPDX-License-Identifier: GPL-3.0-or-later
// What a line typed into the input line is: a command (its word and its
// argument) or a chat line (and its text).

#include "input/slash_command.h"

#include <QTest>

// Checks a typed line in two steps, driven by a table of rows. Qt Test runs typedLine once for
// each row that typedLine_data adds. Each line is first classified as chat or command; a chat
// line's text is compared and the row ends there, while a command's text goes on to the parser for
// its kind and argument.
class SlashCommandTest : public QObject {
    Q_OBJECT
private slots:
    void typedLine_data();
    void typedLine();
};

void SlashCommandTest::typedLine_data()
{
    // A row must stream its values in the order and with the types of these columns, since QTest
    // checks them only at run time.
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("isCommand");
    QTest::addColumn<QString>("chatText");  // when it is a chat line
    QTest::addColumn<int>("kind");          // when it is a command
    QTest::addColumn<QString>("argument");

    const int name = int(CommandKind::Name);
    const int highlight = int(CommandKind::Highlight);
    const int unknown = int(CommandKind::Unknown);

    // The name command: the argument is everything after the first blank.
    QTest::newRow("/namn alone") << "/namn" << true << "" << name << "";
    QTest::newRow("/namn and one blank") << "/namn " << true << "" << name << "";
    QTest::newRow("/namn Kalle") << "/namn Kalle" << true << "" << name << "Kalle";
    // The first blank ends the word and the second belongs to the argument, so the expected value
    // is " Kalle" with its blank.
    QTest::newRow("two blanks keep one") << "/namn  Kalle" << true << "" << name << " Kalle";
    QTest::newRow("upper case, inner blank") << "/NAMN Kalle Anka" << true << "" << name << "Kalle Anka";
    QTest::newRow("mixed case, trailing blank") << "/Namn Kalle " << true << "" << name << "Kalle ";
    QTest::newRow("argument keeps its case") << "/namn kALLE" << true << "" << name << "kALLE";
    // QTest turns a plain literal into the QString column by reading it as UTF-8, so this file
    // must stay in that encoding.
    QTest::newRow("argument with å ä ö") << "/namn Åsa Öberg" << true << "" << name << "Åsa Öberg";

    // The three words of the last-stone flash; their argument is ignored.
    QTest::newRow("/blink") << "/blink" << true << "" << highlight << "";
    QTest::newRow("/Blink nu") << "/Blink nu" << true << "" << highlight << "nu";
    QTest::newRow("/sista") << "/sista" << true << "" << highlight << "";
    QTest::newRow("/SENAST") << "/SENAST" << true << "" << highlight << "";
    QTest::newRow("/senast with blank") << "/senast " << true << "" << highlight << "";

    // Commands outside the table do nothing.
    QTest::newRow("slash alone") << "/" << true << "" << unknown << "";
    // The word is empty here because the blank follows the slash at once.
    QTest::newRow("slash, blank, word") << "/ hej" << true << "" << unknown << "hej";
    QTest::newRow("/namnKalle") << "/namnKalle" << true << "" << unknown << "";
    QTest::newRow("/blinka") << "/blinka" << true << "" << unknown << "";
    QTest::newRow("a tab is no blank") << "/namn\tKalle" << true << "" << unknown << "";
    QTest::newRow("/nam") << "/nam Kalle" << true << "" << unknown << "Kalle";

    // Chat lines.
    QTest::newRow("plain chat") << "hej" << false << "hej" << unknown << "";
    // Chat rows fill the last two columns only to complete the row; the test returns before it
    // reads them.
    QTest::newRow("double slash sends the rest") << "//namn Kalle" << false << "/namn Kalle" << unknown << "";
    QTest::newRow("double slash alone") << "//" << false << "/" << unknown << "";
    QTest::newRow("triple slash drops one") << "///x" << false << "//x" << unknown << "";
    QTest::newRow("blank before the slash") << " /namn Kalle" << false << " /namn Kalle" << unknown << "";
    QTest::newRow("slash inside") << "a/namn" << false << "a/namn" << unknown << "";
}

void SlashCommandTest::typedLine()
{
    QFETCH(QString, line);
    QFETCH(bool, isCommand);
    QFETCH(QString, chatText);
    QFETCH(int, kind);
    QFETCH(QString, argument);

    const TypedLine typed = classifyLine(line);
    if (!isCommand) {
        QCOMPARE(typed.kind, LineKind::Chat);
        QCOMPARE(typed.text, chatText);
        return;
    }
    QCOMPARE(typed.kind, LineKind::Command);
    // A command keeps its whole line, slash included, and that is what the parser takes.
    QCOMPARE(typed.text, line);
    const SlashCommand command = parseSlashCommand(typed.text);
    QCOMPARE(int(command.kind), kind);
    // For the other kinds the argument column is not compared, so "nu" after /Blink only documents
    // the row.
    if (command.kind == CommandKind::Name)
        QCOMPARE(command.argument, argument);
}

QTEST_APPLESS_MAIN(SlashCommandTest)
#include "slash_command_test.moc"
