// SPDX-License-Identifier: GPL-3.0-or-later
// What the window tells a screen reader, read straight from the toolkit's accessibility interfaces: roles,
// names, descriptions, states, texts, relations and actions, and what is announced when they change, taken
// from the toolkit's update handler as the bridge would take it. The board of task 1 is written out here by
// hand, so that a wrong table in the program cannot agree with itself.
//
// Runs on X with Qt's AT-SPI bridge active (see CMakeLists.txt): only then does the toolkit hand events to an
// update handler. The test stands in for the bridge: its handler takes every event, and
// QAccessible::setActive tells the program whether a reader listens.

#include "accessible_window.h"
#include "exercise_set.h"
#include "form_description.h"
#include "group_box.h"
#include "label.h"
#include "spoken_form.h"
#include "test_support.h"
#include "unit1.h"

#include <iterator>
#include <memory>
#include <QAccessible>
#include <QApplication>
#include <QMetaEnum>
#include <QPointer>
#include <QTest>
#include <vector>

namespace {

struct TTask1Cell
{
    int Row;
    int Col;
    const char *Box;
    const char *AddText; // as the addition window is created
    const char *SubText; // as the subtraction window starts task 1
};

// Board order, row by row; the blank cells in between say nothing.
const TTask1Cell kTask1Cells[] = {
    {0, 0, "GroupBox1", "4,7 + 5,8", "5,8 - 4,7"},
    {0, 1, "GroupBox5", "16 + 4,2", "16,3 - 4,2"},
    {0, 2, "GroupBox6", "5,4 + 13,691", "13,4 - 8,3"},
    {1, 0, "GroupBox3", "6,9 + 3,45", "6,9 - 3,4"},
    {1, 1, "GroupBox7", "0,823 + 0, 729", "0,8 - 0,6"},
    {2, 0, "GroupBox4", "38,246 +56,254", "58,2 - 26,1"},
    {2, 4, "GroupBox21", "19,091", "5,1"},
    {3, 3, "GroupBox19", "10,5", "1,1"},
    {3, 4, "GroupBox20", "1,552", "0,2"},
    {4, 2, "GroupBox23", "94,5", "32,1"},
    {4, 3, "GroupBox22", "10,35", "3,5"},
    {4, 4, "GroupBox24", "20,2", "12,1"},
};

const TTask1Cell &Task1Cell(int row, int col)
{
    for (const TTask1Cell &cell : kTask1Cells)
        if (cell.Row == row && cell.Col == col)
            return cell;
    qFatal("no expression or answer cell at %d,%d", row, col);
}

QString KindOf(const TTask1Cell &cell)
{
    return cell.Row + cell.Col <= 2 ? QStringLiteral("выражение") : QStringLiteral("результат");
}

// An event as a reader receives it: Qt's AT-SPI bridge reads the interface while the event is sent, so what
// it says is taken then, not afterwards.
struct TAnnouncement
{
    QPointer<QObject> Object;
    QAccessible::Event Type;
    QString Text; // the name, the description or the text that the event is about
    // What the interface said of itself while the event was sent, whatever the event is about.
    QString Name;
    QString Description;
};

std::vector<TAnnouncement> g_announced;

void Record(QAccessibleEvent *event)
{
    QString text;
    QString name;
    QString description;
    QAccessibleInterface *iface = event->accessibleInterface();
    if (iface != nullptr) {
        name = iface->text(QAccessible::Name);
        description = iface->text(QAccessible::Description);
        if (event->type() == QAccessible::DescriptionChanged)
            text = iface->text(QAccessible::Description);
        else if (event->type() == QAccessible::NameChanged || event->type() == QAccessible::ObjectShow)
            text = iface->text(QAccessible::Name);
        else if (event->type() == QAccessible::TextUpdated && iface->textInterface() != nullptr)
            text = iface->textInterface()->text(0, iface->textInterface()->characterCount());
    }
    g_announced.push_back({event->object(), event->type(), text, name, description});
}

// A reader listening, as the bridge tells the program, with every event going to Record instead of the
// bridge.
void StartListening()
{
    QAccessible::installUpdateHandler(Record);
    QAccessible::setActive(true);
}

void StopListening()
{
    QAccessible::setActive(false);
    QAccessible::installUpdateHandler(nullptr);
}

int AnnouncedCount(const QObject *object, QAccessible::Event type)
{
    int count = 0;
    for (const TAnnouncement &announcement : g_announced)
        if (announcement.Object == object && announcement.Type == type)
            ++count;
    return count;
}

// The texts that the events of that kind on object carried, in order.
QStringList AnnouncedTexts(const QObject *object, QAccessible::Event type)
{
    QStringList texts;
    for (const TAnnouncement &announcement : g_announced)
        if (announcement.Object == object && announcement.Type == type)
            texts << announcement.Text;
    return texts;
}

QAccessibleInterface *Iface(QWidget *widget)
{
    return QAccessible::queryAccessibleInterface(widget);
}

bool Showing(QWidget *widget)
{
    const QAccessible::State state = Iface(widget)->state();
    return !state.invisible && !state.offscreen;
}

QPoint Center(QWidget *widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

// Every label anywhere inside the control.
std::vector<TLabel *> LabelsIn(QWidget *parent)
{
    const QList<TLabel *> found = parent->findChildren<TLabel *>();
    return {found.begin(), found.end()};
}

TLabel *LabelOf(QWidget *cell)
{
    const std::vector<TLabel *> labels = LabelsIn(cell);
    return labels.size() == 1 ? labels.front() : nullptr;
}

} // namespace

class tst_accessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowIsAFrameNamedByItsTitle_data();
    void windowIsAFrameNamedByItsTitle();
    void boardListsItsCellsWithTextAndKind_data();
    void boardListsItsCellsWithTextAndKind();
    void cellsTellWhetherSolvedOrWrong_data();
    void cellsTellWhetherSolvedOrWrong();
    void cellChangesAreAnnouncedOnTheCell();
    void countersTellHeadingAndCount_data();
    void countersTellHeadingAndCount();
    void labelsAreNamedByTheirText();
    void buttonsAreNamedByTheirCaption_data();
    void buttonsAreNamedByTheirCaption();
    void zeroWidthAndCoveredControlsAreNotShowing();
    void switchingTasksShowsOnlyTheNewBoard();
    void returningToAPlayedTaskSaysOnlyItsNewTexts();
    void startUpCorrectsWhatTheToolkitReportsShown();
    void announcementsStartWhenAReaderComes();
    void hitTestingFindsWhatCanBeSeen();
    void pressingACellWorksLikeAClick();
    void pressingAButtonClicksIt();
    void announcementsSayWhatHappened_data();
    void announcementsSayWhatHappened();
    void nothingHappenedNothingSaid();
    void countersOfferTheirCountAsText();
    void unseenControlsHaveNoPlace();
    void controlsComingIntoSightAreMadeAnew();
    void notificationHoldsItsTextForBraille_data() { announcementsSayWhatHappened_data(); }
    void notificationHoldsItsTextForBraille();
    void chosenExpressionIsSelected();
    void helpButtonIsNamedByItsHeading();

private:
    void Open(TEdition edition);
    QWidget *Control(const char *name) const;
    QWidget *Cell(int row, int col) const;
    void Click(QWidget *target) const;
    void Click(const char *name) const;

