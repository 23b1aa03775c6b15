// SPDX-License-Identifier: GPL-3.0-or-later
// The window as it is built, in both editions, before anything is clicked: which controls it holds, where
// each stands and in front of what, what it says, in which font, with which pointer and Tag, and which
// handlers and Tab stops it offers.
//
// The geometry, fonts and colours below are the window's design written out by hand, not read from the
// program's own description of the window, which they would otherwise agree with whatever its mistakes. The
// names, Tags and texts of the cells are the exercise core's, whose own tests pin them.

#include "bit_btn.h"
#include "form_description.h"
#include "group_box.h"
#include "image.h"
#include "label.h"
#include "panel.h"
#include "test_support.h"
#include "unit1.h"

#include <algorithm>
#include <memory>
#include <QPainter>
#include <QtTest>
#include <type_traits>
#include <utility>
#include <vector>

Q_DECLARE_METATYPE(TColor)

// The window keeps the exercise set it is given: a temporary one would be gone before the first click.
static_assert(!std::is_constructible_v<TForm1, TExerciseSet>);
static_assert(std::is_constructible_v<TForm1, const TExerciseSet &>);

namespace {

enum TKind
{
    knBox,
    knLabel,
    knCounter,
    knButton,
    knPicture,
};

constexpr int kTasks = kTaskCount;
constexpr int kSize = kBoardSize;
constexpr const char *kPanels[kTasks] = {"GB1", "GB2", "GB3"};

// One cell of a board: its names, Tag and designed caption from the exercise core, its label's place from
// the table above. task counts from 0.
struct TCellDesign
{
    QString Box;
    QString Label; // empty on a blank cell
    int Tag = 0;
    TLabelPlace Place;
    QString Caption; // the designed caption, the same in both editions
};

TCellDesign DesignedCell(int task, int row, int col)
{
    const TCellRole role = RoleOf(row, col);
    TCellDesign design;
    if (role == rlBlank) {
        design.Box = BlankBoxAt(task + 1, row, col);
        return design;
    }
    for (int tag = 1; tag <= kPairCount; ++tag) {
        const TBoardCell cell = CellOf(task + 1, role, tag);
        if (cell.Row == row && cell.Col == col)
            return {cell.Box, cell.Label, tag, LabelPlaceOf(task + 1, row, col), cell.DesignedCaption};
    }
    return design;
}

const char *const kDesignedHelpText =
    "     При выполнении работы следует нажать на фигуру с выражением задания и затем "
    "на фигуру с ответом. \r\n     При верном решении прямоугольники поменяются "
    "местами. ";

struct TDesignedControl
{
    QString Name;
    TKind Kind;
    QString Parent;
    QRect Geometry;
    int WidthTolerance = 0; // negative: any width (the credit line, whose text is the program's own)
};

// Every control of the window with its kind, parent and geometry, back to front within each parent.
std::vector<TDesignedControl> DesignedControls(TEdition edition)
{
    // The Cyrillic labels of the side panel and the help boxes follow their text in a metric-compatible font,
    // which may set Cyrillic a few pixels wider or narrower than the desktop the window was drawn on.
    constexpr int kCyrillic = 6;
    std::vector<TDesignedControl> controls = {
        {"Label44", knLabel, "Form1", {776, 8, 252, 21}, -1},
        {"GB1", knBox, "Form1", {8, 28, 832, 540}},
        {"GroupBox27", knBox, "Form1", {846, 38, 185, 530}},
        {"GB2", knBox, "Form1", {8, 28, 0, 540}},
        {"GB3", knBox, "Form1", {8, 28, 0, 540}},
        {"GroupBox29", knBox, "Form1", {16, 154, 0, 304}},

        {"GroupBox28", knBox, "GroupBox27", {8, 14, 169, 100}},
        {"Label13", knLabel, "GroupBox28", {8, 8, 68, 22}, kCyrillic},
        {"Image11", knPicture, "GroupBox28", {94, 14, 67, 78}},
        {"BitBtn1", knButton, "GroupBox28", {8, 32, 30, 30}},
        {"GroupBox30", knBox, "GroupBox27", {8, 116, 169, 100}},
        {"Label16", knLabel, "GroupBox30", {8, 8, 96, 22}, kCyrillic},
        {"Panel1", knCounter, "GroupBox30", {55, 40, 60, 41}},
        {"GroupBox31", knBox, "GroupBox27", {8, 218, 169, 100}},
        {"Label17", knLabel, "GroupBox31", {8, 8, 64, 22}, kCyrillic},
        {"Panel2", knCounter, "GroupBox31", {55, 40, 60, 41}},
        {"BitBtn3", knButton, "GroupBox27", {8, 320, 169, 30}},
        {"BitBtn4", knButton, "GroupBox27", {8, 352, 169, 30}},
        {"BitBtn5", knButton, "GroupBox27", {8, 384, 169, 30}},
        {"BitBtn6", knButton, "GroupBox27", {8, 488, 169, 30}},

        {"Label14", knLabel, "GroupBox29", {8, 8, 72, 23}, kCyrillic},
        {"Label15", knLabel, "GroupBox29", {16, 56, 468, 110}},
        {"BitBtn2", knButton, "GroupBox29", {368, 248, 102, 30}},

        {"GroupBox57", knBox, "GB2", {8, 126, 0, 304}},
        {"Label30", knLabel, "GroupBox57", {8, 8, 72, 23}, kCyrillic},
        {"Label31", knLabel, "GroupBox57", {16, 56, 468, 110}},
        {"BitBtn7", knButton, "GroupBox57", {368, 248, 102, 30}},
    };

    for (int task = 0; task < kTasks; ++task) {
        for (int row = 0; row < kSize; ++row) {
            for (int col = 0; col < kSize; ++col) {
                const TCellDesign cell = DesignedCell(task, row, col);
                controls.push_back(
                    {cell.Box, knBox, kPanels[task], {8 + 164 * col, 24 + 102 * row, 160, 100}});
                if (cell.Label.isEmpty())
                    continue;
                QRect label(cell.Place.Left, 39, cell.Place.Width, 22);
                if (edition == edSubtraction && RoleOf(row, col) == rlExpression)
                    label = QRect(0, 39, 161, 22);
                else if (edition == edSubtraction && task == 0)
                    label.setWidth(SubtractionTask1Width(row, col));
                controls.push_back({cell.Label, knLabel, cell.Box, label});
            }
        }
    }
    return controls;
}

// The class each kind of control is made of.
QString KindName(TKind kind)
{
    switch (kind) {
    case knBox:
        return "TGroupBox";
    case knLabel:
        return "TLabel";
    case knCounter:
        return "TPanel";
    case knButton:
        return "TBitBtn";
    case knPicture:
        return "TImage";
    }
    return {};
}

QString KindOf(const QWidget *widget)
{
    return QString::fromLatin1(widget->metaObject()->className());
}

QString TextOf(const QWidget *widget)
{
    if (const auto *box = qobject_cast<const TGroupBox *>(widget))
        return box->Caption();
    if (const auto *label = qobject_cast<const TLabel *>(widget))
        return label->Caption();
    if (const auto *panel = qobject_cast<const TPanel *>(widget))
        return panel->Caption();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    return {};
}

// A label drawn on its own onto white, without the boxes behind it: only its text.
QImage Rendered(TLabel &label)
{
    QImage image(label.size(), QImage::Format_RGB32);
    image.fill(kWhite);
    label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Lines drawn as a label of the window draws its text: black in the label's font, the first on the ascent,
// each next one a line spacing lower, at the left or centred in the label's width.
QImage Drawn(const TLabel &label, const QStringList &lines, bool centred)
{
    QImage image(label.size(), QImage::Format_RGB32);
    image.fill(kWhite);
    QPainter painter(&image);
    painter.setFont(label.font());
    painter.setPen(kBlack);
    const QFontMetrics metrics(label.font());
    int baseline = metrics.ascent();
    for (const QString &line : lines) {
        const int left = centred ? (label.width() - metrics.horizontalAdvance(line)) / 2 : 0;
        painter.drawText(left, baseline, line);
        baseline += metrics.lineSpacing();
    }
    return image;
}

// The text broken greedily between words within width: each paragraph (the text between line breaks)
// starts a line with its indent, and a line takes the next word whenever the word still fits on it.
QStringList Wrapped(const QString &text, const QFontMetrics &metrics, int width)
{
    QStringList lines;
    for (const QString &paragraph : text.split(QStringLiteral("\r\n"))) {
        const QString indent = paragraph.left(paragraph.indexOf(QRegularExpression("\\S")));
        QString line;
        for (const QString &word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (line.isEmpty())
                line = indent + word;
            else if (metrics.horizontalAdvance(line + ' ' + word) <= width)
                line += ' ' + word;
            else
                lines << std::exchange(line, word);
        }
        lines << line;
    }
    return lines;
}

QStringList WidgetChildNames(const QWidget *parent)
{
    QStringList names;
    for (const QObject *child : parent->children())
        if (child->isWidgetType())
            names << child->objectName();
    return names;
}

} // namespace

class TstFormLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void window_data();
    void window();
    void controls_data();
    void controls();
    void onlyDesignedControls_data();
    void onlyDesignedControls();
    void stacking_data();
    void stacking();
    void windowCoordinates_data();
    void windowCoordinates();
    void cells_data();
    void cells();
    void texts_data();
    void texts();
    void fonts_data();
    void fonts();
    void helpText_data();
    void helpText();
    void creditLine_data();
    void creditLine();
    void tabOrder_data();
    void tabOrder();
    void handlerNames_data();
    void handlerNames();

private:
    TForm1 &Form(TEdition edition) { return *m_forms[edition == edAddition ? 0 : 1]; }
    template <typename T = QWidget> T *Find(TEdition edition, const QString &name);

