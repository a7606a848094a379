// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "window/unstyled_text_accessible.h"

class QLineEdit;

// A one-line text field as a screen reader reads it. Qt's own gives each
// character a text attribute run of no length, by which Orca cuts the last
// character off what it says ("localhos"); here the whole text is one run.
class LineEditAccessible : public UnstyledTextAccessible,
                           public QAccessibleEditableTextInterface {
public:
    explicit LineEditAccessible(QLineEdit* field);

    // Made known to Qt by the game window, for every field of the program.
    static QAccessibleInterface* create(const QString& className, QObject* object);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text kind, const QString& text) override;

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

    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    QLineEdit* field() const;
    // What the field shows: its text, or the mask of a password.
    QString shown() const;
};