    std::unique_ptr<TForm1> m_form;
};

// As in most runs of the program, the first window is made while no reader listens.
void tst_accessibility::initTestCase()
{
    QTRY_VERIFY2_WITH_TIMEOUT(QAccessible::isActive(), "Qt's accessibility bridge is not active", 30000);
    StopListening();
    Open(edAddition);
    m_form.reset();
}

void tst_accessibility::init()
{
    g_announced.clear();
    StartListening();
}

void tst_accessibility::cleanup()
{
    m_form.reset();
    StopListening();
    g_announced.clear();
}

void tst_accessibility::Open(TEdition edition)
{
    m_form = std::make_unique<TForm1>(edition == edAddition ? ExerciseSetOf<edAddition>()
                                                            : ExerciseSetOf<edSubtraction>());
    m_form->show();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QTRY_COMPARE(QApplication::focusWidget(), Control("GroupBox1"));
}

QWidget *tst_accessibility::Control(const char *name) const
{
    QWidget *control = m_form->findChild<QWidget *>(name);
    if (control == nullptr)
        qFatal("no control %s", name);
    return control;
}

QWidget *tst_accessibility::Cell(int row, int col) const
{
    return Control(Task1Cell(row, col).Box);
}

// Where a pupil would click: a cell in its top right corner, off its label and clear of the open help box,
// a button in its middle. The press goes to the frontmost control there, as the window system sends it.
void tst_accessibility::Click(QWidget *target) const
{
    const QPoint at = dynamic_cast<TGroupBox *>(target) != nullptr ? QPoint(target->width() - 6, 4)
                                                                   : target->rect().center();
    const QPoint inWindow = target->mapTo(m_form.get(), at);
    QWidget *front = m_form->childAt(inWindow);
    QVERIFY2(front == target || target->isAncestorOf(front),
             qPrintable(target->objectName() + " is covered"));
    QTest::mouseClick(front, Qt::LeftButton, Qt::NoModifier, front->mapFrom(m_form.get(), inWindow));
}

void tst_accessibility::Click(const char *name) const
{
    const QString step = QString::fromLatin1(name);
    if (step.contains(QLatin1Char(','))) {
        const QStringList place = step.split(QLatin1Char(','));
        Click(Cell(place[0].toInt(), place[1].toInt()));
    } else {
        Click(Control(name));
    }
}

void tst_accessibility::windowIsAFrameNamedByItsTitle_data()
{
    QTest::addColumn<TEdition>("edition");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");
    QTest::newRow("addition") << edAddition << QStringLiteral("КВАРНИКИ (Сложение десятичных дробей)")
                              << QStringLiteral("КВАРНИКИ, Сложение десятичных дробей");
    QTest::newRow("subtraction") << edSubtraction << QStringLiteral("КВАРНИКИ (Вычитание десятичных дробей)")
                                 << QStringLiteral("КВАРНИКИ, Вычитание десятичных дробей");
}

// The window is a frame named by its title, under the application: the brackets a reader would speak
// («левая круглая») become a pause.
void tst_accessibility::windowIsAFrameNamedByItsTitle()
{
    QFETCH(TEdition, edition);
    QFETCH(QString, title);
    QFETCH(QString, name);
    Open(edition);
    QAccessibleInterface *window = Iface(m_form.get());
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(m_form->windowTitle(), title);
    QCOMPARE(window->text(QAccessible::Name), name);
    QVERIFY(Showing(m_form.get()));
    QCOMPARE(window->parent()->object(), qApp);
}

void tst_accessibility::boardListsItsCellsWithTextAndKind_data()
{
    QTest::addColumn<TEdition>("edition");
    QTest::newRow("addition") << edAddition;
    QTest::newRow("subtraction") << edSubtraction;
}

