// SPDX-License-Identifier: GPL-3.0-or-later
#include "unit1.h"

#include "bit_btn.h"
#include "fonts.h"
#include "group_box.h"
#include "image.h"
#include "label.h"
#include "palette.h"
#include "panel.h"
#include "picture.h"

#include <algorithm>
#include <iterator>
#include <QCoreApplication>
#include <QEvent>
#include <QWindow>
#include <utility>

QPointer<TForm1> Form1;

namespace {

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

} // namespace

TForm1::TForm1(const TExerciseSet &set, qreal scale)
    : TForm1(set, scale, FirstFrameFirst(DescribeControls(set)))
{}

TForm1::TForm1(const TExerciseSet &set, qreal scale,
               std::pair<std::vector<TControlDesc>, std::size_t> description)
    : m_set(set), m_scale(scale), m_form(DescribeForm(set)), m_description(std::move(description.first)),
      m_firstFrameEnd(description.second), m_match(set, this), m_accessible(this)
{
    setObjectName(ToQString(m_form.Name));
    setWindowTitle(ToQString(m_form.Caption));
    // The program's main window, which every taskbar lists (a dialog would be transient for the toolkit's
    // hidden leader window, which some leave out), in a fixed frame with a close box only, in front of every
    // ordinary window.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    setFixedSize(m_scale.Edge(m_form.ClientWidth), m_scale.Edge(m_form.ClientHeight));
    move(m_form.Left, m_form.Top);
    QPalette palette;
    palette.setColor(QPalette::Window, ColorValue(m_form.Color));
    palette.setColor(QPalette::WindowText, ColorValue(clWindowText));
    setPalette(palette);
    setAutoFillBackground(true);
    setFont(FontOf(m_form.Font, m_scale.Factor(), screen()));

    AddHandlers(m_description);
    BuildControls(std::span(m_description).first(m_firstFrameEnd));
    m_gb1 = Kept<TGroupBox>("GB1");
    m_gb2 = Kept<TGroupBox>("GB2");
    m_gb3 = Kept<TGroupBox>("GB3");
    m_groupBox29 = Kept<TGroupBox>("GroupBox29");
    m_panel1 = Kept<TPanel>("Panel1");
    m_panel2 = Kept<TPanel>("Panel2");
    m_bitBtn3 = Kept<TBitBtn>("BitBtn3");
    CheckCells(1);
    for (TGroupBox *box : {m_gb1, m_gb2, m_gb3, m_groupBox29})
        m_accessible.WatchBox(box);
    (this->*HandlerNamed(m_form.OnCreate).Slot)();
}

void TForm1::BuildAfterFirstFrame()
{
    if (m_restBuilt)
        return;
    m_restBuilt = true;
    if (QWindow *window = windowHandle())
        window->removeEventFilter(this);
    // A control made inside a box already on the screen waits to be shown.
    for (QWidget *control : BuildControls(std::span(m_description).subspan(m_firstFrameEnd)))
        if (!control->isVisible() && control->parentWidget()->isVisible())
            control->show();
    CheckCells(2);
    CheckCells(3);
    m_accessible.WatchBox(Kept<TGroupBox>("GroupBox57"));
    for (std::size_t i = 1; i < kTabOrder.size(); ++i)
        setTabOrder(Control(kTabOrder[i - 1]), Control(kTabOrder[i]));
    m_accessible.ControlsAdded();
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
    static constexpr std::pair<std::string_view, void (TForm1::*)()> designed[] = {
        {"FormCreate", &TForm1::FormCreate},     {"FormActivate", &TForm1::FormActivate},
        {"BitBtn1Click", &TForm1::BitBtn1Click}, {"BitBtn2Click", &TForm1::BitBtn2Click},
        {"BitBtn3Click", &TForm1::BitBtn3Click}, {"BitBtn4Click", &TForm1::BitBtn4Click},
        {"BitBtn5Click", &TForm1::BitBtn5Click}, {"BitBtn6Click", &TForm1::BitBtn6Click},
    };
    m_handlers.reserve(std::size(designed) + 4 * kPairCount * kTaskCount);
    for (const auto &[name, slot] : designed)
        m_handlers.emplace(name, THandler{slot, {}});

    // The box of a cell and the label in it each have a handler of their own, named after the control in the
    // description; both do what the cell does.
    for (const TControlDesc &desc : controls) {
        if (desc.Task == 0 || desc.Role == rlBlank)
            continue;
        if (!m_handlers.emplace(desc.OnClick, THandler{nullptr, {desc.Task, desc.Role, desc.Tag}}).second)
            qFatal("handler %.*s named twice", static_cast<int>(desc.OnClick.size()), desc.OnClick.data());
    }
}

