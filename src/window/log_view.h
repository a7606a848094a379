#pragma once

#include <QPlainTextEdit>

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
// the lines with CR LF.
class LogView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit LogView(QWidget* parent, LogBound bound = {});

    // Adds `line` at the end, after a line break unless the log is empty, and
    // leaves the insertion point behind it (which drops any selection).
    void appendLine(const QString& line);
    QString text() const;
    int lineCount() const { return lines; }
    qsizetype textLength() const { return characters; }

signals:
    void focusLost();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    void dropOldestLines();

    LogBound bound;
    int lines = 0;
    qsizetype characters = 0;  // the length of text()
};