// The shown board lists its 12 cells in board order, each a leaf button named by text, described by kind.
void tst_accessibility::boardListsItsCellsWithTextAndKind()
{
    QFETCH(TEdition, edition);
    Open(edition);
    QAccessibleInterface *board = Iface(Control("GB1"));
    QCOMPARE(board->role(), QAccessible::Grouping);
    QVERIFY(!board->text(QAccessible::Name).isEmpty());
    QCOMPARE(board->childCount(), int(std::size(kTask1Cells)));
    for (int i = 0; i < board->childCount(); ++i) {
        const TTask1Cell &expected = kTask1Cells[i];
        QAccessibleInterface *cell = board->child(i);
        QVERIFY(cell != nullptr);
        QCOMPARE(cell->object()->objectName(), QString::fromLatin1(expected.Box));
        QCOMPARE(board->indexOfChild(cell), i);
        QCOMPARE(cell->role(), QAccessible::PushButton);
        QCOMPARE(cell->text(QAccessible::Name),
                 ReviewItem(SpokenForm(
                     QString::fromUtf8(edition == edAddition ? expected.AddText : expected.SubText))));
        QCOMPARE(cell->text(QAccessible::Description), KindOf(expected));
        QCOMPARE(cell->childCount(), 0);
        QVERIFY2(Showing(Cell(expected.Row, expected.Col)), expected.Box);
        QCOMPARE(cell->parent()->object(), Control("GB1"));
    }
}

void tst_accessibility::cellsTellWhetherSolvedOrWrong_data()
{
    // Clicks: "row,col" for a cell, otherwise a button. Expected: "row,col|name|description", the name being
    // "empty" or "text" (what the cell shows) with what is said after it.
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("right pair") << QStringList{"0,0", "3,3"}
                                << QStringList{"0,0|empty|выражение, решено", "3,3|empty|результат, решено",
                                               "4,4|text|результат", "0,1|text|выражение"};
    // The selection outlives a wrong answer, and the chosen expression says so.
    QTest::newRow("wrong answer") << QStringList{"0,0", "4,4"}
                                  << QStringList{"4,4|text, ошибка|результат, ошибка",
                                                 "0,0|text|выражение, выбрано"};
    QTest::newRow("solved, then clicked under another selection")
        << QStringList{"0,0", "3,3", "0,1", "3,3"}
        << QStringList{"3,3|empty|результат, решено", "0,0|empty|выражение, решено"};
    QTest::newRow("wrong, then right")
        << QStringList{"0,1", "3,3", "0,0", "3,3"} << QStringList{"3,3|empty|результат, решено"};
    QTest::newRow("task restarted") << QStringList{"0,0", "3,3", "4,4", "BitBtn3"}
                                    << QStringList{"0,0|text|выражение", "3,3|text|результат",
                                                   "4,4|text|результат"};
}

// A cell is named by the text it shows (none once solved), a wrong one saying so after it, and described as
// solved and as wrong as it is.
void tst_accessibility::cellsTellWhetherSolvedOrWrong()
{
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, expected);
    Open(edAddition);
    for (const QString &step : std::as_const(clicks))
        Click(step.toLatin1().constData());
    for (const QString &line : std::as_const(expected)) {
        const QStringList parts = line.split(QLatin1Char('|'));
        const QStringList place = parts[0].split(QLatin1Char(','));
        QWidget *box = Cell(place[0].toInt(), place[1].toInt());
        const QString shown = LabelOf(box)->Caption();
        QAccessibleInterface *cell = Iface(box);
        if (parts[1] == QLatin1String("empty")) {
            QVERIFY2(shown.isEmpty(), qPrintable(line));
            QCOMPARE(cell->text(QAccessible::Name), QString());
        } else {
            // "text" is the text shown, and what follows it is said after it.
            QVERIFY2(!shown.isEmpty(), qPrintable(line));
            QCOMPARE(cell->text(QAccessible::Name), ReviewItem(SpokenForm(shown + parts[1].mid(4))));
        }
        QCOMPARE(cell->text(QAccessible::Description), parts[2]);
    }
}

// A cell's change is announced once on the cell, never on its label, after the change is stored: each event
// carries the cell's new name and description. Every count is announced as its counter's new text.
void tst_accessibility::cellChangesAreAnnouncedOnTheCell()
{
    Open(edAddition);
    g_announced.clear();
    Click(Cell(0, 0));
    // Choosing an expression changes no other control than the chosen cell, which tells its selected state
    // and its description; the notification speaks of it once the click is done.
    for (const TAnnouncement &announcement : g_announced)
        QVERIFY2(!announcement.Object->isWidgetType() || announcement.Object == Cell(0, 0),
                 qPrintable(announcement.Object->objectName()));
    QCOMPARE(AnnouncedTexts(Cell(0, 0), QAccessible::DescriptionChanged), QStringList{"выражение, выбрано"});
    QCOMPARE(AnnouncedCount(Cell(0, 0), QAccessible::StateChanged), 1);
    g_announced.clear();
    Click(Cell(3, 3));
    for (QWidget *box : {Cell(0, 0), Cell(3, 3)}) {
        QCOMPARE(AnnouncedTexts(box, QAccessible::NameChanged), QStringList{QString()});
        QCOMPARE(AnnouncedCount(LabelOf(box), QAccessible::NameChanged), 0);
    }
    QCOMPARE(AnnouncedTexts(Cell(0, 0), QAccessible::DescriptionChanged), QStringList{"выражение, решено"});
    QCOMPARE(AnnouncedTexts(Cell(3, 3), QAccessible::DescriptionChanged), QStringList{"результат, решено"});
    QCOMPARE(AnnouncedTexts(Control("Panel1"), QAccessible::TextUpdated), QStringList{"1"});
    QCOMPARE(g_announced.back().Object, Control("Panel1"));
    QCOMPARE(AnnouncedCount(Control("Panel2"), QAccessible::TextUpdated), 0);
    QCOMPARE(AnnouncedCount(Cell(4, 4), QAccessible::DescriptionChanged), 0);
    QCOMPARE(AnnouncedCount(Cell(4, 4), QAccessible::NameChanged), 0);

    g_announced.clear();
    Click(Cell(4, 4));
    QCOMPARE(AnnouncedTexts(Cell(4, 4), QAccessible::NameChanged),
             QStringList{ReviewItem(SpokenForm("20,2, ошибка"))});
    QCOMPARE(AnnouncedTexts(Cell(4, 4), QAccessible::DescriptionChanged), QStringList{"результат, ошибка"});
    QCOMPARE(AnnouncedCount(LabelOf(Cell(4, 4)), QAccessible::NameChanged), 0);
    QCOMPARE(AnnouncedTexts(Control("Panel2"), QAccessible::TextUpdated), QStringList{"1"});
    QCOMPARE(g_announced.back().Object, Control("Panel2"));
    QCOMPARE(AnnouncedCount(Control("Panel1"), QAccessible::TextUpdated), 0);
    QCOMPARE(AnnouncedCount(Cell(3, 3), QAccessible::NameChanged), 0);

    // A restart rewrites every cell of the task: each says so once, with what it shows afterwards.
    g_announced.clear();
    Click("BitBtn3");
    for (const TTask1Cell &expected : kTask1Cells) {
        QWidget *box = Cell(expected.Row, expected.Col);
        QCOMPARE(AnnouncedTexts(box, QAccessible::NameChanged),
                 QStringList{ReviewItem(SpokenForm(LabelOf(box)->Caption()))});
        QCOMPARE(AnnouncedTexts(box, QAccessible::DescriptionChanged), QStringList{KindOf(expected)});
    }
    QCOMPARE(AnnouncedTexts(Control("Panel1"), QAccessible::TextUpdated), QStringList{"0"});
    QCOMPARE(AnnouncedTexts(Control("Panel2"), QAccessible::TextUpdated), QStringList{"0"});
}

