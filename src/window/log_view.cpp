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
    cursor.movePosition(QTextCursor::End);
    const bool empty = document()->isEmpty();
    if (!empty)
        cursor.insertBlock();
    if (!line.isEmpty())
        cursor.insertText(line);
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