    std::unique_ptr<TForm1> m_forms[2];
};

void TstFormLayout::initTestCase()
{
    // Nothing here clicks, so both windows are built once and only read.
    m_forms[0] = std::make_unique<TForm1>(ExerciseSetOf<edAddition>());
    m_forms[1] = std::make_unique<TForm1>(ExerciseSetOf<edSubtraction>());
    for (const auto &form : m_forms) {
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
}

template <typename T> T *TstFormLayout::Find(TEdition edition, const QString &name)
{
    if (name == "Form1")
        return qobject_cast<T *>(static_cast<QWidget *>(&Form(edition)));
    return qobject_cast<T *>(Form(edition).findChild<QWidget *>(name));
}

void TstFormLayout::window_data()
{
    AddEditionColumn();
    QTest::addColumn<QString>("caption");
    QTest::newRow("kvarn_add") << edAddition << Q("КВАРНИКИ (Сложение десятичных дробей)");
    QTest::newRow("kvarn_sub") << edSubtraction << Q("КВАРНИКИ (Вычитание десятичных дробей)");
}

void TstFormLayout::window()
{
    // The window has its edition's caption, a fixed client area of 1037 x 573, stays on top and offers only a
    // close box.
    QFETCH(TEdition, edition);
    QFETCH(QString, caption);
    const TForm1 &form = Form(edition);

    QCOMPARE(form.objectName(), QString("Form1"));
    QCOMPARE(form.windowTitle(), caption);
    QCOMPARE(form.size(), QSize(1037, 573));
    QCOMPARE(form.minimumSize(), QSize(1037, 573));
    QCOMPARE(form.maximumSize(), QSize(1037, 573));

    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    // A tool window would not end the program when it closes.
    QVERIFY(form.windowType() != Qt::Tool);
    QVERIFY(form.isWindow());
}

void TstFormLayout::controls_data()
{
    AddEditionColumn();
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<int>("widthTolerance");
    for (const TEdition edition : {edAddition, edSubtraction}) {
        for (const TDesignedControl &control : DesignedControls(edition)) {
            QTest::addRow("%s, %s", EditionName(edition), qPrintable(control.Name))
                << edition << control.Name << static_cast<int>(control.Kind) << control.Parent
                << control.Geometry << control.WidthTolerance;
        }
    }
}

void TstFormLayout::controls()
{
    // Every designed control exists once under its name, is of its kind, sits in its parent and has its
    // designed place and size (widths of labels that follow their text included).
    QFETCH(TEdition, edition);
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(int, widthTolerance);

    const QList<QWidget *> found = Form(edition).findChildren<QWidget *>(name);
    QCOMPARE(found.size(), 1);
    const QWidget *widget = found.first();
    QCOMPARE(KindOf(widget), KindName(static_cast<TKind>(kind)));
    QVERIFY(widget->parentWidget() != nullptr);
    QCOMPARE(widget->parentWidget()->objectName(), parent);

    QCOMPARE(widget->x(), geometry.x());
    QCOMPARE(widget->y(), geometry.y());
    QCOMPARE(widget->height(), geometry.height());
    if (widthTolerance == 0) {
        QCOMPARE(widget->width(), geometry.width());
    } else if (widthTolerance > 0) {
        QVERIFY2(qAbs(widget->width() - geometry.width()) <= widthTolerance,
                 qPrintable(QString("width %1, designed %2").arg(widget->width()).arg(geometry.width())));
    }
}

void TstFormLayout::onlyDesignedControls_data()
{
    AddEditionColumn();
    AddEditionRows();
}

void TstFormLayout::onlyDesignedControls()
{
    // The window holds the designed controls and nothing else.
    QFETCH(TEdition, edition);
    QStringList designed;
    for (const TDesignedControl &control : DesignedControls(edition))
        designed << control.Name;
    QStringList built;
    for (const QWidget *widget : Form(edition).findChildren<QWidget *>())
        built << widget->objectName();
    designed.sort();
    built.sort();
    QCOMPARE(built, designed);
}

void TstFormLayout::stacking_data()
{
    AddEditionColumn();
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QStringList>("children");
    QTest::addColumn<bool>("ordered"); // false: the cells of a board, which do not overlap
    QTest::addColumn<QString>("frontmost");

    for (const TEdition edition : {edAddition, edSubtraction}) {
        const auto row = [edition](const char *parent, const QStringList &children, bool ordered = true,
                                   const QString &frontmost = {}) {
            QTest::addRow("%s, %s", EditionName(edition), parent)
                << edition << Q(parent) << children << ordered << frontmost;
        };
        row("Form1", {"Label44", "GB1", "GroupBox27", "GB2", "GB3", "GroupBox29"});
        row("GroupBox27",
            {"GroupBox28", "GroupBox30", "GroupBox31", "BitBtn3", "BitBtn4", "BitBtn5", "BitBtn6"});
        row("GroupBox28", {"Label13", "Image11", "BitBtn1"});
        row("GroupBox30", {"Label16", "Panel1"});
        row("GroupBox31", {"Label17", "Panel2"});
        row("GroupBox29", {"Label14", "Label15", "BitBtn2"});
        row("GroupBox57", {"Label30", "Label31", "BitBtn7"});
        for (int task = 0; task < kTasks; ++task) {
            QStringList cells;
            for (int boardRow = 0; boardRow < kSize; ++boardRow) {
                for (int col = 0; col < kSize; ++col) {
                    const TCellDesign cell = DesignedCell(task, boardRow, col);
                    cells << cell.Box;
                    row(qPrintable(cell.Box), cell.Label.isEmpty() ? QStringList{} : QStringList{cell.Label});
                }
            }
            if (task == 1)
                cells << "GroupBox57";
            row(kPanels[task], cells, false, task == 1 ? QString("GroupBox57") : QString());
        }
    }
}

void TstFormLayout::stacking()
{
    // Each control holds exactly its designed children, back to front as designed; the second help box is the
    // frontmost child of the task-2 panel.
    QFETCH(TEdition, edition);
    QFETCH(QString, parent);
    QFETCH(QStringList, children);
    QFETCH(bool, ordered);
    QFETCH(QString, frontmost);

    const QWidget *widget = Find(edition, parent);
    QVERIFY(widget != nullptr);
    QStringList actual = WidgetChildNames(widget);
    if (!frontmost.isEmpty()) {
        QVERIFY(!actual.isEmpty());
        QCOMPARE(actual.last(), frontmost);
    }
    if (!ordered) {
        actual.sort();
        children.sort();
    }
    QCOMPARE(actual, children);
}

void TstFormLayout::windowCoordinates_data()
{
    AddEditionColumn();
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("topLeft");
    QTest::addColumn<QPoint>("bottomRight"); // the last pixel inside
    for (const TEdition edition : {edAddition, edSubtraction}) {
        const auto row = [edition](const char *what, const char *name, QPoint topLeft, QPoint bottomRight) {
            QTest::addRow("%s, %s", EditionName(edition), what)
                << edition << Q(name) << topLeft << bottomRight;
        };
        row("first cell of task 1 at (16, 52)", "GroupBox1", {16, 52}, {175, 151});
        row("last cell of task 1 ends 8 px inside the panel", "GroupBox24", {672, 460}, {831, 559});
        row("help group level with board row 0", "GroupBox28", {854, 52}, {1022, 151});
        row("solved-pairs group level with board row 1", "GroupBox30", {854, 154}, {1022, 253});
        row("wrong-answers group level with board row 2", "GroupBox31", {854, 256}, {1022, 355});
        row("first task button at the top of board row 3", "BitBtn3", {854, 358}, {1022, 387});
        row("exit button 12 px above the side panel's foot", "BitBtn6", {854, 526}, {1022, 555});
        row("side panel's foot level with the task panels'", "GroupBox27", {846, 38}, {1030, 567});
        row("help box starts at the cell of row 1, column 0", "GroupBox29", {16, 154}, {15, 457});
        row("second help box starts where the help box does", "GroupBox57", {16, 154}, {15, 457});
        row("owl", "Image11", {948, 66}, {1014, 143});
    }
}

void TstFormLayout::windowCoordinates()
{
    // Seen from the window, the side panel lines up with the rows of the board and the help boxes start at
    // the cell in row 1, column 0.
    QFETCH(TEdition, edition);
    QFETCH(QString, name);
    QFETCH(QPoint, topLeft);
    QFETCH(QPoint, bottomRight);

    TForm1 &form = Form(edition);
    const QWidget *widget = Find(edition, name);
    QVERIFY(widget != nullptr);
    const QRect inWindow(widget->mapTo(&form, QPoint(0, 0)), widget->size());
    QCOMPARE(inWindow.topLeft(), topLeft);
    QCOMPARE(inWindow.bottomRight(), bottomRight);
}

void TstFormLayout::cells_data()
{
    AddEditionColumn();
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("tag");
    QTest::addColumn<TColor>("fill");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("centred");

    for (const TEdition edition : {edAddition, edSubtraction}) {
        for (int task = 0; task < kTasks; ++task) {
            for (int row = 0; row < kSize; ++row) {
                for (int col = 0; col < kSize; ++col) {
                    const TCellDesign cell = DesignedCell(task, row, col);
                    const TCellRole role = RoleOf(row, col);
                    const TColor fill = role == rlExpression ? clBtnFace
                                        : role == rlAnswer   ? clInactiveCaption
                                                             : clWhite;
                    QString caption = cell.Caption;
                    if (edition == edSubtraction && task == 0 && role != rlBlank)
                        caption = TextOf(edSubtraction, 1, role, cell.Tag);
                    const bool centred = edition == edSubtraction && role == rlExpression;
                    QTest::addRow("%s, task %d, cell %d,%d (%s)", EditionName(edition), task + 1, row, col,
                                  qPrintable(cell.Box))
                        << edition << cell.Box << cell.Label << cell.Tag << fill << caption << centred;
                }
            }
        }
    }
}

void TstFormLayout::cells()
{
    // Expression and answer boxes carry their pair's Tag, their colour and the hand pointer, which shows over
    // their label too; blank boxes have Tag 0, white and the arrow. A cell shows no caption, and its label
    // the text the window opens with: the designed caption, or in kvarn_sub the text of task 1.
    QFETCH(TEdition, edition);
    QFETCH(QString, box);
    QFETCH(QString, label);
    QFETCH(int, tag);
    QFETCH(TColor, fill);
    QFETCH(QString, caption);
    QFETCH(bool, centred);

    const auto *boxWidget = Find<TGroupBox>(edition, box);
    QVERIFY(boxWidget != nullptr);
    QCOMPARE(boxWidget->Tag(), tag);
    QCOMPARE(boxWidget->IsCell(), true);
    QCOMPARE(boxWidget->Color(), fill);
    QCOMPARE(boxWidget->Caption(), QString());
    const Qt::CursorShape pointer = tag == 0 ? Qt::ArrowCursor : Qt::PointingHandCursor;
    QCOMPARE(boxWidget->cursor().shape(), pointer);

    if (label.isEmpty())
        return;
    auto *labelWidget = Find<TLabel>(edition, label);
    QVERIFY(labelWidget != nullptr);
    QCOMPARE(labelWidget->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(labelWidget->Caption(), caption);
    // It draws the caption on one line.
    QCOMPARE(Rendered(*labelWidget), Drawn(*labelWidget, {caption}, centred));
    // One that does not centre it is as wide as its text.
    if (!centred)
        QCOMPARE(labelWidget->width(), labelWidget->fontMetrics().horizontalAdvance(caption));
    QVERIFY(!labelWidget->WordWrap());
}

void TstFormLayout::texts_data()
{
    AddEditionColumn();
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");

    for (const TEdition edition : {edAddition, edSubtraction}) {
        const auto row = [edition](const char *name, const char *text) {
            QTest::addRow("%s, %s", EditionName(edition), name) << edition << Q(name) << Q(text);
        };
        const bool add = edition == edAddition;
        row("GB1",
            add ? "Сложение десятичных дробей (задание 1)" : "Вычитание десятичных дробей (задание 1)");
        row("GB2",
            add ? "Сложение десятичных дробей (задание 2)" : "Вычитание десятичных дробей (задание 2)");
        row("GB3",
            add ? "Сложение десятичных дробей (задание 3)" : "Вычитание десятичных дробей (задание 3)");
        for (const char *captionless :
             {"GroupBox27", "GroupBox28", "GroupBox30", "GroupBox31", "GroupBox29", "GroupBox57"})
            row(captionless, "");
        row("Label13", "справка");
        row("Label16", "выполнено");
        row("Label17", "ошибки");
        row("Label14", "справка");
        row("Label30", "справка");
        row("Panel1", "0");
        row("Panel2", "0");
        row("BitBtn1", "?");
        row("BitBtn2", "закрыть");
        row("BitBtn3", "задание 1");
        row("BitBtn4", "задание 2");
        row("BitBtn5", "задание 3");
        row("BitBtn6", "выход");
        row("BitBtn7", "закрыть");
    }
}

void TstFormLayout::texts()
{
    // Panels, side panel, counters and buttons say what they are designed to say; push buttons are plain (no
    // picture, not the window's default button).
    QFETCH(TEdition, edition);
    QFETCH(QString, name);
    QFETCH(QString, text);

    const QWidget *widget = Find(edition, name);
    QVERIFY(widget != nullptr);
    QCOMPARE(TextOf(widget), text);
    if (const auto *button = qobject_cast<const QPushButton *>(widget)) {
        QVERIFY(button->icon().isNull());
        QVERIFY(!button->isDefault());
        QVERIFY(button->menu() == nullptr);
    }
}

void TstFormLayout::fonts_data()
{
    AddEditionColumn();
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("italic");

    // Arial and Times New Roman are set in their metric-compatible Liberation faces here.
    const QString sans = "Liberation Sans";
    const QString serif = "Liberation Serif";
    for (const TEdition edition : {edAddition, edSubtraction}) {
        const auto row = [edition](const QString &name, const QString &family, int size, bool italic) {
            QTest::addRow("%s, %s", EditionName(edition), qPrintable(name))
                << edition << name << family << size << italic;
        };
        row("Label44", serif, 19, true);
        for (const char *panel : kPanels)
            row(panel, serif, 19, true);
        // The cell labels stand inside the italic-captioned panels and must not take their italics.
        for (int task = 0; task < kTasks; ++task)
            for (int boardRow = 0; boardRow < kSize; ++boardRow)
                for (int col = 0; col < kSize; ++col)
                    if (const TCellDesign cell = DesignedCell(task, boardRow, col); !cell.Label.isEmpty())
                        row(cell.Label, sans, 19, false);
        for (const char *name : {"Label13", "Label16", "Label17", "Panel1", "Panel2", "Label15", "Label31",
                                 "BitBtn1", "BitBtn2", "BitBtn3", "BitBtn4", "BitBtn5", "BitBtn6", "BitBtn7"})
            row(name, sans, 19, false);
        row("Label14", sans, 19, true);
        row("Label30", sans, 19, true);
        for (const char *name : {"GroupBox27", "GroupBox28", "GroupBox30", "GroupBox31"})
            row(name, sans, 16, false);
    }
}

void TstFormLayout::fonts()
{
    // Each text is set in its designed family, character height and style, never bold.
    QFETCH(TEdition, edition);
    QFETCH(QString, name);
    QFETCH(QString, family);
    QFETCH(int, pixelSize);
    QFETCH(bool, italic);

    const QWidget *widget = Find(edition, name);
    QVERIFY(widget != nullptr);
    const QFontInfo info(widget->font());
    QCOMPARE(info.family(), family);
    QCOMPARE(info.pixelSize(), pixelSize);
    QCOMPARE(info.italic(), italic);
    QVERIFY(!info.bold());
}

void TstFormLayout::helpText_data()
{
    AddEditionColumn();
    QTest::addColumn<QString>("name");
    for (const TEdition edition : {edAddition, edSubtraction})
        for (const char *name : {"Label15", "Label31"})
            QTest::addRow("%s, %s", EditionName(edition), name) << edition << Q(name);
}

void TstFormLayout::helpText()
{
    // The help text is the two designed paragraphs, broken between words into five lines within 468 px, each
    // paragraph starting a line with its five-space indent. The label is drawn exactly as the text broken
    // greedily here, so the lines checked below are the ones it shows.
    QFETCH(TEdition, edition);
    QFETCH(QString, name);

    auto *label = Find<TLabel>(edition, name);
    QVERIFY(label != nullptr);
    QCOMPARE(label->Caption(), Q(kDesignedHelpText));
    QVERIFY(label->WordWrap());

    const QFontMetrics metrics(label->font());
    const QStringList lines = Wrapped(label->Caption(), metrics, label->width());
    QCOMPARE(Rendered(*label), Drawn(*label, lines, false));
    QCOMPARE(lines.size(), 5);
    QCOMPARE(label->height(), 5 * 22);
    const QString indent(5, QLatin1Char(' '));
    QVERIFY2(lines.first().startsWith(indent + Q("При выполнении")), qPrintable(lines.first()));
    const auto withoutTrailingSpaces = [](QString line) {
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        return line;
    };
    int indented = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = withoutTrailingSpaces(lines[i]);
        QVERIFY2(metrics.horizontalAdvance(line) <= label->width(), qPrintable(line));
        if (line.startsWith(indent))
            ++indented;
        else
            QVERIFY2(!line.startsWith(QLatin1Char(' ')), qPrintable(line));
        // A line ends early only where its paragraph ends: the next word would not have fitted.
        if (i + 1 < lines.size() && !lines[i + 1].startsWith(indent)) {
            const QString longer = line + ' ' + lines[i + 1].section(' ', 0, 0, QString::SectionSkipEmpty);
            QVERIFY2(metrics.horizontalAdvance(longer) > label->width(), qPrintable(longer));
        }
    }
    QCOMPARE(indented, 2);
    QVERIFY(std::any_of(lines.begin(), lines.end(),
                        [&](const QString &line) { return line.startsWith(indent + Q("При верном")); }));
    // No word is lost or split by the breaking.
    const QRegularExpression blanks("\\s+");
    QCOMPARE(lines.join(' ').split(blanks, Qt::SkipEmptyParts),
             Q(kDesignedHelpText).split(blanks, Qt::SkipEmptyParts));
}

void TstFormLayout::creditLine_data()
{
    AddEditionColumn();
    AddEditionRows();
}

void TstFormLayout::creditLine()
{
    // The credit line is one line of text that starts at x 776 and ends before x 1028, 9 px inside the
    // window.
    QFETCH(TEdition, edition);
    auto *label = Find<TLabel>(edition, "Label44");
    QVERIFY(label != nullptr);
    QVERIFY(!label->Caption().trimmed().isEmpty());
    QCOMPARE(Rendered(*label), Drawn(*label, {label->Caption()}, false));
    QCOMPARE(label->x(), 776);
    // As wide as its text, which ends inside the window.
    QCOMPARE(label->width(), label->fontMetrics().horizontalAdvance(label->Caption()));
    QVERIFY2(label->x() + label->width() <= 1028, qPrintable(QString::number(label->width())));
}

void TstFormLayout::tabOrder_data()
{
    AddEditionColumn();
    AddEditionRows();
}

void TstFormLayout::tabOrder()
{
    // Tab visits only the seven push buttons, in the designed order and round again, hidden ones included.
    QFETCH(TEdition, edition);
    const QStringList expected = {"BitBtn1", "BitBtn3", "BitBtn4", "BitBtn5",
                                  "BitBtn6", "BitBtn7", "BitBtn2"};

    QWidget *first = Find(edition, "BitBtn1");
    QVERIFY(first != nullptr);
    QStringList stops;
    QWidget *widget = first;
    do {
        if (widget->focusPolicy() & Qt::TabFocus)
            stops << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != first && stops.size() <= expected.size());
    QCOMPARE(stops, expected);

    QStringList tabbable;
    for (const QWidget *child : Form(edition).findChildren<QWidget *>())
        if (child->focusPolicy() & Qt::TabFocus)
            tabbable << child->objectName();
    tabbable.sort();
    QStringList buttons = expected;
    buttons.sort();
    QCOMPARE(tabbable, buttons);
    QVERIFY(!(Form(edition).focusPolicy() & Qt::TabFocus));
}

void TstFormLayout::handlerNames_data()
{
    AddEditionColumn();
    AddEditionRows();
}

void TstFormLayout::handlerNames()
{
    // The window has exactly the 80 designed handlers: the window's two, one per push button but BitBtn7
    // (which shares BitBtn2's), and one for each box and each label of the expression and answer cells of the
    // three boards.
    QFETCH(TEdition, edition);
    const QStringList cellControls = {
        "GroupBox1",  "Label1",  "GroupBox19", "Label7",  "GroupBox5",  "Label4",  "GroupBox24", "Label12",
        "GroupBox6",  "Label5",  "GroupBox21", "Label9",  "GroupBox3",  "Label2",  "GroupBox22", "Label10",
        "GroupBox7",  "Label6",  "GroupBox20", "Label8",  "GroupBox4",  "Label3",  "GroupBox23", "Label11",
        "GroupBox32", "Label18", "GroupBox52", "Label27", "GroupBox35", "Label21", "GroupBox50", "Label25",
        "GroupBox36", "Label22", "GroupBox49", "Label24", "GroupBox33", "Label19", "GroupBox53", "Label28",
        "GroupBox37", "Label23", "GroupBox51", "Label26", "GroupBox34", "Label20", "GroupBox54", "Label29",
        "GroupBox58", "Label32", "GroupBox76", "Label39", "GroupBox61", "Label35", "GroupBox75", "Label38",
        "GroupBox62", "Label36", "GroupBox79", "Label42", "GroupBox59", "Label33", "GroupBox77", "Label40",
        "GroupBox63", "Label37", "GroupBox80", "Label43", "GroupBox60", "Label34", "GroupBox78", "Label41",
    };
    QStringList expected = {"FormCreate",   "FormActivate", "BitBtn1Click", "BitBtn2Click",
                            "BitBtn3Click", "BitBtn4Click", "BitBtn5Click", "BitBtn6Click"};
    for (const QString &control : cellControls)
        expected << control + "Click";
    expected.sort();

    // The window binds each handler its description names, or is never built; what the names can show is a
    // handler missing, one too many or one misnamed. The window's own are its slots.
    const TFormDesc window = DescribeForm(SetOf(edition));
    QStringList actual = {Q(window.OnCreate), Q(window.OnActivate)};
    for (const TControlDesc &control : DescribeControls(SetOf(edition))) {
        if (control.OnClick.empty())
            continue;
        actual << Q(control.OnClick);
        QVERIFY2(Find(edition, Q(control.Name)) != nullptr, control.Name.data());
    }
    actual.sort();
    actual.removeDuplicates();
    QCOMPARE(actual, expected);
    for (const QString &handler : actual)
        if (!handler.startsWith("GroupBox") && !handler.startsWith("Label"))
            QVERIFY2(Form(edition).metaObject()->indexOfSlot(qPrintable(handler + "()")) >= 0,
                     qPrintable(handler));
}

QTEST_MAIN(TstFormLayout)
#include "tst_form_layout.moc"