void tst_accessibility::countersTellHeadingAndCount_data()
{
    QTest::addColumn<QString>("counter");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("headingText");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<int>("count");
    QTest::newRow("right answers") << "Panel1"
                                   << "Label16"
                                   << "выполнено" << QStringList{"0,0", "3,3", "0,1", "4,4"} << 2;
    QTest::newRow("wrong answers") << "Panel2"
                                   << "Label17"
                                   << "ошибки" << QStringList{"3,3", "0,0", "4,4", "4,4"} << 3;
}

// A counter is named by its heading, related to it as its label, and tells its count as read-only text: no
// value that could be set and no action, since only the exercise changes a count.
void tst_accessibility::countersTellHeadingAndCount()
{
    QFETCH(QString, counter);
    QFETCH(QString, heading);
    QFETCH(QString, headingText);
    QFETCH(QStringList, clicks);
    QFETCH(int, count);
    Open(edAddition);
    QAccessibleInterface *panel = Iface(Control(counter.toLatin1().constData()));
    QAccessibleInterface *label = Iface(Control(heading.toLatin1().constData()));
    QCOMPARE(panel->role(), QAccessible::StaticText);
    QCOMPARE(panel->text(QAccessible::Name), headingText);
    QCOMPARE(label->text(QAccessible::Name), headingText);
    QVERIFY(panel->valueInterface() == nullptr);
    QVERIFY(panel->actionInterface() == nullptr || panel->actionInterface()->actionNames().isEmpty());
    QAccessibleTextInterface *text = panel->textInterface();
    QVERIFY(text != nullptr);
    QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("0"));
    QCOMPARE(panel->text(QAccessible::Value), QStringLiteral("0"));
    QVERIFY(panel->state().readOnly);
    QVERIFY(!panel->state().editable);

    const auto labelledBy = panel->relations(QAccessible::Label);
    QCOMPARE(labelledBy.size(), 1);
    QCOMPARE(labelledBy[0].first, label);
    const auto labelFor = label->relations(QAccessible::Labelled);
    QCOMPARE(labelFor.size(), 1);
    QCOMPARE(labelFor[0].first, panel);

    for (const QString &step : std::as_const(clicks))
        Click(step.toLatin1().constData());
    QCOMPARE(text->text(0, text->characterCount()), QString::number(count));
    QCOMPARE(panel->text(QAccessible::Value), QString::number(count));
    QCOMPARE(panel->text(QAccessible::Name), headingText);
}

// Every label is named by the text it shows, the help text and the labels inside cells included, without
// the punctuation a reader would speak: the credit line's colon is a pause.
void tst_accessibility::labelsAreNamedByTheirText()
{
    Open(edAddition);
    Click(Cell(0, 0));
    Click(Cell(3, 3)); // one label emptied
    const std::vector<TLabel *> labels = LabelsIn(m_form.get());
    QVERIFY(labels.size() > 36);
    for (TLabel *label : labels) {
        QAccessibleInterface *iface = Iface(label);
        QCOMPARE(iface->role(), QAccessible::StaticText);
        QCOMPARE(iface->text(QAccessible::Name), WithoutSpokenPunctuation(label->Caption()));
    }
    QCOMPARE(Iface(Control("Label15"))->text(QAccessible::Name), QString::fromUtf8(kHelpText.data()));
    QCOMPARE(Iface(Control("Label13"))->text(QAccessible::Name), QStringLiteral("справка"));
    QCOMPARE(Iface(Control("Label44"))->text(QAccessible::Name), QStringLiteral("Кварники, дроби на уроке"));
}

void tst_accessibility::buttonsAreNamedByTheirCaption_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("caption");
    // "?", which espeak-ng is silent for, by the heading of its box.
    QTest::newRow("help") << "BitBtn1"
                          << "справка";
    QTest::newRow("task 1") << "BitBtn3"
                            << "задание 1";
    QTest::newRow("task 2") << "BitBtn4"
                            << "задание 2";
    QTest::newRow("task 3") << "BitBtn5"
                            << "задание 3";
    QTest::newRow("exit") << "BitBtn6"
                          << "выход";
    QTest::newRow("close help") << "BitBtn2"
                                << "закрыть";
    QTest::newRow("close second help") << "BitBtn7"
                                       << "закрыть";
}

