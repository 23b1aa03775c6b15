// SPDX-License-Identifier: GPL-3.0-or-later
#include "control_accessible.h"

#include "announcer.h"
#include "cells.h"
#include "clickable.h"
#include "group_box.h"
#include "image.h"
#include "label.h"
#include "palette.h"
#include "panel.h"
#include "read_only_text.h"
#include "reader_press.h"
#include "spoken_form.h"

#include <algorithm>
#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>

namespace {

// The cell's kind and, as the exercise reports it, whether it is solved or a wrong answer.
QString CellDescription(const TGroupBox *cell, TBoxKind kind)
{
    QStringList words{kind == TBoxKind::Expression ? QStringLiteral("выражение")
                                                   : QStringLiteral("результат")};
    if (CellStatus(cell) == csSolved)
        words << QStringLiteral("решено");
    if (CellStatus(cell) == csWrong)
        words << QStringLiteral("ошибка");
    if (IsChosen(cell))
        words << QStringLiteral("выбрано");
    return words.join(QStringLiteral(", "));
}

// Flat review reads a cell's name and, for an empty cell only, its description: a wrong answer that still
// shows its text says so in its name as well.
QString CellName(const TGroupBox *cell)
{
    const QString text = CellText(cell);
    if (CellStatus(cell) != csWrong)
        return text;
    return text + QStringLiteral(", ошибка");
}

// A caption's lone '&' marks a mnemonic and is not read.
QString WithoutMnemonic(const QString &caption)
{
    QString text;
    text.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&'))
                ++i;
            else
                continue;
        }
        text.append(caption[i]);
    }
    return text;
}

// A caption without a word says nothing: espeak-ng is silent for a lone "?". Such a button is named by the
// heading of its box ("справка"), which a reader then no longer meets on its own: in flat review the button
// joins the line of the first row of cells, which the heading above it kept apart.
QString ButtonName(const QAbstractButton *button)
{
    if (const TLabel *heading = HeadingNaming(button))
        return heading->Caption();
    return WithoutMnemonic(button->text());
}

// The window's children for a reader: the boards first. Orca's flat review sorts its items by their top edge
// alone, keeping this order where tops are equal, and puts an item on the line of the one before it when
// their middles are within 5 pixels. The fourth row of cells has the top of "задание 1", and its middle is 3
// pixels from that of "задание 2": after the side panel, as the boards of tasks 2 and 3 are in the window,
// the row came after "задание 1" and joined the line of "задание 2"; before it, "задание 1" stands between.
void BoardsFirst(QList<QObject *> &children)
{
    const auto isBoard = [](const QObject *child) {
        if (!child->isWidgetType())
            return false;
        for (const QObject *grandChild : child->children())
            if (grandChild->isWidgetType() && IsCell(static_cast<const QWidget *>(grandChild)))
                return true;
        return false;
    };
    std::stable_partition(children.begin(), children.end(), isBoard);
}

// Asked at every call rather than when made: the toolkit may make an interface while its control is still
// being constructed, when the control's own type is not yet known.
class TControlAccessible : public QAccessibleWidget, public TReadOnlyTextInterface
{
public:
    explicit TControlAccessible(QWidget *widget) : QAccessibleWidget(widget) {}

    QAccessible::Role role() const override
    {
        const QWidget *w = widget();
        if (w->isWindow())
            return QAccessible::Window;
        if (qobject_cast<const QAbstractButton *>(w) != nullptr)
            return QAccessible::PushButton;
        if (qobject_cast<const TLabel *>(w) != nullptr || qobject_cast<const TPanel *>(w) != nullptr)
            return QAccessible::StaticText;
        if (qobject_cast<const TImage *>(w) != nullptr)
            return QAccessible::Graphic;
        switch (BoxKindOf(w)) {
        case TBoxKind::Expression:
        case TBoxKind::Answer:
            return QAccessible::PushButton;
        case TBoxKind::Blank:
            return QAccessible::Client;
        case TBoxKind::Other:
            return qobject_cast<const TGroupBox *>(w) != nullptr ? QAccessible::Grouping
                                                                 : QAccessible::Client;
        }
        return QAccessible::Client;
    }

