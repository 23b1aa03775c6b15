#include "accessibility.h"

#include "controls.h"
#include "exercise_set.h"
#include "spoken_form.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QMetaObject>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <string>
#include <utility>
#include <vector>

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

int CounterValue(const TPanel *counter)
{
    return counter->Caption().toInt();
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

QSize SizeOf(const QWidget *widget, const QWidget *resized, QSize resizedFrom)
{
    return widget == resized ? resizedFrom : widget->size();
}

// Whether any of the control can be seen: every box around it is wider and taller than nothing, and no
// opaque control stacked in front of it covers it wholly. The program shows and hides boxes by their width
// alone, so the toolkit's visibility says nothing here. With resized given, answers for the moment before it
// took its present size.
bool CanBeSeen(const QWidget *widget, const QWidget *resized = nullptr, QSize resizedFrom = {})
{
    if (!widget->isVisible())
        return false;
    QRect area(QPoint(0, 0), SizeOf(widget, resized, resizedFrom));
    for (const QWidget *w = widget; !w->isWindow() && w->parentWidget() != nullptr; w = w->parentWidget()) {
        const QWidget *parent = w->parentWidget();
        area = area.translated(w->pos()) & QRect(QPoint(0, 0), SizeOf(parent, resized, resizedFrom));
        if (area.isEmpty())
            return false;
        const QObjectList &siblings = parent->children();
        for (qsizetype i = siblings.indexOf(const_cast<QWidget *>(w)) + 1; i < siblings.size(); ++i) {
            if (!siblings[i]->isWidgetType())
                continue;
            const auto *front = static_cast<const QWidget *>(siblings[i]);
            const bool opaque = front->testAttribute(Qt::WA_OpaquePaintEvent) || front->autoFillBackground();
            if (opaque && !front->isHidden() && !front->isWindow() &&
                QRect(front->pos(), SizeOf(front, resized, resizedFrom)).contains(area))
                return false;
        }
    }
    return true;
}

TAccessibleEventRecorder g_recorder = nullptr;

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
    return g_recorder != nullptr || g_reader.Active;
}

void Send(QAccessibleEvent &event)
{
    if (g_recorder != nullptr)
        g_recorder(&event);
    else
        QAccessible::updateAccessibility(&event);
}

void Notify(QObject *object, QAccessible::Event type)
{
    QAccessibleEvent event(object, type);
    Send(event);
}

// What a reader speaks on its own is what the focus reaches; a change elsewhere (a count, the help text) is
// spoken only when an object of role Notification comes into sight. The window holds one such object, which
// draws nothing and is no widget, so that nothing the pupil sees or reaches changes for it.
class TAnnouncer : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    QString Message;
};

class TAnnouncerAccessible : public QAccessibleObject
{
public:
    explicit TAnnouncerAccessible(TAnnouncer *announcer) : QAccessibleObject(announcer) {}

