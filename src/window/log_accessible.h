// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "window/unstyled_text_accessible.h"

class LogView;

// What a screen reader reads of the log: its lines as they came, a long line
// as one line though the log holds it in several paragraphs.
class LogAccessible : public UnstyledTextAccessible {
public:
    explicit LogAccessible(LogView* log);

    // Made known to Qt by the log when it is created.
    static QAccessibleInterface* create(const QString& className, QObject* object);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text kind) const override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;

private:
    LogView* log() const;
    int positionOf(int offset) const;
};
