// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/line_edit_accessible.h"

#include <QFontMetrics>
#include <QLineEdit>

#include <algorithm>

// Lets a screen reader read and edit a QLineEdit by text offsets. Reading goes through shown(), so
// that a masked field gives its mask and not its text, and characterCount() measures the same
// string. Deleting and inserting both end in replaceText, which works on the field's real text and
// does nothing when the field is read-only.
LineEditAccessible::LineEditAccessible(QLineEdit* field)
    : UnstyledTextAccessible(field, QAccessible::EditableText)
{
}

QAccessibleInterface* LineEditAccessible::create(const QString& className, QObject* object)
{
    // Null for another class name lets Qt go on to its other factories.
    if (className != QLatin1String("QLineEdit"))
        return nullptr;
    auto* field = qobject_cast<QLineEdit*>(object);
    return field ? new LineEditAccessible(field) : nullptr;
}

QLineEdit* LineEditAccessible::field() const
{
    return static_cast<QLineEdit*>(widget());
}

QString LineEditAccessible::shown() const
{
    // In NoEcho mode displayText() is empty, so the count is 0 and offsets clamped to it become 0.
    return field()->echoMode() == QLineEdit::Normal ? field()->text() : field()->displayText();
}

void* LineEditAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface && !field()->isReadOnly())
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State LineEditAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = !field()->isReadOnly();
    state.readOnly = field()->isReadOnly();
    state.selectableText = true;
    state.passwordEdit = field()->echoMode() != QLineEdit::Normal;
    return state;
}

QString LineEditAccessible::text(QAccessible::Text kind) const
{
    if (kind == QAccessible::Value)
        return shown();
    // An explicit accessible name wins; without one, the placeholder serves as the field's label.
    if (kind == QAccessible::Name && field()->accessibleName().isEmpty())
        return field()->placeholderText();
    return QAccessibleWidget::text(kind);
}

void LineEditAccessible::setText(QAccessible::Text kind, const QString& text)
{
    if (kind == QAccessible::Value && !field()->isReadOnly())
        field()->setText(text);
    else
        QAccessibleWidget::setText(kind, text);
}

void LineEditAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    // A line edit has one selection at most, index 0. For another index, or with nothing selected,
    // both offsets stay 0.
    if (selectionIndex != 0 || !field()->hasSelectedText())
        return;
    *startOffset = field()->selectionStart();
    *endOffset = field()->selectionEnd();
}

int LineEditAccessible::selectionCount() const
{
    return field()->hasSelectedText() ? 1 : 0;
}

void LineEditAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        field()->deselect();
}

void LineEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    const int count = characterCount();
    startOffset = std::clamp(startOffset, 0, count);
    endOffset = std::clamp(endOffset, 0, count);
    // QLineEdit takes a start and a length, and a negative length selects backwards: offsets 5 and
    // 2 give setSelection(5, -3), which selects 2 to 5 with the cursor at 2.
    field()->setSelection(startOffset, endOffset - startOffset);
}

int LineEditAccessible::cursorPosition() const
{
    return field()->cursorPosition();
}

void LineEditAccessible::setCursorPosition(int position)
{
    field()->setCursorPosition(std::clamp(position, 0, characterCount()));
}

QString LineEditAccessible::text(int startOffset, int endOffset) const
{
    const QString text = shown();
    startOffset = std::clamp(startOffset, 0, int(text.size()));
    // The end is held at or after the start, so a reversed range such as 5 and 2 becomes 5 and 5
    // and gives an empty string.
    endOffset = std::clamp(endOffset, startOffset, int(text.size()));
    return text.mid(startOffset, endOffset - startOffset);
}

int LineEditAccessible::characterCount() const
{
    return int(shown().size());
}

QRect LineEditAccessible::characterRect(int offset) const
{
    const QString text = shown();
    const QFontMetrics metrics(field()->font());
    const QRect contents = field()->contentsRect();
    // The field's text starts at its left margin; the rect is an estimate
    // where the field has scrolled, as Qt's own is.
    const int left = contents.left() + field()->textMargins().left() + 2
        + metrics.horizontalAdvance(text.left(std::clamp(offset, 0, int(text.size()))));
    const QString character = text.mid(offset, 1);
    // At the end of the text there is no character to measure; the width of 1 keeps the rect from
    // being empty, so the cursor's place there can still be shown.
    const QRect rect(left, contents.top(), std::max(metrics.horizontalAdvance(character), 1), contents.height());
    return QRect(field()->mapToGlobal(rect.topLeft()), rect.size());
}

int LineEditAccessible::offsetAtPoint(const QPoint& point) const
{
    const QPoint local = field()->mapFromGlobal(point);
    // The point comes in screen coordinates; -1 says that it lies outside the field.
    return field()->rect().contains(local) ? field()->cursorPositionAt(local) : -1;
}

void LineEditAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    // The field scrolls to keep its cursor in view, so selecting the range brings it there. The
    // user's own selection and cursor position are lost by it.
    setSelection(0, startIndex, endIndex);
}

void LineEditAccessible::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, QString());
}

void LineEditAccessible::insertText(int offset, const QString& text)
{
    // An empty range removes nothing, so the text is only put in at the offset.
    replaceText(offset, offset, text);
}

void LineEditAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    if (field()->isReadOnly())
        return;
    QString whole = field()->text();
    startOffset = std::clamp(startOffset, 0, int(whole.size()));
    endOffset = std::clamp(endOffset, startOffset, int(whole.size()));
    // setText() moves the cursor to the end and clears the undo history, so the cursor is placed
    // afterwards, just behind the new text: replacing 0 to 5 of "localhost" with "my" gives
    // "myhost" and cursor position 2.
    field()->setText(whole.replace(startOffset, endOffset - startOffset, text));
    field()->setCursorPosition(startOffset + int(text.size()));
}
