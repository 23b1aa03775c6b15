// SPDX-License-Identifier: GPL-3.0-or-later
#include "cells.h"

#include "group_box.h"
#include "label.h"
#include "panel.h"

#include <algorithm>
#include <QAbstractButton>
#include <QVariant>
#include <QWidget>

namespace {

// Sorts the window's widgets for the accessible interfaces by looking at the widget tree afresh on
// each call. A box's kind comes from the box itself, while cell texts and headings come from the
// first label among a parent's children. IsLeftOut rests on both, so changing which label comes
// first alters spoken names and the set of offered controls together. Status and selection are
// dynamic properties of the cell, so they go with it.
constexpr char kChosen[] = "kvarnChosen";
constexpr char kStatus[] = "kvarnCellStatus";

// A cell's text, the heading of a box and that of a counter's group are each the first label in the box.
const TLabel *FirstLabelIn(const QWidget *box)
{
    if (box == nullptr)
        return nullptr;
    // Direct children only: a label nested in an inner box is not found.
    for (const QObject *child : box->children())
        if (const auto *label = qobject_cast<const TLabel *>(child))
            return label;
    return nullptr;
}

} // namespace

TBoxKind BoxKindOf(const QWidget *widget)
{
    const auto *box = qobject_cast<const TGroupBox *>(widget);
    if (box == nullptr || !box->IsCell())
        return TBoxKind::Other;
    switch (box->Role()) {
    case rlExpression:
        return TBoxKind::Expression;
    case rlAnswer:
        return TBoxKind::Answer;
    case rlBlank:
        break;
    }
    // Blank is also the answer for a role the switch does not list.
    return TBoxKind::Blank;
}

bool IsCell(const QWidget *widget)
{
    const TBoxKind kind = BoxKindOf(widget);
    return kind == TBoxKind::Expression || kind == TBoxKind::Answer;
}

const TLabel *CellLabel(const QWidget *cell)
{
    return FirstLabelIn(cell);
}

QString CellText(const QWidget *cell)
{
    const TLabel *label = CellLabel(cell);
    return label != nullptr ? label->Caption() : QString();
}

const TLabel *HeadingNaming(const QAbstractButton *button)
{
    // A digit counts as a word too, so "7" keeps its own caption, while "?" or an empty caption
    // takes the heading.
    if (std::any_of(button->text().cbegin(), button->text().cend(),
                    [](QChar c) { return c.isLetterOrNumber(); }))
        return nullptr;
    return FirstLabelIn(button->parentWidget());
}

bool IsLeftOut(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const TLabel *>(widget)) {
        const QWidget *box = widget->parentWidget();
        if (box == nullptr)
            return false;
        if (IsCell(box))
            return true;
        // Pointers are compared, so a second label in the box stays even if its text is the same.
        for (const QObject *sibling : box->children())
            if (const auto *button = qobject_cast<const QAbstractButton *>(sibling))
                if (HeadingNaming(button) == label)
                    return true;
        return false;
    }
    return BoxKindOf(widget) == TBoxKind::Blank;
}

const TLabel *HeadingOf(const TPanel *counter)
{
    return FirstLabelIn(counter->parentWidget());
}

const TPanel *CounterHeadedBy(const TLabel *label)
{
    const QWidget *group = label->parentWidget();
    if (group == nullptr)
        return nullptr;
    // The inverse of HeadingOf: a label that is not the first in its group gets nullptr.
    for (const QObject *sibling : group->children())
        if (const auto *counter = qobject_cast<const TPanel *>(sibling))
            if (HeadingOf(counter) == label)
                return counter;
    return nullptr;
}

bool Seen(const QWidget *widget)
{
    // The region is empty for a box of zero width, which isVisible() would still report as
    // visible.
    return !widget->visibleRegion().isEmpty();
}

bool Offered(const QWidget *widget)
{
    return !widget->isWindow() && !IsLeftOut(widget);
}

void SetCellStatus(QWidget *cell, TCellStatus status)
{
    // Setting an invalid QVariant removes the property, so an open cell is one without it.
    cell->setProperty(kStatus, status == csOpen ? QVariant() : QVariant(static_cast<int>(status)));
}

TCellStatus CellStatus(const QWidget *cell)
{
    const QVariant status = cell->property(kStatus);
    // Without the validity check a missing property would read as 0, whichever status that is.
    return status.isValid() ? static_cast<TCellStatus>(status.toInt()) : csOpen;
}

void SetChosen(QWidget *cell, bool chosen)
{
    cell->setProperty(kChosen, chosen ? QVariant(true) : QVariant());
}

bool IsChosen(const QWidget *cell)
{
    return cell->property(kChosen).toBool();
}
