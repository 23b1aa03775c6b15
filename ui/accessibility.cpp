// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessibility.h"

#include "controls.h"
#include "exercise_set.h"
#include "spoken_form.h"

#include <optional>
#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QHash>
#include <QMetaObject>
#include <QResizeEvent>
#include <utility>

namespace {

enum class TBoxKind
{
    Other,
    Expression,
    Answer,
    Blank,
};

// A box knows which cell of a board it is.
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
    return TBoxKind::Blank;
}

bool IsCell(const QWidget *widget)
{
    const TBoxKind kind = BoxKindOf(widget);
    return kind == TBoxKind::Expression || kind == TBoxKind::Answer;
}

const TLabel *CellLabel(const QWidget *cell)
{
    for (const QObject *child : cell->children())
        if (const auto *label = qobject_cast<const TLabel *>(child))
            return label;
    return nullptr;
}

QString CellText(const QWidget *cell)
{
    const TLabel *label = CellLabel(cell);
    return label != nullptr ? label->Caption() : QString();
}

// A blank cell has nothing to say, and a cell's label is already the cell's name.
bool IsLeftOut(const QWidget *widget)
{
    if (qobject_cast<const TLabel *>(widget) != nullptr)
        return widget->parentWidget() != nullptr && IsCell(widget->parentWidget());
    return BoxKindOf(widget) == TBoxKind::Blank;
}

// The cell's kind and, as the exercise reports it, whether it is solved or a wrong answer.
QString CellDescription(const TGroupBox *cell, TBoxKind kind)
{
    QStringList words{kind == TBoxKind::Expression ? QStringLiteral("выражение")
                                                   : QStringLiteral("результат")};
    if (cell->Status() == csSolved)
        words << QStringLiteral("решено");
    if (cell->Status() == csWrong)
        words << QStringLiteral("ошибка");
    return words.join(QStringLiteral(", "));
}

// Flat review reads a cell's name and, for an empty cell only, its description: a wrong answer that still
// shows its text says so in its name as well.
QString CellName(const TGroupBox *cell)
{
    const QString text = CellText(cell);
    if (cell->Status() != csWrong)
        return text;
    return text + QStringLiteral(", ошибка");
}

// The heading of a counter is the label beside it in its group.
const TLabel *HeadingOf(const TPanel *counter)
{
    const QWidget *group = counter->parentWidget();
    if (group == nullptr)
        return nullptr;
    for (const QObject *sibling : group->children())
        if (const auto *label = qobject_cast<const TLabel *>(sibling))
            return label;
    return nullptr;
}

const TPanel *CounterHeadedBy(const TLabel *label)
{
    const QWidget *group = label->parentWidget();
    if (group == nullptr)
        return nullptr;
    for (const QObject *sibling : group->children())
        if (const auto *counter = qobject_cast<const TPanel *>(sibling))
            if (HeadingOf(counter) == label)
                return counter;
    return nullptr;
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

// Whether any of the control can be seen: the program shows and hides boxes by their width alone, and puts
// the help box over the board, so the toolkit's visibility says nothing here.
bool Seen(const QWidget *widget)
{
    return !widget->visibleRegion().isEmpty();
}

// Every control but those left out, each of which the toolkit reports as it shows and hides it.
bool Offered(const QWidget *widget)
{
    return !widget->isWindow() && !IsLeftOut(widget);
}

// Whether a reader listens, as the toolkit's bridge reports it. Asking the toolkit instead would start the
// bridge, and with it a session bus where there is none.
class TReaderWatch : public QAccessible::ActivationObserver
{
public:
    void accessibilityActiveChanged(bool active) override { Active = active; }

    bool Active = false;
};

TReaderWatch g_reader;

bool Listening()
{
    return g_reader.Active;
}

void Notify(QObject *object, QAccessible::Event type)
{
    QAccessibleEvent event(object, type);
    QAccessible::updateAccessibility(&event);
}

// What happened in the handler now running, as far as a reader is to hear of it.
struct TPendingAnnouncement
{
    QString HelpText; // the help box opened
    bool HelpClosed = false;
    int Task = 0; // a task started
    std::optional<TCounter> RisenCounter;
    std::optional<QString> Selected; // an expression took the selection: its text as shown
};

QString NotificationMessage(const TPendingAnnouncement &pending, const QWidget *window);

} // namespace

// What a reader speaks on its own is what the focus reaches; a change elsewhere (a count, the help text) is
// spoken only when an object of role Notification comes into sight. The window holds one such object, which
// draws nothing and is no widget, so that nothing the pupil sees or reaches changes for it.
class TAnnouncer : public QObject
{
    Q_OBJECT

public:
    explicit TAnnouncer(QWidget *window) : QObject(window), m_window(window) {}

    const QString &Message() const { return m_message; }

