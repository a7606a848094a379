// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/log_accessible.h"

#include "window/log_view.h"

#include <QFontMetrics>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

// Lets a screen reader read the log as one text addressed by offsets, which need not equal the
// document's positions. Offsets coming in are clamped and converted by positionOf(), positions
// going out are converted by the view's offsetOf(). The view is reached through log(), which
// settles it first, so a new method should take it from there and not from widget().
LogAccessible::LogAccessible(LogView* log)
    : UnstyledTextAccessible(log, QAccessible::EditableText)
{
}

QAccessibleInterface* LogAccessible::create(const QString& className, QObject* object)
{
    if (className != QLatin1String("LogView"))
        return nullptr;
    auto* log = qobject_cast<LogView*>(object);
    return log ? new LogAccessible(log) : nullptr;
}

LogView* LogAccessible::log() const
{
    auto* log = static_cast<LogView*>(widget());
    log->settle();
    return log;
}

int LogAccessible::positionOf(int offset) const
{
    // The count itself is a valid offset, the end of the text: with 10 characters, 12 becomes 10
    // and -3 becomes 0.
    return log()->positionOf(std::clamp(offset, 0, characterCount()));
}

void* LogAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // Only the reading interface is added here, in keeping with the readOnly state below.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State LogAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.selectableText = true;
    state.multiLine = true;
    state.readOnly = true;
    return state;
}

QString LogAccessible::text(QAccessible::Text kind) const
{
    if (kind == QAccessible::Value)
        return text(0, characterCount());
    return QAccessibleWidget::text(kind);
}

void LogAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    const QTextCursor cursor = log()->textCursor();
    if (selectionIndex != 0 || !cursor.hasSelection())
        return;
    *startOffset = log()->offsetOf(cursor.selectionStart());
    *endOffset = log()->offsetOf(cursor.selectionEnd());
}

int LogAccessible::selectionCount() const
{
    return log()->textCursor().hasSelection() ? 1 : 0;
}

void LogAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex != 0)
        return;
    // textCursor() returns a copy, so the cleared selection takes effect only when the cursor is
    // set back.
    QTextCursor cursor = log()->textCursor();
    cursor.clearSelection();
    log()->setTextCursor(cursor);
}

void LogAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    QTextCursor cursor(log()->document());
    cursor.setPosition(positionOf(startOffset));
    // The first setPosition() placed the anchor too; KeepAnchor leaves it there, so the cursor
    // ends at endOffset even when that comes before startOffset.
    cursor.setPosition(positionOf(endOffset), QTextCursor::KeepAnchor);
    log()->setTextCursor(cursor);
}

int LogAccessible::cursorPosition() const
{
    return log()->offsetOf(log()->textCursor().position());
}

void LogAccessible::setCursorPosition(int position)
{
    QTextCursor cursor(log()->document());
    cursor.setPosition(positionOf(position));
    log()->setTextCursor(cursor);
}

QString LogAccessible::text(int startOffset, int endOffset) const
{
    return log()->textBetween(positionOf(startOffset), positionOf(endOffset), u"\n");
}

int LogAccessible::characterCount() const
{
    return log()->offsetCount();
}

QRect LogAccessible::characterRect(int offset) const
{
    QTextCursor cursor(log()->document());
    cursor.setPosition(positionOf(offset));
    // cursorRect() gives the text cursor's place in viewport coordinates, hence the mapping
    // through the viewport below. Its width is the cursor's own and is replaced by the
    // character's, at least 1 pixel where there is nothing to measure.
    QRect rect = log()->cursorRect(cursor);
    const QString character = log()->textBetween(cursor.position(), cursor.position() + 1, u"\n");
    rect.setWidth(std::max(QFontMetrics(log()->font()).horizontalAdvance(character), 1));
    return QRect(log()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

int LogAccessible::offsetAtPoint(const QPoint& point) const
{
    const QPoint local = log()->viewport()->mapFromGlobal(point);
    // cursorForPosition() finds a nearby position for a point outside the text area as well, so
    // points on the frame or the scroll bars are turned away first.
    if (!log()->viewport()->rect().contains(local))
        return -1;
    return log()->offsetOf(log()->cursorForPosition(local).position());
}

void LogAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    // The view scrolls to its own cursor, so the range is selected first. The cursor then stands
    // at endIndex, and that end is the one sure to come into view.
    setSelection(0, startIndex, endIndex);
    log()->ensureCursorVisible();
}