const TForm1::THandler &TForm1::HandlerNamed(std::string_view name) const
{
    const auto found = m_handlers.find(name);
    if (found == m_handlers.end())
        qFatal("the window has no handler %.*s", static_cast<int>(name.size()), name.data());
    return found->second;
}

void TForm1::Bind(QWidget *control, std::string_view handlerName)
{
    const THandler &handler = HandlerNamed(handlerName);
    auto *button = qobject_cast<TBitBtn *>(control);
    auto *cell = qobject_cast<TClickable *>(control);
    if (button != nullptr && handler.Slot != nullptr) {
        connect(button, &QAbstractButton::clicked, this, handler.Slot);
    } else if (cell != nullptr && handler.Slot == nullptr) {
        // The cell is bound with its handler, so that a click reaches the exercise in one call that names it.
        if (handler.Cell.Role == rlExpression)
            connect(cell, &TClickable::clicked, this,
                    [this, tag = handler.Cell.Tag] { m_match.SelectExpression(tag); });
        else
            connect(cell, &TClickable::clicked, this,
                    [this, answer = handler.Cell] { m_match.TryAnswer(answer); });
    } else {
        qFatal("%s cannot report a click to %.*s", qPrintable(control->objectName()),
               static_cast<int>(handlerName.size()), handlerName.data());
    }
}

std::vector<QWidget *> TForm1::BuildControls(std::span<const TControlDesc> controls)
{
    std::vector<QWidget *> built;
    built.reserve(controls.size());
    for (const TControlDesc &desc : controls) {
        QWidget *parent = ParentNamed(desc.Parent, built.empty() ? nullptr : built.back());
        if (parent == nullptr)
            qFatal("%.*s comes before its parent", static_cast<int>(desc.Name.size()), desc.Name.data());
        QWidget *control = CreateControl(desc, parent);
        built.push_back(control);
        KeepIfCell(desc, control);
        if (parent == this)
            m_designedBoxes.push_back({control, desc.Left, desc.Width});
        if (!desc.OnClick.empty())
            Bind(control, desc.OnClick);
    }
    return built;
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
    PlaceControl(desc, widget);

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
        label->SetCaption(caption);
        break;
    }
    case ckPanel:
        static_cast<TPanel *>(widget)->SetCaption(caption);
        break;
    case ckBitBtn:
        static_cast<TBitBtn *>(widget)->setText(caption);
        break;
    case ckImage:
        break;
    }

    return widget;
}

void TForm1::ShowPicture(const TControlDesc &desc, QWidget *control)
{
    // The picture gives the control its size.
    const QString path = ToQString(desc.Picture);
    QString error;
    const QImage picture = ReadPicture(path, 1, &error);
    // Only a broken build lacks it: say so at once rather than show no owl.
    if (picture.isNull())
        qFatal("cannot show %s: %s", qPrintable(path), qPrintable(error));
    // In a window built at a scale, a pixel of the picture covers scale times the screen's ratio of the
    // screen's pixels: the sharper copy serves wherever that is more than one.
    static_cast<TImage *>(control)->SetPicture(
        picture, [path, scale = m_scale.Factor()](qreal ratio) { return ReadPicture(path, ratio * scale); });
    if (m_scale.Factor() != 1) {
        const QSize size = picture.deviceIndependentSize().toSize();
        control->setGeometry(m_scale.Rect(desc.Left, desc.Top, size.width(), size.height()));
    }
}