    QAccessible::Role role() const override { return QAccessible::Notification; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? SpokenForm(static_cast<const TAnnouncer *>(object())->Message)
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

TAnnouncer *AnnouncerOf(QWidget *window)
{
    for (QObject *child : window->children())
        if (auto *announcer = qobject_cast<TAnnouncer *>(child))
            return announcer;
    return nullptr;
}

// Asked at every call rather than when made: the toolkit may make an interface while its control is still
// being constructed, when the control's own type is not yet known.
class TControlAccessible : public QAccessibleWidget,
                           public QAccessibleValueInterface,
                           public QAccessibleTextInterface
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
        if (!CanBeSeen(widget())) {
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
    QRect rect() const override { return CanBeSeen(widget()) ? QAccessibleWidget::rect() : QRect(); }

    // The frontmost child that can be seen there.
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QList<QObject *> children = ReadChildren();
        for (qsizetype i = children.size() - 1; i >= 0; --i) {
            if (!children[i]->isWidgetType() || !CanBeSeen(static_cast<QWidget *>(children[i])))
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
        const bool counter = qobject_cast<const TPanel *>(widget()) != nullptr;
        if (type == QAccessible::ValueInterface)
            return counter ? static_cast<QAccessibleValueInterface *>(this) : nullptr;
        // A reader presents a label's text, never its value: the count is the counter's text.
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

    QVariant currentValue() const override
    {
        const auto *counter = qobject_cast<const TPanel *>(widget());
        return counter != nullptr ? QVariant(CounterValue(counter)) : QVariant();
    }
    // Only the exercise sets a count.
    void setCurrentValue(const QVariant &) override {}
    QVariant maximumValue() const override { return std::numeric_limits<std::int32_t>::max(); }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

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
        if (!IsCell(w) || !CanBeSeen(w))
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
    QList<const TPanel *> counters;
    for (const QWidget *w : window->findChildren<QWidget *>())
        if (const auto *counter = qobject_cast<const TPanel *>(w))
            counters.append(counter);
    return counters;
}

// "выполнено: 1, ошибки: 0"
QString CountsOf(const QWidget *window)
{
    QStringList counts;
    for (const TPanel *counter : CountersOf(window)) {
        const TLabel *heading = HeadingOf(counter);
        counts << (heading != nullptr ? heading->Caption() : QString()) + QStringLiteral(": ") +
                      counter->Caption();
    }
    return counts.join(QStringLiteral(", "));
}

void Announce(QWidget *window, const QString &message)
{
    TAnnouncer *announcer = AnnouncerOf(window);
    if (announcer == nullptr) {
        announcer = new TAnnouncer(window);
        Notify(announcer, QAccessible::ObjectCreated);
    }
    announcer->Message = message;
    // A reader speaks a notification as it comes into sight; a new name alone it would not speak.
    Notify(announcer, QAccessible::ObjectHide);
    Notify(announcer, QAccessible::ObjectShow);
}

// What happened in the handler now running. It is spoken once the handler has ended, so that the counts are
// those the pupil sees, and once only for an answer that changes a cell, a count and a colour.
struct TPendingAnnouncement
{
    QPointer<QWidget> Window;
    int Task = 0;          // a task started
    int RisenCounter = -1; // the index of the counter that rose: 0 right answers, 1 wrong ones
    QString Text;          // a wrapped text came into sight: the help
};

TPendingAnnouncement g_pending;

void AnnouncePending()
{
    const TPendingAnnouncement pending = std::exchange(g_pending, {});
    QWidget *window = pending.Window;
    if (window == nullptr || !Listening())
        return;
    QString message;
    if (!pending.Text.isEmpty())
        message = pending.Text;
    else if (pending.Task > 0)
        message = QStringLiteral("задание %1, ").arg(pending.Task) + CountsOf(window);
    else if (pending.RisenCounter == 0)
        message = QStringLiteral("верно, ") + CountsOf(window);
    else if (pending.RisenCounter == 1)
        message = QStringLiteral("ошибка, ") + CountsOf(window);
    else
        return;
    Announce(window, message);
}

// Where to note what happened in window, or nullptr while nothing would be spoken: no reader listens, or the
// window is still being made (the subtraction window starts its task before it is shown).
TPendingAnnouncement *PendingFor(QWidget *window)
{
    if (!Listening() || window == nullptr || !window->isVisible())
        return nullptr;
    if (g_pending.Window != window) {
        g_pending = {};
        g_pending.Window = window;
        QMetaObject::invokeMethod(window, &AnnouncePending, Qt::QueuedConnection);
    }
    return &g_pending;
}

// Tells the reader which controls come into sight or go out of it when a box opens or closes (takes or
// loses its width), and corrects the toolkit, which reports every control of a window shown as showing.
// Sees every event of the application, and looks closer only at the rare resize or show while a reader
// listens.
class TShowingWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Resize && event->type() != QEvent::Show)
            return false;
        // The announcer is there from the first view, before a reader reads the window.
        if (event->type() == QEvent::Show && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->isWindow() &&
            AnnouncerOf(static_cast<QWidget *>(watched)) == nullptr)
            new TAnnouncer(watched);
        if (!Listening())
            return false;
        if (event->type() == QEvent::Resize) {
            auto *box = qobject_cast<TGroupBox *>(watched);
            const auto *resize = static_cast<const QResizeEvent *>(event);
            // A size without a former one is the first, given as the window appears.
            if (box != nullptr && resize->oldSize().isValid() &&
                resize->oldSize().isEmpty() != resize->size().isEmpty())
                AnnounceChanges(box, resize->oldSize());
        } else if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (widget->isWindow()) {
                // After the toolkit's own reports, which come while the window is being shown.
                QTimer::singleShot(0, widget, [this, widget] {
                    AnnounceUnseen(widget);
                    m_corrected.push_back(widget);
                });
            } else if (Corrected(widget->window()) && !IsLeftOut(widget)) {
                // A control made after its window was shown and corrected (what the first frame does not
                // show): the toolkit reports it showing too, right after this event.
                QTimer::singleShot(0, widget, [widget] {
                    if (Listening() && !CanBeSeen(widget))
                        Notify(widget, QAccessible::ObjectHide);
                });
            }
        }
        return false;
    }

