#include "unit1.h"

#include "accessibility.h"
#include "gif_image.h"

#include <QEvent>

TForm1 *Form1 = nullptr;

namespace {

QString ToQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Every font of the window, made once: looking a family up is the costly part of a font.
const QFont &FontOf(TFontId id)
{
    static const std::array<QFont, 5> fonts = [] {
        std::array<QFont, 5> made;
        for (int i = 0; i < static_cast<int>(made.size()); ++i) {
            const TFontSpec described = FontSpecOf(static_cast<TFontId>(i));
            QFont font(ToQString(described.Family));
            font.setPixelSize(described.Height);
            font.setItalic(described.Italic);
            font.setWeight(QFont::Normal);
            // Whole-pixel advances, so that texts are exactly as wide as the layout expects.
            font.setHintingPreference(QFont::PreferFullHinting);
            made[static_cast<std::size_t>(i)] = font;
        }
        return made;
    }();
    return fonts[static_cast<std::size_t>(id)];
}

std::size_t CellIndex(TCellRef cell)
{
    return static_cast<std::size_t>((cell.Role == rlAnswer ? kPairCount : 0) + cell.Tag - 1);
}

} // namespace

TForm1::TForm1(const TExerciseSet &set) : m_set(set), m_form(DescribeForm(set)), m_match(set, this)
{
    // Before the first control exists, so that every control describes itself to a screen reader.
    InstallAccessibility();
    setObjectName(ToQString(m_form.Name));
    setWindowTitle(ToQString(m_form.Caption));
    // A fixed dialog frame with a close box only, in front of every ordinary window.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    setFixedSize(m_form.ClientWidth, m_form.ClientHeight);
    move(m_form.Left, m_form.Top);
    QPalette palette;
    palette.setColor(QPalette::Window, ColorValue(m_form.Color));
    palette.setColor(QPalette::WindowText, ColorValue(clWindowText));
    setPalette(palette);
    setAutoFillBackground(true);
    setFont(FontOf(m_form.Font));

    AddHandlers();
    BuildControls(DescribeControls(set));

    for (std::size_t i = 1; i < kTabOrder.size(); ++i)
        setTabOrder(Control(kTabOrder[i - 1]), Control(kTabOrder[i]));

    if (const THandler *onCreate = HandlerNamed(m_form.OnCreate))
        (*onCreate)(this);
}

TForm1::~TForm1() = default;

void TForm1::AddHandlers()
{
    const std::pair<std::string_view, void (TForm1::*)(QObject *)> named[] = {
        {"FormCreate", &TForm1::FormCreate},     {"FormActivate", &TForm1::FormActivate},
        {"BitBtn1Click", &TForm1::BitBtn1Click}, {"BitBtn2Click", &TForm1::BitBtn2Click},
        {"BitBtn3Click", &TForm1::BitBtn3Click}, {"BitBtn4Click", &TForm1::BitBtn4Click},
        {"BitBtn5Click", &TForm1::BitBtn5Click}, {"BitBtn6Click", &TForm1::BitBtn6Click},
    };
    m_handlers.reserve(std::size(named) + 4 * kPairCount * kTaskCount);
    for (const auto &[name, method] : named)
        m_handlers.push_back(
            {std::string(name), [this, method](QObject *sender) { (this->*method)(sender); }});

    // The box of a cell and the label in it each have a handler of their own, named after the control; both
    // do what the cell does.
    for (const TTaskSheet &task : m_set.Tasks) {
        for (const TTaskPair &pair : task.Pairs) {
            const int tag = pair.Tag;
            const THandler select = [this, tag](QObject *) { m_match.SelectExpression(tag); };
            const THandler answer = [this, taskNo = task.TaskNo, pos = pair.AnswerPos](QObject *) {
                m_match.TryAnswer(taskNo, pos);
            };
            m_handlers.push_back({std::string(pair.ExpressionBox) + "Click", select});
            m_handlers.push_back({std::string(pair.ExpressionLabel) + "Click", select});
            m_handlers.push_back({std::string(pair.AnswerBox) + "Click", answer});
            m_handlers.push_back({std::string(pair.AnswerLabel) + "Click", answer});
        }
    }
}

const TForm1::THandler *TForm1::HandlerNamed(std::string_view name) const
{
    for (const TNamedHandler &handler : m_handlers)
        if (handler.Name == name)
            return &handler.Run;
    return nullptr;
}

std::vector<std::string> TForm1::HandlerNames() const
{
    std::vector<std::string> names;
    names.reserve(m_handlers.size());
    for (const TNamedHandler &handler : m_handlers)
        names.push_back(handler.Name);
    return names;
}

