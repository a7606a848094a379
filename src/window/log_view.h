// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTimer>

#include <deque>

// How much of the past the log keeps, so that a partner's flood cannot fill
// the memory. The oldest lines go while the log holds more than
// `lineMinimum` lines and more than `textBudget` characters of text (the
// CR LF between lines counted): no real conversation comes near either.
// Whatever the lines, it never holds more than `textCeiling` characters or
// `lineCeiling` lines, and a line longer than `textBudget` is cut.
struct LogBound {
    int lineMinimum = 50'000;
    qsizetype textBudget = 8 * 1024 * 1024;
    qsizetype textCeiling = 16 * 1024 * 1024;
    int lineCeiling = 512 * 1024;
};

// The message log: read-only, but its text can be selected and copied.
// Lines are kept as paragraphs, a very long one as several; text() joins
// the lines with CR LF. The copy and the accessible text join them with LF,
// as Qt does, and take a long line's paragraphs as the one line they are.
//
// Qt lays out and scrolls to every paragraph added on its own, some fifty
// microseconds a line, while lines added together cost only their text. The
// lines appended meanwhile therefore go into the document together when the
// event loop next runs, a few times a frame at most, or sooner when many wait or
// anything of the log is read: document(), textCursor() and toPlainText()
// here, and everything below, see every line appended.
class LogView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit LogView(QWidget* parent, LogBound bound = {});

    // Adds `line` at the end, after a line break unless the log is empty, and
    // leaves the insertion point behind it (which drops any selection).
    void appendLine(const QString& line);
    QString text() const;
    int lineCount() const;
    qsizetype textLength() const;

    QTextDocument* document() const;
    QTextCursor textCursor() const;
    QString toPlainText() const;
    // Puts the lines appended since the event loop last ran into the document.
    void settle() const;
    // Whether the log has shown, or has waiting, as much as it shows in a
    // frame: the partner's next lines then wait until linesShown().
    bool isBacklogged();

    // The log's text between two positions of the document, the lines joined
    // with `lineEnd`.
    QString textBetween(int from, int to, QStringView lineEnd) const;
    // Places in the text joined with LF, against positions in the document.
    int offsetOf(int position) const;
    int positionOf(int offset) const;
    int offsetCount() const;

signals:
    void focusLost();
    // Lines that waited are in the document now.
    void linesShown();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    QString plainCopy(int from, int to) const;
    void scheduleInsert();
    void showWaiting();
    void drainShown();
    void insertWaiting();
    void insertLine(QTextCursor& cursor, const QString& line);
    void dropOldestLines();
    void reclaim();

    LogBound bound;
    QStringList waiting;
    qsizetype waitingCharacters = 0;
    bool insertPosted = false;
    QTimer nextFrame;
    QElapsedTimer frameStart;
    int insertsInFrame = 0;
    // What has been shown lately, in characters, less what the time since
    // has made up for; and whether a reader waits for linesShown().
    qint64 shown = 0;
    QElapsedTimer shownSince;
    bool readerHeld = false;
    qsizetype changedSinceReclaim = 0;
    int lines = 0;  // in the document
    qsizetype characters = 0;  // the length of text() of the document
    // Where the later paragraphs of long lines start, counted from the
    // document's first position ever (`dropped` positions have gone since).
    std::deque<qint64> joins;
    qint64 dropped = 0;
};