    // Where to note what happened in the handler now running, or nullptr while nothing would be spoken: no
    // reader listens, or the window is still being made (the subtraction window starts its task before it
    // is shown). What is noted is spoken once the handler has ended, so that the counts are those the pupil
    // sees, and once only for an answer that changes cells, a count and a colour.
    TPendingAnnouncement *Pending()
    {
        if (!Listening() || !m_window->isVisible())
            return nullptr;
        if (!m_scheduled) {
            m_scheduled = true;
            m_pending = {};
            QMetaObject::invokeMethod(this, &TAnnouncer::AnnouncePending, Qt::QueuedConnection);
        }
        return &m_pending;
    }

private:
    void AnnouncePending()
    {
        m_scheduled = false;
        const TPendingAnnouncement pending = std::exchange(m_pending, {});
        if (!Listening())
            return;
        const QString message = NotificationMessage(pending, m_window);
        if (message.isEmpty())
            return;
        m_message = message;
        // A reader speaks a notification as it comes into sight; a new name alone it would not speak.
        Notify(this, QAccessible::ObjectHide);
        Notify(this, QAccessible::ObjectShow);
    }

    QWidget *m_window;
    QString m_message;
    TPendingAnnouncement m_pending;
    bool m_scheduled = false;
};

namespace {

class TAnnouncerAccessible : public QAccessibleObject
{
public:
    explicit TAnnouncerAccessible(TAnnouncer *announcer) : QAccessibleObject(announcer) {}

    QAccessible::Role role() const override { return QAccessible::Notification; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? SpokenForm(static_cast<const TAnnouncer *>(object())->Message())
                                      : QString();
    }
    QAccessible::State state() const override { return {}; }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(object()->parent());
    }
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
};

// Asked at every call rather than when made: the toolkit may make an interface while its control is still
// being constructed, when the control's own type is not yet known.
class TControlAccessible : public QAccessibleWidget, public QAccessibleTextInterface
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
            if (const auto *button = qobject_cast<const QAbstractButton *>(w))
                return WithoutMnemonic(button->text());
            if (const auto *label = qobject_cast<const TLabel *>(w))
                return label->Caption();
            if (const auto *counter = qobject_cast<const TPanel *>(w)) {
                const TLabel *heading = HeadingOf(counter);
                return heading != nullptr ? heading->Caption() : QString();
            }
            if (IsCell(w))
                return SpokenForm(CellName(static_cast<const TGroupBox *>(w)));
            if (const auto *box = qobject_cast<const TGroupBox *>(w))
                return box->Caption();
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
            cell->PressByReader();
    }

    // The counter's text, read-only, without a caret or a selection.
    QString text(int startOffset, int endOffset) const override
    {
        return CounterText().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(CounterText().size()); }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    void selection(int, int *startOffset, int *endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    QRect characterRect(int) const override { return rect(); }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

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

QAccessibleInterface *ControlFactory(const QString &key, QObject *object)
{
    if (auto *announcer = qobject_cast<TAnnouncer *>(object))
        return new TAnnouncerAccessible(announcer);
    // The toolkit asks with each class name from the object's own upwards. The window and the controls get
    // theirs at the first of the toolkit's classes they derive from (QWidget, or QPushButton for the
    // buttons), before the toolkit's own factory would answer for that class.
    if (object == nullptr || !object->isWidgetType())
        return nullptr;
    if (key != QLatin1String("QWidget") && key != QLatin1String("QPushButton"))
        return nullptr;
    return new TControlAccessible(static_cast<QWidget *>(object));
}

// The counters of a window, in the order of the side panel: right answers, then wrong ones.
QList<const TPanel *> CountersOf(const QWidget *window)
{
    return window->findChildren<const TPanel *>();
}

// Each counter's heading and count, as the side panel shows them: "выполнено 1, ошибки 0". No colons: a
// reader speaks them.
QString CountsText(const QWidget *window)
{
    QStringList counts;
    for (const TPanel *counter : CountersOf(window)) {
        const TLabel *heading = HeadingOf(counter);
        counts << (heading != nullptr ? heading->Caption() : QString()) + QLatin1Char(' ') +
                      counter->Caption();
    }
    return counts.join(QStringLiteral(", "));
}

// What the notification says once a handler has ended: what the pupil did, and after an answer or a task
// start both counts. Empty when nothing is to be said.
QString NotificationMessage(const TPendingAnnouncement &pending, const QWidget *window)
{
    if (!pending.HelpText.isEmpty())
        return pending.HelpText;
    if (pending.HelpClosed)
        return QStringLiteral("справка закрыта");
    if (pending.Task > 0)
        return QStringLiteral("задание %1, ").arg(pending.Task) + CountsText(window);
    if (pending.RisenCounter == ctDone)
        return QStringLiteral("верно, ") + CountsText(window);
    if (pending.RisenCounter == ctError)
        return QStringLiteral("ошибка, ") + CountsText(window);
    if (pending.Selected)
        return QStringLiteral("выбрано ") + *pending.Selected;
    return {};
}

// Lets the window's controls describe themselves. The factory is asked before the toolkit's own, which
// comes with the application object; both installations ignore a second one.
void InstallAccessibility()
{
    QAccessible::installFactory(ControlFactory);
    QAccessible::installActivationObserver(&g_reader);
    static bool removedWithTheApplication = false;
    if (!std::exchange(removedWithTheApplication, true))
        qAddPostRoutine([] {
            QAccessible::removeFactory(ControlFactory);
            QAccessible::removeActivationObserver(&g_reader);
            removedWithTheApplication = false;
        });
}

} // namespace

