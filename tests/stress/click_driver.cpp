// SPDX-License-Identifier: GPL-3.0-or-later
// A long pupil's session in the real window, for the memory and sanitizer runs: the program's own start-up
// (TApplication, Form1, the message loop), a given number of mouse clicks spread over the board and the side
// panel, then one solved task, checked, and "выход". Clicks go in through the window's platform window, so
// they are routed to the control under the pointer exactly as a pupil's are.
//
//   stress_clicks add|sub CLICKS [SEED]
//
// Exit code 0 only if the loop ended because "выход" closed the window and the solved task looks right.

#include "application.h"
#include "group_box.h"
#include "label.h"
#include "panel.h"
#include "program.h"
#include "unit1.h"

#include <cstdio>
#include <cstdlib>
#include <QPoint>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kExposeTimeoutMs = 120000; // valgrind on a loaded machine starts slowly

QPoint CellOrigin(TCellPos pos)
{
    return {16 + 164 * pos.Col, 52 + 102 * pos.Row};
}

// A point on the text of the cell's label and one on the bare box.
QPoint CellLabelPoint(TCellPos pos)
{
    return CellOrigin(pos) + QPoint(80, 50);
}

QPoint CellBarePoint(TCellPos pos)
{
    return CellOrigin(pos) + QPoint(20, 85);
}

QPoint CentreOf(const TForm1 &form, std::string_view control)
{
    const QWidget *widget = form.findChild<QWidget *>(ToQString(control));
    if (widget == nullptr) {
        std::fprintf(stderr, "stress_clicks: no control %.*s\n", static_cast<int>(control.size()),
                     control.data());
        std::exit(2);
    }
    // Its own rectangle, also when a zero-width parent hides it: a click there then lands on what lies below.
    return widget->parentWidget()->mapTo(&form, widget->geometry().center());
}

std::vector<QPoint> Targets(const TForm1 &form)
{
    std::vector<QPoint> targets;
    for (int row = 0; row < kBoardSize; ++row) {
        for (int col = 0; col < kBoardSize; ++col) {
            targets.push_back(CellLabelPoint({row, col}));
            targets.push_back(CellBarePoint({row, col}));
        }
    }
    // Buttons and the controls that must ignore clicks; "выход" is left for the end.
    for (std::string_view name : {"BitBtn1", "BitBtn2", "BitBtn3", "BitBtn4", "BitBtn5", "Panel1", "Panel2",
                                  "Image11", "Label13", "Label14", "Label15", "Label44"}) {
        if (form.findChild<QWidget *>(ToQString(name)) != nullptr)
            targets.push_back(CentreOf(form, name));
    }
    targets.push_back({20, 36}); // a task panel's caption line
    return targets;
}

// The count a counter shows, as the pupil reads it.
int Shown(const TForm1 &form, std::string_view counter)
{
    return form.findChild<const TPanel *>(ToQString(counter))->Caption().toInt();
}

// The task whose board is shown: its panel is the one of full width.
int ShownTask(const TForm1 &form)
{
    for (int task = 1; task <= kTaskCount; ++task)
        if (form.findChild<QWidget *>(ToQString("GB" + std::to_string(task)))->width() > 0)
            return task;
    std::fprintf(stderr, "stress_clicks: no task panel is shown\n");
    std::exit(2);
}

bool Expect(bool ok, const char *what)
{
    if (!ok)
        std::fprintf(stderr, "stress_clicks: %s\n", what);
    return ok;
}

