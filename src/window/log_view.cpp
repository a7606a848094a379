#include "window/log_view.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

LogView::LogView(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setUndoRedoEnabled(false);
    setFocusPolicy(Qt::ClickFocus);
}

void LogView::appendLine(const QString& line)
{
    QTextCursor cursor(document());
    // One edit, so that the new line is laid out once rather than twice.
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    if (!document()->isEmpty())
        cursor.insertBlock();
    if (!line.isEmpty())
        cursor.insertText(line);
    cursor.endEditBlock();
    // An insertion point that was at the end has moved along with the text;
    // only a selection or a point elsewhere needs setting, which costs a
    // round of cursor updates per line.
    const QTextCursor current = textCursor();
    if (current.hasSelection() || current.position() != cursor.position())
        setTextCursor(cursor);
    ensureCursorVisible();
}

QString LogView::text() const
{
    QString text;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block != document()->begin())
            text += QStringLiteral("\r\n");
        text += block.text();
    }
    return text;
}

void LogView::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    emit focusLost();
}