// Every push button is a focusable push button named by its caption, with Press and SetFocus actions.
void tst_accessibility::buttonsAreNamedByTheirCaption()
{
    QFETCH(QString, button);
    QFETCH(QString, caption);
    Open(edAddition);
    QAccessibleInterface *iface = Iface(Control(button.toLatin1().constData()));
    QCOMPARE(iface->role(), QAccessible::PushButton);
    QCOMPARE(iface->text(QAccessible::Name), caption);
    QVERIFY(iface->state().focusable);
    QVERIFY(!iface->state().focused);
    QVERIFY(iface->actionInterface() != nullptr);
    const QStringList actions = iface->actionInterface()->actionNames();
    QVERIFY(actions.contains(QAccessibleActionInterface::pressAction()));
    QVERIFY(actions.contains(QAccessibleActionInterface::setFocusAction()));
}

// What lies in a zero-width box or wholly under the help box is not showing; changes name exactly those.
void tst_accessibility::zeroWidthAndCoveredControlsAreNotShowing()
{
    Open(edAddition);
    const char *const help[] = {"GroupBox29", "Label14", "Label15", "BitBtn2"};
    const char *const neverShown[] = {"GroupBox57", "Label30", "Label31", "BitBtn7"};
    QWidget *const covered[] = {Cell(1, 0), Cell(1, 1), Cell(2, 0)};
    QWidget *const uncovered[] = {Cell(0, 0), Cell(0, 2), Cell(3, 3), Cell(4, 2), Cell(2, 4)};
    for (const char *name : help)
        QVERIFY2(!Showing(Control(name)), name);
    for (const char *name : neverShown)
        QVERIFY2(!Showing(Control(name)), name);
    for (QWidget *cell : covered)
        QVERIFY(Showing(cell));

    g_announced.clear();
    Click("BitBtn1");
    for (const char *name : help) {
        QVERIFY2(Showing(Control(name)), name);
        QVERIFY2(AnnouncedCount(Control(name), QAccessible::ObjectShow) == 1, name);
    }
    for (QWidget *cell : covered) {
        QVERIFY2(!Showing(cell), qPrintable(cell->objectName()));
        QCOMPARE(AnnouncedCount(cell, QAccessible::ObjectHide), 1);
    }
    for (QWidget *cell : uncovered) {
        QVERIFY2(Showing(cell), qPrintable(cell->objectName()));
        QCOMPARE(AnnouncedCount(cell, QAccessible::ObjectHide), 0);
    }
    for (const char *name : neverShown) {
        QVERIFY2(!Showing(Control(name)), name);
        QCOMPARE(AnnouncedCount(Control(name), QAccessible::ObjectShow), 0);
    }
    // The help box's own label text is what a reader now finds there.
    QCOMPARE(Iface(Control("Label15"))->text(QAccessible::Name), QString::fromUtf8(kHelpText.data()));

    g_announced.clear();
    Click("BitBtn2");
    for (const char *name : help) {
        QVERIFY2(!Showing(Control(name)), name);
        QVERIFY2(AnnouncedCount(Control(name), QAccessible::ObjectHide) == 1, name);
    }
    for (QWidget *cell : covered) {
        QVERIFY(Showing(cell));
        QCOMPARE(AnnouncedCount(cell, QAccessible::ObjectShow), 1);
    }
}

// Another task hides the old board's cells and shows the new one's, never what stays in a zero-width box.
void tst_accessibility::switchingTasksShowsOnlyTheNewBoard()
{
    Open(edAddition);
    QWidget *oldCell = Cell(0, 0);
    QWidget *newCell = Control("GroupBox32"); // task 2's cell at 0,0
    QVERIFY(!Showing(newCell));
    g_announced.clear();
    Click("BitBtn4");
    QVERIFY(!Showing(oldCell));
    QVERIFY(Showing(newCell));
    QCOMPARE(AnnouncedCount(oldCell, QAccessible::ObjectHide), 1);
    QCOMPARE(AnnouncedCount(newCell, QAccessible::ObjectShow), 1);
    QVERIFY(Showing(Control("GB2")));
    QVERIFY(!Showing(Control("GB1")));
    QVERIFY(!Showing(Control("BitBtn7")));
    QCOMPARE(AnnouncedCount(Control("BitBtn7"), QAccessible::ObjectShow), 0);
    QCOMPARE(AnnouncedCount(Control("Label31"), QAccessible::ObjectShow), 0);
    QCOMPARE(Iface(Control("GB2"))->childCount(), int(std::size(kTask1Cells)) + 1); // and its help box
}

// Back on a task played before, every event on its cells carries what the cell shows after the start, the
// events that bring the board into sight too: no solved or wrong cell of the last run is ever said.
void tst_accessibility::returningToAPlayedTaskSaysOnlyItsNewTexts()
{
    Open(edAddition);
    Click("BitBtn4");
    Click("GroupBox32"); // task 2's expression of pair 1, at 0,0
    Click("GroupBox52"); // its answer, at 4,3: solved
    Click("GroupBox50"); // pair 2's answer, at 3,4: wrong
    QCOMPARE(Iface(Control("GroupBox32"))->text(QAccessible::Description),
             QStringLiteral("выражение, решено"));
    QCOMPARE(Iface(Control("GroupBox50"))->text(QAccessible::Description),
             QStringLiteral("результат, ошибка"));
    Click("BitBtn3");
    QCoreApplication::processEvents();
    g_announced.clear();
    Click("BitBtn4");
    QCoreApplication::processEvents();

    QAccessibleInterface *board = Iface(Control("GB2"));
    int cells = 0;
    for (int i = 0; i < board->childCount(); ++i) {
        QAccessibleInterface *cell = board->child(i);
        if (cell->role() != QAccessible::PushButton)
            continue;
        ++cells;
        QObject *box = cell->object();
        const QString name = cell->text(QAccessible::Name);
        const QString description = cell->text(QAccessible::Description);
        const QString where = box->objectName();
        QVERIFY2(!name.isEmpty(), qPrintable(where));
        QVERIFY2(description == "выражение" || description == "результат", qPrintable(where));
        QCOMPARE(AnnouncedCount(box, QAccessible::ObjectShow), 1);
        for (const TAnnouncement &announcement : g_announced) {
            if (announcement.Object != box)
                continue;
            QVERIFY2(
                announcement.Name == name && announcement.Description == description,
                qPrintable(QString("%1: event %2 sent with \"%3\", \"%4\"; it shows \"%5\", \"%6\"")
                               .arg(where)
                               .arg(QMetaEnum::fromType<QAccessible::Event>().valueToKey(announcement.Type))
                               .arg(announcement.Name, announcement.Description, name, description)));
        }
    }
    QCOMPARE(cells, int(std::size(kTask1Cells)));
}

