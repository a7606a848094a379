#pragma once

#include <QPlainTextEdit>

// The message log: read-only, but its text can be selected and copied.
// Lines are kept as paragraphs; text() joins them with CR LF.
class LogView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit LogView(QWidget* parent);

    // Adds `line` at the end, after a line break unless the log is empty, and
    // leaves the insertion point behind it (which drops any selection).
    void appendLine(const QString& line);
    QString text() const;

signals:
    void focusLost();

protected:
    void focusOutEvent(QFocusEvent* event) override;
};
