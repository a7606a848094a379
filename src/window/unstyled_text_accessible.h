// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessibleWidget>

// A widget's text as a screen reader reads it, with no attributes of its own:
// the whole text is one attribute run, so that Orca reads it to its end, and
// one selection at most.
class UnstyledTextAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    using QAccessibleWidget::QAccessibleWidget;

    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }

    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        Q_UNUSED(offset);
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }
};