// Tells the reader which controls come into sight or go out of it when a watched box opens or closes
// (takes or loses its width), and corrects the toolkit, which reports every control of a window it shows as
// showing. Keeps what it last reported of each control and sends what changed.
class TShowingWatcher : public QObject
{
    Q_OBJECT

public:
    explicit TShowingWatcher(QWidget *window) : QObject(window), m_window(window) {}

    void Watch(QWidget *box) { box->installEventFilter(this); }

    // Compares every control with what was last reported of it (showing, as the toolkit said, for one not
    // yet looked at) and tells a listening reader of each difference. Kept up to date also while no reader
    // listens, so that one that comes later hears only real changes.
    void Update()
    {
        if (!m_window->isVisible())
            return;
        const bool listening = Listening();
        for (QWidget *w : m_window->findChildren<QWidget *>()) {
            if (!Offered(w))
                continue;
            const bool now = Seen(w);
            auto reported = m_reported.find(w);
            if (reported == m_reported.end())
                reported = m_reported.insert(w, true);
            if (*reported == now)
                continue;
            *reported = now;
            if (!listening)
                continue;
            if (now)
                Recreate(w);
            Notify(w, now ? QAccessible::ObjectShow : QAccessible::ObjectHide);
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize) {
            const auto *resize = static_cast<const QResizeEvent *>(event);
            // A size without a former one is the first, given as the window appears.
            if (resize->oldSize().isValid() && resize->oldSize().isEmpty() != resize->size().isEmpty())
                Update();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Qt's AT-SPI bridge reports "visible" and "showing" as one, but tells a reader only of "showing" when
    // it changes, so a reader that cached a hidden control would keep it "not visible" (Orca then leaves a
    // board that came back out of its review). A control that comes into sight is made anew, under a new
    // identity of which the reader has cached nothing; the reader learns that its parent's children changed.
    static void Recreate(QWidget *w)
    {
        QAccessibleInterface *old = QAccessible::queryAccessibleInterface(w);
        if (old == nullptr)
            return;
        Notify(w, QAccessible::ObjectDestroyed);
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(old));
        Notify(w, QAccessible::ObjectCreated);
    }

    QWidget *m_window;
    QHash<const QWidget *, bool> m_reported; // whether each control was last reported showing
};

TAccessibleWindow::TAccessibleWindow(QWidget *window)
{
    InstallAccessibility();
    // The notification is there from the first view, before a reader reads the window.
    m_announcer = new TAnnouncer(window);
    m_watcher = new TShowingWatcher(window);
}

void TAccessibleWindow::WatchBox(QWidget *box)
{
    m_watcher->Watch(box);
}

void TAccessibleWindow::WindowShown()
{
    // After the toolkit's own reports, which come while the window is being shown. Left to the first
    // ControlsAdded, after the first frame, while no reader listens.
    if (Listening())
        QMetaObject::invokeMethod(m_watcher, &TShowingWatcher::Update, Qt::QueuedConnection);
}

void TAccessibleWindow::ControlsAdded()
{
    m_watcher->Update();
}

void TAccessibleWindow::CellChanged(TGroupBox *cell)
{
    if (!Listening())
        return;
    // Red or not, solved or not, a cell says so in its name and its description.
    Notify(cell, QAccessible::NameChanged);
    Notify(cell, QAccessible::DescriptionChanged);
}

void TAccessibleWindow::CounterChanged(TCounter counter, TPanel *panel, const QString &before)
{
    const QString now = panel->Caption();
    if (!Listening() || now == before)
        return;
    QAccessibleTextUpdateEvent event(panel, 0, before, now);
    QAccessible::updateAccessibility(&event);
    // A count rises with an answer and falls to 0 only when a task starts.
    if (now.toInt() > 0)
        if (TPendingAnnouncement *pending = m_announcer->Pending())
            pending->RisenCounter = counter;
}

void TAccessibleWindow::TaskStarted(int task)
{
    if (TPendingAnnouncement *pending = m_announcer->Pending())
        pending->Task = task;
}

void TAccessibleWindow::ExpressionSelected(const TGroupBox *cell)
{
    if (TPendingAnnouncement *pending = m_announcer->Pending())
        pending->Selected = CellText(cell);
}

void TAccessibleWindow::HelpOpened(const QWidget *helpBox)
{
    // The help text, which no focus ever reaches.
    for (const TLabel *label : helpBox->findChildren<const TLabel *>())
        if (label->WordWrap())
            if (TPendingAnnouncement *pending = m_announcer->Pending())
                pending->HelpText = label->Caption();
}

void TAccessibleWindow::HelpClosed()
{
    if (TPendingAnnouncement *pending = m_announcer->Pending())
        pending->HelpClosed = true;
}

#include "accessibility.moc"