// Right after the window appears, exactly the controls nobody can see are reported hidden again.
void tst_accessibility::startUpCorrectsWhatTheToolkitReportsShown()
{
    Open(edAddition);
    QTRY_COMPARE(AnnouncedCount(Control("Label15"), QAccessible::ObjectHide), 1);
    for (const char *name : {"GroupBox29", "BitBtn2", "GB2", "GB3", "GroupBox32", "BitBtn7"})
        QVERIFY2(AnnouncedCount(Control(name), QAccessible::ObjectHide) == 1, name);
    for (const char *name : {"GroupBox1", "GB1", "Panel1", "BitBtn1", "Label13"})
        QVERIFY2(AnnouncedCount(Control(name), QAccessible::ObjectHide) == 0, name);
}

// A reader that comes after the window was built still hears what opens and closes.
void tst_accessibility::announcementsStartWhenAReaderComes()
{
    StopListening();
    Open(edAddition);
    StartListening();
    g_announced.clear();
    Click("BitBtn1");
    QCOMPARE(AnnouncedCount(Control("Label15"), QAccessible::ObjectShow), 1);
    Click(Cell(0, 0));
    Click(Cell(3, 3));
    QCOMPARE(AnnouncedTexts(Control("Panel1"), QAccessible::TextUpdated), QStringList{"1"});
}

// Asking for the control at a point of the screen finds what a pupil sees there.
void tst_accessibility::hitTestingFindsWhatCanBeSeen()
{
    Open(edAddition);
    QAccessibleInterface *window = Iface(m_form.get());
    QWidget *covered = Cell(1, 0);
    const QPoint point = Center(covered);
    QCOMPARE(window->childAt(point.x(), point.y())->object(), Control("GB1"));
    QCOMPARE(Iface(Control("GB1"))->childAt(point.x(), point.y())->object(), covered);
    const QPoint onLabel = Center(LabelOf(covered));
    QCOMPARE(Iface(Control("GB1"))->childAt(onLabel.x(), onLabel.y())->object(), covered);

    Click("BitBtn1");
    QCOMPARE(window->childAt(point.x(), point.y())->object(), Control("GroupBox29"));
}

