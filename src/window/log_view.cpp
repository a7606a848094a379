#include "window/log_view.h"

#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Qt lays out a stretch of text with no place to break a line in a time that
// grows with the square of its length: one chat line of two megabytes without
// a break held the window for minutes. Such stretches are shown with a
// zero-width space every so often, which text() leaves out again.
constexpr qsizetype LongestUnbroken = 1024;
constexpr qsizetype BreakEvery = 256;
constexpr QChar AddedBreak(0x200B);
constexpr int HasAddedBreaks = 1;  // the block's user state

QString withAddedBreaks(const QString& line)
{
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, line);
    QString shown;
    qsizetype from = 0;
    for (qsizetype to = breaks.toNextBoundary(); to != -1; to = breaks.toNextBoundary()) {
        if (to - from <= LongestUnbroken) {
            shown += QStringView(line).sliced(from, to - from);
        } else {
            for (qsizetype at = from; at < to; at += BreakEvery) {
                if (at > from)
                    shown += AddedBreak;
                shown += QStringView(line).sliced(at, std::min(BreakEvery, to - at));
            }
        }
        from = to;
    }
    return shown;
}

} // namespace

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
    if (!line.isEmpty()) {
        const QString shown = line.size() > LongestUnbroken ? withAddedBreaks(line) : line;
        const int start = cursor.position();
        cursor.insertText(shown);
        if (shown.size() != line.size())
            for (QTextBlock block = document()->findBlock(start); block.isValid(); block = block.next())
                block.setUserState(HasAddedBreaks);
    }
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
        text += block.userState() == HasAddedBreaks ? block.text().remove(AddedBreak) : block.text();
    }
    return text;
}

void LogView::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    emit focusLost();
}
