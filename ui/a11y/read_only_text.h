// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessible>
#include <QRect>
#include <QString>

// The text interface of a text that only the program changes (a count, a notification's message): read-only,
// without a caret or a selection. The interface gives the text and the place of its characters.
class TReadOnlyTextInterface : public QAccessibleTextInterface
{
public:
    QString text(int startOffset, int endOffset) const override
    {
        return ReadOnlyText().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(ReadOnlyText().size()); }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    void selection(int, int *startOffset, int *endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    QRect characterRect(int) const override { return CharactersRect(); }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

protected:
    virtual QString ReadOnlyText() const = 0;
    // Where every character stands: the whole text's place, as the program draws no caret between them.
    virtual QRect CharactersRect() const = 0;
};