// A reader's press on a cell does what a click does, only where a pupil could click, and keeps the focus.
void tst_accessibility::pressingACellWorksLikeAClick()
{
    Open(edAddition);
    QWidget *focused = QApplication::focusWidget();
    QAccessibleInterface *expression = Iface(Cell(0, 0));
    QAccessibleInterface *answer = Iface(Cell(3, 3));
    QVERIFY(expression->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    expression->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    answer->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(Iface(Control("Panel1"))->text(QAccessible::Value), QStringLiteral("1"));
    QCOMPARE(answer->text(QAccessible::Description), QStringLiteral("результат, решено"));
    QCOMPARE(QApplication::focusWidget(), focused);

    // A cell of a hidden board, and one under the open help box, cannot be pressed.
    QAccessibleInterface *hidden = Iface(Control("GroupBox32"));
    QVERIFY(!hidden->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    hidden->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    Click(Cell(2, 4)); // still the solved pair's selection, which no answer matches
    QCOMPARE(Iface(Control("Panel2"))->text(QAccessible::Value), QStringLiteral("1"));
    Click("BitBtn1");
    QAccessibleInterface *covered = Iface(Cell(1, 0));
    QVERIFY(!covered->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    covered->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    Click(Cell(4, 3)); // the covered expression's answer
    QCOMPARE(Iface(Control("Panel2"))->text(QAccessible::Value), QStringLiteral("2"));
}

// A reader's press clicks a button as the keyboard would, without moving the focus; SetFocus focuses it.
void tst_accessibility::pressingAButtonClicksIt()
{
    Open(edAddition);
    QWidget *focused = QApplication::focusWidget();
    Iface(Control("BitBtn1"))->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(Control("GroupBox29")->width(), kHelpBoxWidth);
    QCOMPARE(QApplication::focusWidget(), focused);
    Iface(Control("BitBtn2"))->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    QCOMPARE(QApplication::focusWidget(), Control("BitBtn2"));
    QVERIFY(Iface(Control("BitBtn2"))->state().focused);
}

void tst_accessibility::announcementsSayWhatHappened_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("said");
    QTest::newRow("right answer") << QStringList{"0,0", "3,3"} << "верно, выполнено 1, ошибки 0";
    QTest::newRow("wrong answer") << QStringList{"0,0", "4,4"} << "ошибка, выполнено 0, ошибки 1";
    QTest::newRow("wrong after right") << QStringList{"0,0", "3,3", "4,4"} << "ошибка, выполнено 1, ошибки 1";
    QTest::newRow("task started") << QStringList{"0,0", "3,3", "BitBtn4"}
                                  << "задание 2, выполнено 0, ошибки 0";
    QTest::newRow("task restarted") << QStringList{"0,0", "4,4", "BitBtn3"}
                                    << "задание 1, выполнено 0, ошибки 0";
    QTest::newRow("expression chosen") << QStringList{"0,0"} << "выбрано 4,7 + 5,8";
    QTest::newRow("expression chosen by its label") << QStringList{"Label4"} << "выбрано 16 + 4,2";
    QTest::newRow("another expression chosen after an answer")
        << QStringList{"0,0", "3,3", "0,2"} << "выбрано 5,4 + 13,691";
    QTest::newRow("expression chosen after a restart, as shown then")
        << QStringList{"BitBtn3", "1,1"} << "выбрано 0,823 + 0,729";
    QTest::newRow("help opened") << QStringList{"BitBtn1"} << QString::fromUtf8(kHelpText.data());
    QTest::newRow("help closed") << QStringList{"BitBtn1", "BitBtn2"} << "справка закрыта";
}

// After each act of the pupil the window's notification is named by what happened, which it says at that
// moment, and comes into sight once.
void tst_accessibility::announcementsSayWhatHappened()
{
    QFETCH(QStringList, clicks);
    QFETCH(QString, said);
    Open(edAddition);
    QAccessibleInterface *window = Iface(m_form.get());
    QAccessibleInterface *notification = window->child(window->childCount() - 1);
    QVERIFY(notification != nullptr);
    QCOMPARE(notification->role(), QAccessible::Notification);
    QVERIFY(notification->rect().isEmpty());
    QCOMPARE(notification->parent(), window);
    for (const QString &step : std::as_const(clicks)) {
        QCoreApplication::processEvents();
        g_announced.clear();
        Click(step.toLatin1().constData());
    }
    QTRY_COMPARE(AnnouncedCount(notification->object(), QAccessible::ObjectShow), 1);
    // Shown texts are handed to the reader in the form it speaks.
    QCOMPARE(AnnouncedTexts(notification->object(), QAccessible::ObjectShow), QStringList{SpokenForm(said)});
    QCOMPARE(notification->text(QAccessible::Name), SpokenForm(said));
    QCOMPARE(AnnouncedCount(notification->object(), QAccessible::ObjectHide), 1);
}

// Where nothing happened, nothing is said: "?" while the help box is open, "закрыть" while it is closed, and
// a solved expression, which takes no selection.
void tst_accessibility::nothingHappenedNothingSaid()
{
    Open(edAddition);
    QAccessibleInterface *window = Iface(m_form.get());
    QObject *notification = window->child(window->childCount() - 1)->object();
    Click(Cell(0, 0));
    Click(Cell(3, 3));
    Click("BitBtn1");
    QCoreApplication::processEvents();
    g_announced.clear();
    Click(Cell(0, 0)); // solved
    Click("BitBtn1");  // already open
    QCoreApplication::processEvents();
    QCOMPARE(AnnouncedCount(notification, QAccessible::ObjectShow), 0);

    Click("BitBtn2");
    QCoreApplication::processEvents();
    g_announced.clear();
    // The focus stays on the "закрыть" just pressed, whose box is now hidden: Space presses it again.
    QCOMPARE(QApplication::focusWidget(), Control("BitBtn2"));
    QTest::keyClick(Control("BitBtn2"), Qt::Key_Space);
    QCoreApplication::processEvents();
    QCOMPARE(Iface(Control("Panel1"))->text(QAccessible::Value), QStringLiteral("1")); // nothing restarted
    QCOMPARE(AnnouncedCount(notification, QAccessible::ObjectShow), 0);
}

// A counter's text is its count, which a reader presents where it would not present a value.
void tst_accessibility::countersOfferTheirCountAsText()
{
    Open(edAddition);
    QAccessibleTextInterface *done = Iface(Control("Panel1"))->textInterface();
    QVERIFY(done != nullptr);
    QCOMPARE(done->text(0, done->characterCount()), QStringLiteral("0"));
    for (const char *step :
         {"0,0", "3,3", "0,1", "4,4", "0,2", "3,4", "1,0", "4,2", "1,1", "4,3", "2,0", "2,4"})
        Click(step);
    QCOMPARE(done->text(0, done->characterCount()), QStringLiteral("2"));
    QVERIFY(Iface(Control("Label16"))->textInterface() == nullptr);
    QVERIFY(Iface(Cell(0, 0))->textInterface() == nullptr);
}

// What nobody can see has no place on the screen, so that the never-shown "закрыть" is not taken for the
// shown one; the Tab stops stay.
void tst_accessibility::unseenControlsHaveNoPlace()
{
    Open(edAddition);
    QVERIFY(Iface(Control("BitBtn7"))->rect().isEmpty());
    QVERIFY(Iface(Control("BitBtn2"))->rect().isEmpty());
    QVERIFY(Iface(Control("GroupBox32"))->rect().isEmpty());
    QCOMPARE(Iface(Cell(1, 0))->rect(), QRect(Center(Cell(1, 0)) - QPoint(79, 49), QSize(160, 100)));
    Click("BitBtn1");
    QCOMPARE(Iface(Control("BitBtn2"))->rect().size(), QSize(102, 30));
    QVERIFY(Iface(Control("BitBtn7"))->rect().isEmpty());
    QVERIFY(Iface(Cell(1, 0))->rect().isEmpty());
    QVERIFY(Control("BitBtn7")->focusPolicy() & Qt::TabFocus);
}

// A control that comes into sight is offered under a new identity, its old one destroyed, so that a reader
// keeps nothing it cached while the control was hidden; one that goes out of sight keeps its identity.
void tst_accessibility::controlsComingIntoSightAreMadeAnew()
{
    Open(edAddition);
    QWidget *shown = Control("GroupBox32"); // task 2's cell at 0,0
    QWidget *hidden = Cell(0, 0);
    const QAccessible::Id before = QAccessible::uniqueId(Iface(shown));
    const QAccessible::Id kept = QAccessible::uniqueId(Iface(hidden));
    g_announced.clear();
    Click("BitBtn4");
    QVERIFY(QAccessible::uniqueId(Iface(shown)) != before);
    QCOMPARE(AnnouncedCount(shown, QAccessible::ObjectDestroyed), 1);
    QCOMPARE(AnnouncedCount(shown, QAccessible::ObjectCreated), 1);
    QCOMPARE(QAccessible::uniqueId(Iface(hidden)), kept);
    QCOMPARE(AnnouncedCount(hidden, QAccessible::ObjectDestroyed), 0);
    QCOMPARE(Iface(Control("GB2"))->child(0)->object(), shown);
}

// Orca shows a notification on a braille display from the labels under it, not from its name: its one
// child is a label without a name, so that nothing more is spoken, whose text is the message as the window
// shows its numbers, digits and all.
void tst_accessibility::notificationHoldsItsTextForBraille()
{
    QFETCH(QStringList, clicks);
    QFETCH(QString, said);
    Open(edAddition);
    QAccessibleInterface *window = Iface(m_form.get());
    QAccessibleInterface *notification = window->child(window->childCount() - 1);
    for (const QString &step : std::as_const(clicks)) {
        QCoreApplication::processEvents();
        g_announced.clear();
        Click(step.toLatin1().constData());
    }
    QTRY_COMPARE(AnnouncedCount(notification->object(), QAccessible::ObjectShow), 1);
    QCOMPARE(notification->childCount(), 1);
    QAccessibleInterface *text = notification->child(0);
    QVERIFY(text != nullptr);
    QCOMPARE(notification->indexOfChild(text), 0);
    QCOMPARE(text->parent()->object(), notification->object());
    QCOMPARE(text->role(), QAccessible::StaticText);
    QCOMPARE(text->text(QAccessible::Name), QString());
    QCOMPARE(text->text(QAccessible::Description), QString());
    QVERIFY(!text->state().invisible);
    QCOMPARE(text->childCount(), 0);
    QVERIFY(text->textInterface() != nullptr);
    // Its words stand apart by no-break spaces, which liblouis shows as blank cells.
    const QString shown = text->textInterface()->text(0, text->textInterface()->characterCount());
    QVERIFY(!shown.contains(QLatin1Char(' ')));
    QCOMPARE(QString(shown).replace(QChar(0x00A0), QLatin1Char(' ')), said);
    // Orca would leave out a label whose text is part of the notification's name.
    QVERIFY(!notification->text(QAccessible::Name).contains(shown));
}

// The chosen expression, which the board does not show, reports itself selected and says so in its
// description, until another is chosen, it is solved or the task starts again; each change is sent on the
// cells it concerns.
void tst_accessibility::chosenExpressionIsSelected()
{
    Open(edAddition);
    const auto chosen = [this](int row, int col) {
        QAccessibleInterface *cell = Iface(Cell(row, col));
        const bool selected = cell->state().selected;
        const bool described = cell->text(QAccessible::Description).endsWith(QStringLiteral(", выбрано"));
        if (selected != described)
            qWarning("selected state and description disagree at %d,%d", row, col);
        return selected && described;
    };
    for (const TTask1Cell &cell : kTask1Cells) {
        QCOMPARE(Iface(Cell(cell.Row, cell.Col))->state().selectable,
                 KindOf(cell) == QStringLiteral("выражение"));
        QVERIFY(!chosen(cell.Row, cell.Col));
    }
    Click(Cell(0, 0));
    QVERIFY(chosen(0, 0));
    QCOMPARE(AnnouncedCount(Cell(0, 0), QAccessible::StateChanged), 1);

    g_announced.clear();
    Click(Cell(0, 1));
    QVERIFY(!chosen(0, 0));
    QVERIFY(chosen(0, 1));
    for (QWidget *box : {Cell(0, 0), Cell(0, 1)}) {
        QCOMPARE(AnnouncedCount(box, QAccessible::StateChanged), 1);
        QCOMPARE(AnnouncedCount(box, QAccessible::DescriptionChanged), 1);
    }
    QCOMPARE(AnnouncedTexts(Cell(0, 1), QAccessible::DescriptionChanged), QStringList{"выражение, выбрано"});

    // A wrong answer keeps the selection; the right one ends it.
    Click(Cell(3, 3));
    QVERIFY(chosen(0, 1));
    g_announced.clear();
    Click(Cell(4, 4));
    QVERIFY(!chosen(0, 1));
    QCOMPARE(Iface(Cell(0, 1))->text(QAccessible::Description), QStringLiteral("выражение, решено"));
    QCOMPARE(AnnouncedCount(Cell(0, 1), QAccessible::StateChanged), 1);
    QCOMPARE(AnnouncedTexts(Cell(0, 1), QAccessible::DescriptionChanged), QStringList{"выражение, решено"});

    Click(Cell(1, 0));
    QVERIFY(chosen(1, 0));
    Click("BitBtn3");
    QVERIFY(!chosen(1, 0));
    QCOMPARE(Iface(Cell(1, 0))->text(QAccessible::Description), QStringLiteral("выражение"));
}

// "?", which espeak-ng says nothing for, is named by the heading of its box, and the heading, whose text is
// then the button's name, is left out of the box as a cell's label is left out of the cell.
void tst_accessibility::helpButtonIsNamedByItsHeading()
{
    Open(edAddition);
    QAccessibleInterface *box = Iface(Control("GroupBox28"));
    QCOMPARE(Iface(Control("BitBtn1"))->text(QAccessible::Name), LabelOf(Control("GroupBox28"))->Caption());
    QStringList children;
    for (int i = 0; i < box->childCount(); ++i)
        children << box->child(i)->object()->objectName();
    QCOMPARE(children, (QStringList{"Image11", "BitBtn1"}));
    // Buttons with a word in their caption keep it, and the help box's heading stays.
    QCOMPARE(Iface(Control("BitBtn2"))->text(QAccessible::Name), QStringLiteral("закрыть"));
    QCOMPARE(Iface(Control("GroupBox29"))->childCount(), 3);
}

QTEST_MAIN(tst_accessibility)
#include "tst_accessibility.moc"
