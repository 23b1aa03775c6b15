// SPDX-License-Identifier: GPL-3.0-or-later
#include "unit1.h"

#include "accessibility.h"
#include "fonts.h"

#include <algorithm>
#include <iterator>
#include <QCoreApplication>
#include <QEvent>
#include <QWindow>
#include <type_traits>
#include <utility>
#include <variant>

QPointer<TForm1> Form1;

namespace {

QString ToQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The boxes the first frame shows zero wide. They are built with the first frame, so that FormCreate finds
// them; what they hold is built right after it.
constexpr std::array<std::string_view, 3> kHiddenAtFirstFrame = {"GB2", "GB3", "GroupBox29"};

// The description with the contents of those boxes moved to its end, each part in the description's order
// (so parents still come before their children); and where that end part starts.
std::pair<std::vector<TControlDesc>, std::size_t> FirstFrameFirst(std::vector<TControlDesc> controls)
{
    std::vector<TControlDesc> firstFrame;
    std::vector<TControlDesc> afterFirstFrame;
    std::vector<std::string_view> hidden(kHiddenAtFirstFrame.begin(), kHiddenAtFirstFrame.end());
    for (TControlDesc &desc : controls) {
        if (std::find(hidden.begin(), hidden.end(), desc.Parent) != hidden.end()) {
            hidden.push_back(desc.Name);
            afterFirstFrame.push_back(std::move(desc));
        } else {
            firstFrame.push_back(std::move(desc));
        }
    }
    const std::size_t split = firstFrame.size();
    std::move(afterFirstFrame.begin(), afterFirstFrame.end(), std::back_inserter(firstFrame));
    return {std::move(firstFrame), split};
}

std::size_t CellIndex(TCellRef cell)
{
    return static_cast<std::size_t>((cell.Role == rlAnswer ? kPairCount : 0) + cell.Tag - 1);
}

void SetWidth(QWidget *control, int width)
{
    control->resize(width, control->height());
}

} // namespace

TForm1::TForm1(const TExerciseSet &set) : TForm1(set, FirstFrameFirst(DescribeControls(set))) {}

TForm1::TForm1(const TExerciseSet &set, std::pair<std::vector<TControlDesc>, std::size_t> description)
    : m_set(set), m_form(DescribeForm(set)), m_description(std::move(description.first)),
      m_firstFrameEnd(description.second), m_match(set, this)
{
    // Before the first control exists, so that every control describes itself to a screen reader.
    InstallAccessibility();
    setObjectName(ToQString(m_form.Name));
    setWindowTitle(ToQString(m_form.Caption));
    // A fixed dialog frame with a close box only, in front of every ordinary window.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    setFixedSize(m_form.ClientWidth, m_form.ClientHeight);
    move(m_form.Left, m_form.Top);
    QPalette palette;
    palette.setColor(QPalette::Window, ColorValue(m_form.Color));
    palette.setColor(QPalette::WindowText, ColorValue(clWindowText));
    setPalette(palette);
    setAutoFillBackground(true);
    setFont(FontOf(m_form.Font));

    AddHandlers(m_description);
    BuildControls(std::span(m_description).first(m_firstFrameEnd));
    Invoke(HandlerNamed(m_form.OnCreate), this);
}

void TForm1::BuildAfterFirstFrame()
{
    if (m_restBuilt)
        return;
    m_restBuilt = true;
    if (QWindow *window = windowHandle())
        window->removeEventFilter(this);
    const auto rest = std::span(m_description).subspan(m_firstFrameEnd);
    BuildControls(rest);
    // A control made inside a box already on the screen waits to be shown.
    for (const TControlDesc &desc : rest) {
        QWidget *control = Control(desc.Name);
        if (!control->isVisible() && control->parentWidget()->isVisible())
            control->show();
    }
    RequireKeptControls();
    for (std::size_t i = 1; i < kTabOrder.size(); ++i)
        setTabOrder(Control(kTabOrder[i - 1]), Control(kTabOrder[i]));
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (m_restBuilt || watched != windowHandle())
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::Expose && windowHandle()->isExposed()) {
        // Handling the expose paints the first frame and sends it to the display; the rest is built right
        // after, before any other event is taken.
        QWindow *window = windowHandle();
        window->removeEventFilter(this);
        QCoreApplication::sendEvent(window, event);
        BuildAfterFirstFrame();
        return true;
    }
    // A key or a click finds the whole window, Tab order included, however early it comes.
    if (event->isInputEvent())
        BuildAfterFirstFrame();
    return false;
}