void TForm1::BuildAt(qreal scale)
{
    if (scale == m_scale.Factor())
        return;
    m_scale = TDesignScale(scale);
    setFixedSize(m_scale.Edge(m_form.ClientWidth), m_scale.Edge(m_form.ClientHeight));
    setFont(FontOf(m_form.Font, m_scale.Factor(), screen()));
    // In the description's order, parents before their children: a box has its size before the labels in
    // it measure their texts, and a label inside a box of no width waits, as in a window built so.
    for (const TControlDesc &desc : m_description)
        if (QWidget *control = Control(desc.Name))
            PlaceControl(desc, control);
    update();
}

// Everything of a control that the scale decides, for a control just made as for one built again.
void TForm1::PlaceControl(const TControlDesc &desc, QWidget *control)
{
    const auto box =
        std::find_if(m_designedBoxes.begin(), m_designedBoxes.end(),
                     [control](const TDesignedBox &designed) { return designed.Box == control; });
    control->setGeometry(m_scale.Rect(desc.Left, desc.Top,
                                      box != m_designedBoxes.end() ? box->Width : desc.Width, desc.Height));
    if (desc.Font)
        control->setFont(FontOf(*desc.Font, m_scale.Factor(), screen()));
    switch (desc.Kind) {
    case ckGroupBox:
        static_cast<TGroupBox *>(control)->SetCaptionIndent(m_scale.Edge(TGroupBox::kCaptionIndent));
        break;
    case ckLabel:
        // Measured again in its new place and font.
        static_cast<TLabel *>(control)->Configure(desc.AutoSize, desc.Centered, desc.WordWrap);
        break;
    case ckPanel:
        break;
    case ckBitBtn:
        static_cast<TBitBtn *>(control)->SetFocusMarkInset(m_scale.Edge(TBitBtn::kFocusMarkInset));
        break;
    case ckImage:
        ShowPicture(desc, control);
        break;
    }
}

template <typename TControl> TControl *TForm1::Kept(std::string_view name) const
{
    auto *control = qobject_cast<TControl *>(Control(name));
    if (control == nullptr)
        qFatal("the window's description lacks %.*s, which its handlers change",
               static_cast<int>(name.size()), name.data());
    return control;
}

// The description lists each box before all it holds, so a row's parent is mostly the row before it or one
// of that row's boxes: found by going up from there. Looking every parent and cell up with findChild from the
// window made building the first frame 6 % slower (kvarn_bench_form buildAndRenderSideBySide: 0.50 ms
// against 0.47 ms), this walk and the cells kept as they are built cost nothing measurable.
QWidget *TForm1::ParentNamed(std::string_view name, QWidget *previous)
{
    if (name.empty())
        return this;
    const QLatin1String wanted(name.data(), static_cast<qsizetype>(name.size()));
    for (QWidget *control = previous; control != nullptr && control != this;
         control = control->parentWidget())
        if (control->objectName() == wanted)
            return control;
    return Control(name);
}

void TForm1::KeepIfCell(const TControlDesc &desc, QWidget *control)
{
    if (desc.Task == 0 || desc.Role == rlBlank)
        return;
    TCellControls &cell = CellControls({desc.Task, desc.Role, desc.Tag});
    if (desc.Kind == ckGroupBox)
        cell.Box = static_cast<TGroupBox *>(control);
    else if (desc.Kind == ckLabel)
        cell.Label = static_cast<TLabel *>(control);
}

void TForm1::CheckCells(int task) const
{
    for (const TCellControls &cell : m_cells[static_cast<std::size_t>(task - 1)])
        if (cell.Box == nullptr || cell.Label == nullptr)
            qFatal("the window's description lacks a cell of task %d or its label", task);
}