// Closes the help box, restarts task 1 and solves it pair by pair, then checks the counters and every solved
// cell.
bool SolveTaskOne(TForm1 &form, const TExerciseSet &set, QWindow *window)
{
    const TTaskSheet &task = set.Task(1);
    // With the help box closed this lands on a blank cell, which ignores it.
    QTest::mouseClick(window, Qt::LeftButton, {}, CentreOf(form, "BitBtn2"));
    QTest::mouseClick(window, Qt::LeftButton, {}, CentreOf(form, "BitBtn3"));
    for (const TTaskPair &pair : task.Pairs) {
        QTest::mouseClick(window, Qt::LeftButton, {}, CellLabelPoint(pair.ExpressionPos));
        QTest::mouseClick(window, Qt::LeftButton, {}, CellBarePoint(pair.AnswerPos));
    }

    bool ok = true;
    const auto *done = form.findChild<const TPanel *>("Panel1");
    const auto *errors = form.findChild<const TPanel *>("Panel2");
    ok &= Expect(done->Caption() == QStringLiteral("6"), "six right answers are not counted as 6");
    ok &= Expect(errors->Caption() == QStringLiteral("0"), "a solved task shows errors");
    for (const TTaskPair &pair : task.Pairs) {
        const auto *expression = form.findChild<const TGroupBox *>(ToQString(pair.ExpressionBox));
        const auto *answer = form.findChild<const TGroupBox *>(ToQString(pair.AnswerBox));
        ok &= Expect(expression->Color() == clInactiveCaption, "a solved expression cell keeps its colour");
        ok &= Expect(answer->Color() == clBtnFace, "a solved answer cell keeps its colour");
        ok &= Expect(form.findChild<const TLabel *>(ToQString(pair.ExpressionLabel))->Caption().isEmpty(),
                     "a solved expression keeps its text");
        ok &= Expect(form.findChild<const TLabel *>(ToQString(pair.AnswerLabel))->Caption().isEmpty(),
                     "a solved answer keeps its text");
    }
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3 || (std::string_view(argv[1]) != "add" && std::string_view(argv[1]) != "sub")) {
        std::fprintf(stderr, "usage: stress_clicks add|sub CLICKS [SEED]\n");
        return 2;
    }
    const bool addition = std::string_view(argv[1]) == "add";
    const TExerciseSet &set = addition ? ExerciseSetOf<edAddition>() : ExerciseSetOf<edSubtraction>();
    const long clicks = std::strtol(argv[2], nullptr, 10);
    const unsigned long seed = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 1;

    // The program's own three steps; only the message loop gets company.
    TApplication application(argv[0]);
    application.Initialize();
    PresentProgram();
    application.CreateForm(Form1, set);

    bool checked = false;
    long sent = 0;
    long rights = 0;
    long wrongs = 0;
    int shownTask = 0;
    QTimer::singleShot(0, Form1, [&] {
        QWindow *window = Form1->windowHandle();
        if (window == nullptr || !QTest::qWaitForWindowExposed(window, kExposeTimeoutMs)) {
            std::fprintf(stderr, "stress_clicks: the window was never shown\n");
            std::exit(2);
        }
        const std::vector<QPoint> targets = Targets(*Form1);
        std::minstd_rand random(static_cast<std::minstd_rand::result_type>(seed));
        std::uniform_int_distribution<std::size_t> pickTarget(0, targets.size() - 1);
        std::uniform_int_distribution<int> pickTag(1, kPairCount);
        std::uniform_int_distribution<int> percent(0, 99);
        const auto click = [&](QPoint at, bool twice) {
            const int done = Shown(*Form1, "Panel1"), errors = Shown(*Form1, "Panel2");
            if (twice)
                QTest::mouseDClick(window, Qt::LeftButton, {}, at);
            else
                QTest::mouseClick(window, Qt::LeftButton, {}, at);
            rights += Shown(*Form1, "Panel1") > done;
            wrongs += Shown(*Form1, "Panel2") > errors;
            ++sent;
        };
        while (sent < clicks) {
            const int move = percent(random);
            if (move < 30 && sent + 1 < clicks) {
                // A pupil who knows the answer: an expression, then its own result.
                const TTaskPair &pair = set.Task(ShownTask(*Form1)).Pair(pickTag(random));
                click(CellLabelPoint(pair.ExpressionPos), false);
                click(CellBarePoint(pair.AnswerPos), false);
            } else {
                // Anywhere; now and then a double-click, whose path must hold up as well.
                click(targets[pickTarget(random)], move >= 95);
            }
        }
        shownTask = ShownTask(*Form1);
        checked = SolveTaskOne(*Form1, set, window);
        QTest::mouseClick(window, Qt::LeftButton, {}, CentreOf(*Form1, "BitBtn6"));
    });

    const int rc = application.Run();
    std::printf(
        "stress_clicks: %s, %ld clicks: %ld right and %ld wrong answers, task %d shown at the end; loop "
        "ended with %d, solved task %s\n",
        argv[1], sent, rights, wrongs, shownTask, rc, checked ? "right" : "WRONG");
    return rc == 0 && checked && sent == clicks ? 0 : 1;
}