TForm1::~TForm1() = default;

void TForm1::AddHandlers(const std::vector<TControlDesc> &controls)
{
    static constexpr std::pair<std::string_view, void (TForm1::*)(QObject *)> named[] = {
        {"FormCreate", &TForm1::FormCreate},     {"FormActivate", &TForm1::FormActivate},
        {"BitBtn1Click", &TForm1::BitBtn1Click}, {"BitBtn2Click", &TForm1::BitBtn2Click},
        {"BitBtn3Click", &TForm1::BitBtn3Click}, {"BitBtn4Click", &TForm1::BitBtn4Click},
        {"BitBtn5Click", &TForm1::BitBtn5Click}, {"BitBtn6Click", &TForm1::BitBtn6Click},
    };
    m_handlers.reserve(std::size(named) + 4 * kPairCount * kTaskCount);
    for (const auto &[name, run] : named)
        m_handlers.emplace(name, THandler{run, nullptr, {}});

    // The box of a cell and the label in it each have a handler of their own, named after the control in the
    // description; both do what the cell does.
    for (const TControlDesc &desc : controls) {
        if (desc.Task == 0 || desc.Role == rlBlank)
            continue;
        const THandler cell{nullptr,
                            desc.Role == rlExpression ? &TForm1::SelectExpressionOf : &TForm1::TryAnswerOn,
                            {desc.Task, desc.Role, desc.Tag}};
        if (!m_handlers.emplace(desc.OnClick, cell).second)
            qFatal("handler %s named twice", desc.OnClick.c_str());
    }
}

const TForm1::THandler &TForm1::HandlerNamed(std::string_view name) const
{
    const auto found = m_handlers.find(name);
    if (found == m_handlers.end())
        qFatal("the window has no handler %.*s", static_cast<int>(name.size()), name.data());
    return found->second;
}

void TForm1::Invoke(const THandler &handler, QObject *sender)
{
    if (handler.Run != nullptr)
        (this->*handler.Run)(sender);
    else
        (this->*handler.RunOnCell)(handler.Cell);
}

std::vector<std::string> TForm1::HandlerNames() const
{
    std::vector<std::string> names;
    names.reserve(m_handlers.size());
    for (const auto &[name, handler] : m_handlers)
        names.emplace_back(name);
    return names;
}

void TForm1::BuildControls(std::span<const TControlDesc> controls)
{
    m_controls.reserve(m_controls.size() + controls.size());
    for (const TControlDesc &desc : controls) {
        QWidget *parent = desc.Parent.empty() ? this : Control(desc.Parent);
        if (parent == nullptr)
            qFatal("%.*s comes before its parent", static_cast<int>(desc.Name.size()), desc.Name.data());
        QWidget *control = CreateControl(desc, parent);
        m_controls.emplace(desc.Name, control);
        Keep(desc, control);
    }
}

void TForm1::RequireKeptControls() const
{
    // Every control a handler or the exercise changes is there, of its kind.
    bool complete = m_gb1 && m_gb2 && m_gb3 && m_groupBox29 && m_panel1 && m_panel2 && m_bitBtn3;
    for (const auto &task : m_cells)
        for (const TCellControls &cell : task)
            complete = complete && cell.Box && cell.Label;
    if (!complete)
        qFatal("the window's description lacks a control that its handlers change");
}