QWidget *TForm1::Control(std::string_view name) const
{
    return findChild<QWidget *>(ToQString(name));
}

TForm1::TCellControls &TForm1::CellControls(TCellRef cell)
{
    return m_cells[static_cast<std::size_t>(cell.Task - 1)][CellIndex(cell)];
}

QSize TForm1::DesignedClientSize()
{
    const TFormDesc form;
    return {form.ClientWidth, form.ClientHeight};
}

void TForm1::SetWidth(QWidget *box, int designedWidth)
{
    const auto found = std::find_if(m_designedBoxes.begin(), m_designedBoxes.end(),
                                    [box](const TDesignedBox &designed) { return designed.Box == box; });
    if (found == m_designedBoxes.end())
        qFatal("%s is no box of the window's own", qPrintable(box->objectName()));
    found->Width = designedWidth;
    box->resize(m_scale.Span(found->Left, designedWidth), box->height());
}

bool TForm1::event(QEvent *event)
{
    // The window's first frame is painted while its first expose is handled, after the show.
    if (event->type() == QEvent::Show) {
        if (!m_restBuilt && windowHandle() != nullptr)
            windowHandle()->installEventFilter(this);
        if (!m_followsScreen) {
            m_followsScreen = true;
            FollowScreen(this, DesignedClientSize(), m_scale.Factor(),
                         [this](qreal scale) { BuildAt(scale); });
        }
        m_accessible.WindowShown();
    }
    // The toolkit reports every return to the window; the window acts on the first only.
    if (event->type() == QEvent::WindowActivate && !m_activated) {
        m_activated = true;
        (this->*HandlerNamed(m_form.OnActivate).Slot)();
    }
    return QWidget::event(event);
}

void TForm1::FormCreate()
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

void TForm1::FormActivate()
{
    // A box, not a button: no control shows the focus until Tab is pressed.
    CellControls({1, rlExpression, 1}).Box->setFocus(Qt::OtherFocusReason);
}

void TForm1::BitBtn1Click()
{
    ShowHelp();
}

void TForm1::BitBtn2Click()
{
    HideHelp();
}

void TForm1::BitBtn3Click()
{
    m_match.StartTask(1);
}

void TForm1::BitBtn4Click()
{
    m_match.StartTask(2);
}

void TForm1::BitBtn5Click()
{
    m_match.StartTask(3);
}

void TForm1::BitBtn6Click()
{
    close();
}

void TForm1::ShowTaskPanel(int task)
{
    // The panel shown is widened first, then the other two are narrowed: at no step is the window without a
    // board, not even for the visibility report that each change of width makes to a screen reader.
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
    const bool opens = m_groupBox29->width() == 0;
    SetWidth(m_groupBox29, kHelpBoxWidth);
    if (opens)
        m_accessible.HelpOpened(m_groupBox29);
}

void TForm1::HideHelp()
{
    const bool closes = m_groupBox29->width() != 0;
    SetWidth(m_groupBox29, 0);
    if (closes)
        m_accessible.HelpClosed();
}

void TForm1::TaskShown(int task)
{
    m_accessible.TaskStarted(task);
    ShowTaskPanel(task);
}

void TForm1::CounterChanged(TCounter counter, const std::string &text)
{
    TPanel *panel = counter == ctDone ? m_panel1 : m_panel2;
    const QString before = panel->Caption();
    panel->SetCaption(QString::fromStdString(text));
    m_accessible.CounterChanged(counter, panel, before);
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
    // Reported once the cell shows its new caption and colour, so that what a reader is told of it is whole.
    m_accessible.CellChanged(CellControls(cell).Box, status);
}

void TForm1::ExpressionSelected(TCellRef cell)
{
    m_accessible.ExpressionSelected(CellControls(cell).Box);
}