void TForm1::BuildControls(const std::vector<TControlDesc> &controls)
{
    m_controls.reserve(controls.size());
    for (const TControlDesc &desc : controls) {
        QWidget *parent = desc.Parent.empty() ? this : m_controls.at(desc.Parent);
        m_controls.emplace(desc.Name, CreateControl(desc, parent));
    }

    // The cells by exercise position, for mirroring the exercise's changes.
    for (const TTaskSheet &task : m_set.Tasks) {
        for (const TTaskPair &pair : task.Pairs) {
            auto &cells = m_cells[static_cast<std::size_t>(task.TaskNo - 1)];
            cells[CellIndex({task.TaskNo, rlExpression, pair.Tag})] = {
                static_cast<TGroupBox *>(Control(pair.ExpressionBox)),
                static_cast<TLabel *>(Control(pair.ExpressionLabel))};
            cells[CellIndex({task.TaskNo, rlAnswer, pair.Tag})] = {
                static_cast<TGroupBox *>(Control(pair.AnswerBox)),
                static_cast<TLabel *>(Control(pair.AnswerLabel))};
        }
    }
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
    const THandler *handler = HandlerNamed(desc.OnClick);
    switch (desc.Kind) {
    case ckGroupBox: {
        auto *box = static_cast<TGroupBox *>(widget);
        box->Tag = desc.Tag;
        box->SetCaption(caption);
        // A box without a colour of its own shows its parent's.
        const auto *parentBox = dynamic_cast<const TGroupBox *>(parent);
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
    case ckBitBtn: {
        auto *button = static_cast<TBitBtn *>(widget);
        button->setText(caption);
        if (handler != nullptr)
            connect(button, &QAbstractButton::clicked, this, [run = *handler, button] { run(button); });
        break;
    }
    case ckImage: {
        // The picture gives the control its size.
        const QString picture = ToQString(desc.Picture);
        static_cast<TImage *>(widget)->SetPicture(TGIFImage::FromResource(picture), [picture](qreal ratio) {
            return TGIFImage::FromResource(picture, ratio);
        });
        break;
    }
    }

    if (auto *clickable = dynamic_cast<TClickable *>(widget); clickable != nullptr && handler != nullptr)
        clickable->OnClick = [run = *handler, widget] { run(widget); };
    return widget;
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

void TForm1::SetWidth(std::string_view control, int width)
{
    QWidget *widget = Control(control);
    widget->resize(width, widget->height());
}

bool TForm1::event(QEvent *event)
{
    // The toolkit reports every return to the window; the window acts on the first only.
    if (event->type() == QEvent::WindowActivate && !m_activated) {
        m_activated = true;
        if (const THandler *onActivate = HandlerNamed(m_form.OnActivate))
            (*onActivate)(this);
    }
    return QWidget::event(event);
}

void TForm1::FormCreate(QObject *)
{
    move(130, 60);
    SetWidth("GroupBox29", 0);
    SetWidth("GB1", kTaskPanelWidth);
    SetWidth("GB2", 0);
    SetWidth("GB3", 0);
    m_match.ClearScore();
    // The subtraction window starts task 1 at once, so that no addition text is ever seen in it.
    if (m_set.Edition == edSubtraction)
        static_cast<TBitBtn *>(Control("BitBtn3"))->click();
}

void TForm1::FormActivate(QObject *)
{
    // A box, not a button: no control shows the focus until Tab is pressed.
    Control("GroupBox1")->setFocus(Qt::OtherFocusReason);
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

void TForm1::ShowTaskPanel(int task)
{
    // The panel shown is widened first, then the other two are narrowed.
    static constexpr std::array<std::array<std::string_view, 3>, kTaskCount> order = {{
        {"GB1", "GB2", "GB3"},
        {"GB2", "GB3", "GB1"},
        {"GB3", "GB2", "GB1"},
    }};
    const auto &panels = order[static_cast<std::size_t>(task - 1)];
    SetWidth(panels[0], kTaskPanelWidth);
    SetWidth(panels[1], 0);
    SetWidth(panels[2], 0);
}

void TForm1::ShowHelp()
{
    SetWidth("GroupBox29", kHelpBoxWidth);
}

void TForm1::HideHelp()
{
    SetWidth("GroupBox29", 0);
}

void TForm1::TaskShown(int task)
{
    AccessibleTaskStarted(this, task);
    ShowTaskPanel(task);
}

void TForm1::CounterChanged(TCounter counter, const std::string &text)
{
    auto *panel = static_cast<TPanel *>(Control(counter == ctDone ? "Panel1" : "Panel2"));
    panel->SetCaption(QString::fromStdString(text));
}

void TForm1::CellCaptionChanged(TCellRef cell, std::string_view caption)
{
    CellControls(cell).Label->SetCaption(ToQString(caption));
}

void TForm1::CellColorChanged(TCellRef cell, TColor color)
{
    CellControls(cell).Box->SetColor(color);
}