QWidget *TForm1::CreateControl(const TControlDesc &desc, QWidget *parent)
{
    QWidget *widget = nullptr;
    switch (desc.Kind) {
    case ckGroupBox:
        widget = new TGroupBox(parent);
        break;
    case ckLabel:
        widget = new TLabel(parent);
        break;
    case ckPanel:
        widget = new TPanel(parent);
        break;
    case ckBitBtn:
        widget = new TBitBtn(parent);
        break;
    case ckImage:
        widget = new TImage(parent);
        break;
    }
    widget->setObjectName(ToQString(desc.Name));
    // Place and font first: a label that follows its text or wraps it measures it in both.
    widget->setGeometry(desc.Left, desc.Top, desc.Width, desc.Height);
    if (desc.Font)
        widget->setFont(FontOf(*desc.Font));

    const QString caption = ToQString(desc.Caption);
    switch (desc.Kind) {
    case ckGroupBox: {
        auto *box = static_cast<TGroupBox *>(widget);
        box->SetCell(desc.Task, desc.Role, desc.Tag);
        box->SetCaption(caption);
        // A box without a colour of its own shows its parent's.
        const auto *parentBox = qobject_cast<const TGroupBox *>(parent);
        box->SetColor(desc.Color.value_or(parentBox ? parentBox->Color() : m_form.Color));
        if (desc.Cursor == cuHandPoint)
            box->setCursor(Qt::PointingHandCursor);
        break;
    }
    case ckLabel: {
        auto *label = static_cast<TLabel *>(widget);
        label->SetTextColor(desc.Color.value_or(clWindowText));
        label->Configure(desc.AutoSize, desc.Centered, desc.WordWrap);
        label->SetCaption(caption);
        break;
    }
    case ckPanel:
        static_cast<TPanel *>(widget)->SetCaption(caption);
        break;
    case ckBitBtn:
        static_cast<TBitBtn *>(widget)->setText(caption);
        break;
    case ckImage: {
        // The picture gives the control its size.
        const QString path = ToQString(desc.Picture);
        QString error;
        const QImage picture = ReadPicture(path, 1, &error);
        // Only a broken build lacks it: say so at once rather than show no owl.
        if (picture.isNull())
            qFatal("cannot show %s: %s", qPrintable(path), qPrintable(error));
        static_cast<TImage *>(widget)->SetPicture(picture,
                                                  [path](qreal ratio) { return ReadPicture(path, ratio); });
        break;
    }
    }

    if (!desc.OnClick.empty()) {
        const THandler handler = HandlerNamed(desc.OnClick);
        const auto run = [this, handler, widget] { Invoke(handler, widget); };
        if (auto *button = qobject_cast<TBitBtn *>(widget))
            connect(button, &QAbstractButton::clicked, this, run);
        else if (auto *clickable = qobject_cast<TClickable *>(widget))
            connect(clickable, &TClickable::clicked, this, run);
        else
            qFatal("%s cannot report a click", desc.OnClick.c_str());
    }
    return widget;
}

void TForm1::Keep(const TControlDesc &desc, QWidget *control)
{
    if (desc.Task != 0 && desc.Role != rlBlank) {
        TCellControls &cell = CellControls({desc.Task, desc.Role, desc.Tag});
        if (auto *box = qobject_cast<TGroupBox *>(control))
            cell.Box = box;
        else
            cell.Label = qobject_cast<TLabel *>(control);
        return;
    }
    using TSlot = std::variant<TGroupBox * TForm1::*, TPanel * TForm1::*, TBitBtn * TForm1::*>;
    static const std::unordered_map<std::string_view, TSlot> kept = {
        {"GB1", &TForm1::m_gb1},         {"GB2", &TForm1::m_gb2},
        {"GB3", &TForm1::m_gb3},         {"GroupBox29", &TForm1::m_groupBox29},
        {"Panel1", &TForm1::m_panel1},   {"Panel2", &TForm1::m_panel2},
        {"BitBtn3", &TForm1::m_bitBtn3},
    };
    const auto found = kept.find(desc.Name);
    if (found == kept.end())
        return;
    std::visit(
        [this, control](auto slot) {
            using TControl = std::remove_pointer_t<std::remove_reference_t<decltype(this->*slot)>>;
            this->*slot = qobject_cast<TControl *>(control);
        },
        found->second);
}

QWidget *TForm1::Control(std::string_view name) const
{
    const auto found = m_controls.find(name);
    return found == m_controls.end() ? nullptr : found->second;
}