    QString text(QAccessible::Text t) const override
    {
        const QWidget *w = widget();
        if (t == QAccessible::Name && w->accessibleName().isEmpty()) {
            if (w->isWindow())
                return WithoutSpokenPunctuation(w->windowTitle());
            if (const auto *button = qobject_cast<const QAbstractButton *>(w))
                return ButtonName(button);
            if (const auto *label = qobject_cast<const TLabel *>(w))
                return WithoutSpokenPunctuation(label->Caption());
            if (const auto *counter = qobject_cast<const TPanel *>(w)) {
                const TLabel *heading = HeadingOf(counter);
                return heading != nullptr ? heading->Caption() : QString();
            }
            if (IsCell(w))
                return ReviewItem(SpokenForm(CellName(static_cast<const TGroupBox *>(w))));
            if (const auto *box = qobject_cast<const TGroupBox *>(w))
                return WithoutSpokenPunctuation(box->Caption());
        }
        if (t == QAccessible::Description && w->accessibleDescription().isEmpty()) {
            const TBoxKind kind = BoxKindOf(w);
            if (kind == TBoxKind::Expression || kind == TBoxKind::Answer)
                return CellDescription(static_cast<const TGroupBox *>(w), kind);
        }
        if (t == QAccessible::Value) {
            if (const auto *counter = qobject_cast<const TPanel *>(w))
                return counter->Caption();
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (!Seen(widget())) {
            state.invisible = true;
            state.offscreen = true;
        }
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget()))
            state.pressed = button->isDown();
        if (qobject_cast<const TPanel *>(widget()) != nullptr)
            state.readOnly = true;
        // Only an expression takes the selection, which the board does not show.
        if (IsCell(widget())) {
            state.selectable = BoxKindOf(widget()) == TBoxKind::Expression;
            state.selected = IsChosen(widget());
        }
        return state;
    }

    QColor backgroundColor() const override
    {
        if (const auto *box = qobject_cast<const TGroupBox *>(widget()))
            return ColorValue(box->Color());
        return QAccessibleWidget::backgroundColor();
    }

    int childCount() const override { return static_cast<int>(ReadChildren().size()); }

    QAccessibleInterface *child(int index) const override
    {
        const QList<QObject *> children = ReadChildren();
        if (index < 0 || index >= children.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(children[index]);
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (child == nullptr)
            return -1;
        return static_cast<int>(ReadChildren().indexOf(child->object()));
    }

    // A control nobody can see has no place on the screen. Otherwise a reader takes the never-shown
    // "закрыть" for the shown one: same role, same name, same place.
    QRect rect() const override { return Seen(widget()) ? QAccessibleWidget::rect() : QRect(); }

    // The frontmost child that can be seen there.
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QList<QObject *> children = ReadChildren();
        for (qsizetype i = children.size() - 1; i >= 0; --i) {
            if (!children[i]->isWidgetType() || !Seen(static_cast<QWidget *>(children[i])))
                continue;
            QAccessibleInterface *child = QAccessible::queryAccessibleInterface(children[i]);
            if (child != nullptr && child->rect().contains(x, y))
                return child;
        }
        return nullptr;
    }

    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        auto found = QAccessibleWidget::relations(match);
        if (match & QAccessible::Label) {
            if (const auto *counter = qobject_cast<const TPanel *>(widget()))
                if (const TLabel *heading = HeadingOf(counter))
                    AddRelation(found, heading, QAccessible::Label);
        }
        if (match & QAccessible::Labelled) {
            if (const auto *label = qobject_cast<const TLabel *>(widget()))
                if (const TPanel *counter = CounterHeadedBy(label))
                    AddRelation(found, counter, QAccessible::Labelled);
        }
        return found;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // A reader presents a label's text, never its value: the count is the counter's text. A value would
        // also bring Increase and Decrease actions and a setter, none of which a count that only the exercise
        // changes can honour.
        const bool counter = qobject_cast<const TPanel *>(widget()) != nullptr;
        if (type == QAccessible::TextInterface)
            return counter ? static_cast<QAccessibleTextInterface *>(this) : nullptr;
        return QAccessibleWidget::interface_cast(type);
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (CanPress())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString &action) override
    {
        if (action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        if (!CanPress())
            return;
        // Pressed as the keyboard would press it, and like a click on a cell: the focus stays where it is.
        if (auto *button = qobject_cast<QAbstractButton *>(widget()))
            button->animateClick();
        else if (auto *cell = qobject_cast<TClickable *>(widget()))
            PressByReader(cell);
    }

    QString ReadOnlyText() const override { return CounterText(); }
    QRect CharactersRect() const override { return rect(); }

private:
    QString CounterText() const
    {
        const auto *counter = qobject_cast<const TPanel *>(widget());
        return counter != nullptr ? counter->Caption() : QString();
    }

    // The window's announcer comes last, after every control.
    QList<QObject *> ReadChildren() const
    {
        QList<QObject *> children;
        TAnnouncer *announcer = nullptr;
        for (QObject *child : widget()->children()) {
            if (auto *found = qobject_cast<TAnnouncer *>(child))
                announcer = found;
            if (!child->isWidgetType())
                continue;
            auto *w = static_cast<QWidget *>(child);
            if (!w->isWindow() && !IsLeftOut(w))
                children.append(w);
        }
        if (widget()->isWindow())
            BoardsFirst(children);
        if (announcer != nullptr)
            children.append(announcer);
        return children;
    }

    // A push button always, as Tab and Space reach it wherever it stands; a cell as long as a pupil could
    // click it.
    bool CanPress() const
    {
        const QWidget *w = widget();
        if (qobject_cast<const QAbstractButton *>(w) != nullptr)
            return w->isEnabled();
        if (!IsCell(w) || !Seen(w))
            return false;
        const auto *cell = qobject_cast<const TClickable *>(w);
        return cell != nullptr && cell->ReportsClicks();
    }

    static void AddRelation(QList<QPair<QAccessibleInterface *, QAccessible::Relation>> &found,
                            const QWidget *other, QAccessible::Relation relation)
    {
        if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(const_cast<QWidget *>(other)))
            found.append({iface, relation});
    }
};

} // namespace

QAccessibleInterface *ControlFactory(const QString &key, QObject *object)
{
    if (auto *announcer = qobject_cast<TAnnouncer *>(object))
        return AnnouncerAccessible(announcer);
    if (object != nullptr && !object->isWidgetType() && object->parent() != nullptr)
        if (QAccessibleInterface *text = AnnouncementTextAccessible(object))
            return text;
    // The toolkit asks with each class name from the object's own upwards. The window and the controls get
    // theirs at the first of the toolkit's classes they derive from (QWidget, or QPushButton for the
    // buttons), before the toolkit's own factory would answer for that class.
    if (object == nullptr || !object->isWidgetType())
        return nullptr;
    if (key != QLatin1String("QWidget") && key != QLatin1String("QPushButton"))
        return nullptr;
    return new TControlAccessible(static_cast<QWidget *>(object));
}
