// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own texts in Swedish: the input line's and the log's context menus and
// the standard buttons, from the system's catalogue; English without it.

#include "text/qt_swedish.h"
#include "window/log_view.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Each text is cut at its first tab, since Qt puts the shortcut behind one: "&Undo\tCtrl+Z" gives
// "&Undo". The ampersand of the mnemonic stays, so expected texts must carry it. Separators are
// left out.
QStringList actionTexts(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* action : menu.actions())
        if (!action->isSeparator())
            texts << action->text().section(u'\t', 0, 0);
    return texts;
}

// Looks only for the file, in the folder where this Qt keeps its translations; whether it loads is
// checked by qtTexts.
bool catalogueInstalled()
{
    return QFile::exists(QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).filePath(QStringLiteral("qt_sv.qm")));
}

} // namespace

// Qt Test runs the slots in the order declared here, and that order matters: the English case
// needs an application without the catalogue, qtTexts then installs it for the rest of the
// program, and contextMenus builds its menus on that without installing anything itself.
class QtSwedishTest : public QObject {
    Q_OBJECT
private slots:
    void englishWithoutTheCatalogue();
    void qtTexts_data();
    void qtTexts();
    void contextMenus();
};

// Runs first: nothing is installed yet.
void QtSwedishTest::englishWithoutTheCatalogue()
{
    // A folder without catalogues makes the installation report false, and translate() then hands
    // back its source text.
    QTemporaryDir empty;
    QVERIFY(!installQtSwedish(*qApp, empty.path()));
    QCOMPARE(QCoreApplication::translate("QLineEdit", "&Undo"), QStringLiteral("&Undo"));
    QLineEdit line;
    // The caller owns the menu, which is also a child of the line edit. Declared after it, the
    // menu is destroyed first and so is not deleted twice.
    const std::unique_ptr<QMenu> menu(line.createStandardContextMenu());
    QVERIFY2(actionTexts(*menu).contains(QStringLiteral("&Undo")), qPrintable(actionTexts(*menu).join(u',')));
}

void QtSwedishTest::qtTexts_data()
{
    QTest::addColumn<QByteArray>("context");
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QString>("swedish");

    QTest::newRow("input line: undo") << QByteArray("QLineEdit") << QByteArray("&Undo") << "&Ångra";
    QTest::newRow("input line: paste") << QByteArray("QLineEdit") << QByteArray("&Paste") << "Klistra &in";
    QTest::newRow("input line: select all") << QByteArray("QLineEdit") << QByteArray("Select All") << "Markera alla";
    // Catalogues from before Qt 5 hold these under the classes' former names.
    QTest::newRow("log: copy") << QByteArray("QWidgetTextControl") << QByteArray("&Copy") << "&Kopiera";
    QTest::newRow("log: select all") << QByteArray("QWidgetTextControl") << QByteArray("Select All") << "Markera alla";
    QTest::newRow("standard button: cancel") << QByteArray("QPlatformTheme") << QByteArray("Cancel") << "Avbryt";
    // A lookup that fails must give the source text, not an empty one.
    QTest::newRow("a text the catalogue lacks stays English")
        << QByteArray("QWidgetTextControl") << QByteArray("No such text") << "No such text";
}

void QtSwedishTest::qtTexts()
{
    // The function runs once for each row, so without the catalogue each row is skipped by itself.
    if (!catalogueInstalled())
        QSKIP("Qt's Swedish catalogue qt_sv.qm is not installed (Debian: qt6-translations-l10n)");
    QFETCH(QByteArray, context);
    QFETCH(QByteArray, source);
    QFETCH(QString, swedish);
    // Static, so that the first row installs the catalogue and later rows reuse the result.
    static const bool installed = installQtSwedish(*qApp);
    QVERIFY(installed);
    QCOMPARE(QCoreApplication::translate(context.constData(), source.constData()), swedish);
}

void QtSwedishTest::contextMenus()
{
    if (!catalogueInstalled())
        QSKIP("Qt's Swedish catalogue qt_sv.qm is not installed (Debian: qt6-translations-l10n)");
    QLineEdit line;
    line.setText(QStringLiteral("text"));
    const std::unique_ptr<QMenu> lineMenu(line.createStandardContextMenu());
    // Compares the top entry, so undo must come first in the menu; the log's entries below may
    // stand anywhere.
    QCOMPARE(actionTexts(*lineMenu).first(), QStringLiteral("&Ångra"));

    LogView log(nullptr);
    log.appendLine(QStringLiteral("en rad"));
    log.selectAll();
    const std::unique_ptr<QMenu> logMenu(log.createStandardContextMenu());
    QVERIFY2(actionTexts(*logMenu).contains(QStringLiteral("&Kopiera")), qPrintable(actionTexts(*logMenu).join(u',')));
    QVERIFY(actionTexts(*logMenu).contains(QStringLiteral("Markera alla")));
}

// Widgets and qApp need the full QApplication that this macro creates.
QTEST_MAIN(QtSwedishTest)
#include "qt_swedish_test.moc"