TForm1::TCellControls &TForm1::CellControls(TCellRef cell)
{
    return m_cells[static_cast<std::size_t>(cell.Task - 1)][CellIndex(cell)];
}

bool TForm1::event(QEvent *event)
{
    // The window's first frame is painted while its first expose is handled, after the show.
    if (event->type() == QEvent::Show && !m_restBuilt && windowHandle() != nullptr)
        windowHandle()->installEventFilter(this);
    // The toolkit reports every return to the window; the window acts on the first only.
    if (event->type() == QEvent::WindowActivate && !m_activated) {
        m_activated = true;
        Invoke(HandlerNamed(m_form.OnActivate), this);
    }
    return QWidget::event(event);
}

void TForm1::FormCreate(QObject *)
{
    move(130, 60);
    SetWidth(m_groupBox29, 0);
    SetWidth(m_gb1, kTaskPanelWidth);
    SetWidth(m_gb2, 0);
    SetWidth(m_gb3, 0);
    m_match.ClearScore();
    // The subtraction window starts task 1 at once, so that no addition text is ever seen in it.
    if (m_set.Edition == edSubtraction)
        m_bitBtn3->click();
}

void TForm1::FormActivate(QObject *)
{
    // A box, not a button: no control shows the focus until Tab is pressed.
    CellControls({1, rlExpression, 1}).Box->setFocus(Qt::OtherFocusReason);
}

void TForm1::BitBtn1Click(QObject *)
{
    ShowHelp();
}

void TForm1::BitBtn2Click(QObject *)
{
    HideHelp();
}

void TForm1::BitBtn3Click(QObject *)
{
    m_match.StartTask(1);
}

void TForm1::BitBtn4Click(QObject *)
{
    m_match.StartTask(2);
}

void TForm1::BitBtn5Click(QObject *)
{
    m_match.StartTask(3);
}

void TForm1::BitBtn6Click(QObject *)
{
    close();
}

void TForm1::SelectExpressionOf(TCellRef cell)
{
    m_match.SelectExpression(cell.Tag);
}

void TForm1::TryAnswerOn(TCellRef cell)
{
    m_match.TryAnswer(cell.Task, kBoardMaps[static_cast<std::size_t>(cell.Task - 1)]
                                     .Pairs[static_cast<std::size_t>(cell.Tag - 1)]
                                     .AnswerPos);
}

void TForm1::ShowTaskPanel(int task)
{
    // The panel shown is widened first, then the other two are narrowed.
    using TPanels = std::array<TGroupBox * TForm1::*, 3>;
    static constexpr std::array<TPanels, kTaskCount> order = {{
        {&TForm1::m_gb1, &TForm1::m_gb2, &TForm1::m_gb3},
        {&TForm1::m_gb2, &TForm1::m_gb3, &TForm1::m_gb1},
        {&TForm1::m_gb3, &TForm1::m_gb2, &TForm1::m_gb1},
    }};
    if (task < 1 || task > kTaskCount)
        qFatal("there is no task %d", task);
    const TPanels &panels = order[static_cast<std::size_t>(task - 1)];
    SetWidth(this->*panels[0], kTaskPanelWidth);
    SetWidth(this->*panels[1], 0);
    SetWidth(this->*panels[2], 0);
}

void TForm1::ShowHelp()
{
    SetWidth(m_groupBox29, kHelpBoxWidth);
}

void TForm1::HideHelp()
{
    SetWidth(m_groupBox29, 0);
}

void TForm1::TaskShown(int task)
{
    AccessibleTaskStarted(this, task);
    ShowTaskPanel(task);
}

void TForm1::CounterChanged(TCounter counter, const std::string &text)
{
    (counter == ctDone ? m_panel1 : m_panel2)->SetCaption(QString::fromStdString(text));
}

void TForm1::CellCaptionChanged(TCellRef cell, std::string_view caption)
{
    CellControls(cell).Label->SetCaption(ToQString(caption));
}

void TForm1::CellColorChanged(TCellRef cell, TColor color)
{
    CellControls(cell).Box->SetColor(color);
}

void TForm1::CellStatusChanged(TCellRef cell, TCellStatus status)
{
    CellControls(cell).Box->SetStatus(status);
}