private:
    static void AnnounceChanges(TGroupBox *resized, QSize oldSize)
    {
        for (QWidget *w : resized->window()->findChildren<QWidget *>()) {
            if (w->isWindow() || IsLeftOut(w))
                continue;
            const bool before = CanBeSeen(w, resized, oldSize);
            const bool now = CanBeSeen(w);
            if (before == now)
                continue;
            if (now)
                Recreate(w);
            Notify(w, now ? QAccessible::ObjectShow : QAccessible::ObjectHide);
            // The help text, which no focus ever reaches.
            if (const auto *label = qobject_cast<const TLabel *>(w);
                now && label != nullptr && label->WordWrap())
                if (TPendingAnnouncement *pending = PendingFor(resized->window()))
                    pending->Text = label->Caption();
        }
    }

    bool Corrected(const QWidget *window) const
    {
        return std::find(m_corrected.begin(), m_corrected.end(), window) != m_corrected.end();
    }

    std::vector<QPointer<QWidget>> m_corrected; // windows whose unseen controls have been announced

    // The toolkit reports "visible" and "showing" as one, but tells a reader only of "showing" when it
    // changes, so a reader that cached a hidden control would keep it "not visible" (Orca then leaves a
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

    static void AnnounceUnseen(QWidget *window)
    {
        if (!Listening())
            return;
        for (QWidget *w : window->findChildren<QWidget *>())
            if (!w->isWindow() && !IsLeftOut(w) && !CanBeSeen(w))
                Notify(w, QAccessible::ObjectHide);
    }
};

} // namespace

void InstallAccessibility()
{
    // Both ignore a second installation. The factory is asked before the toolkit's own, which comes with the
    // application object.
    QAccessible::installFactory(ControlFactory);
    QAccessible::installActivationObserver(&g_reader);
    static QPointer<TShowingWatcher> watcher;
    if (watcher.isNull() && qApp != nullptr) {
        watcher = new TShowingWatcher(qApp);
        qApp->installEventFilter(watcher);
        // The factory and the observer go with the application object that the windows live in.
        qAddPostRoutine([] {
            QAccessible::removeFactory(ControlFactory);
            QAccessible::removeActivationObserver(&g_reader);
        });
    }
}

void RecordAccessibleEvents(TAccessibleEventRecorder recorder)
{
    g_recorder = recorder;
}

void AccessibleTextChanged(QWidget *control)
{
    if (!Listening())
        return;
    if (const auto *counter = qobject_cast<const TPanel *>(control)) {
        QAccessibleValueChangeEvent event(control, CounterValue(counter));
        Send(event);
        // A count rises with an answer and falls to 0 only when a task starts.
        if (CounterValue(counter) > 0)
            if (TPendingAnnouncement *pending = PendingFor(control->window()))
                pending->RisenCounter = static_cast<int>(CountersOf(control->window()).indexOf(counter));
        return;
    }
    const auto *label = qobject_cast<const TLabel *>(control);
    if (label == nullptr)
        return;
    QWidget *parent = control->parentWidget();
    if (parent != nullptr && IsCell(parent)) {
        // A cell is named after its label, and an empty one is solved.
        Notify(parent, QAccessible::NameChanged);
        Notify(parent, QAccessible::DescriptionChanged);
        return;
    }
    Notify(control, QAccessible::NameChanged);
    if (const TPanel *counter = CounterHeadedBy(label))
        Notify(const_cast<TPanel *>(counter), QAccessible::NameChanged);
}

void AccessibleColorChanged(QWidget *box)
{
    if (!Listening() || !IsCell(box))
        return;
    // Red or not, a cell says so in its name and its description.
    Notify(box, QAccessible::NameChanged);
    Notify(box, QAccessible::DescriptionChanged);
}

void AccessibleTaskStarted(QWidget *window, int task)
{
    if (TPendingAnnouncement *pending = PendingFor(window))
        pending->Task = task;
}

#include "accessibility.moc"
