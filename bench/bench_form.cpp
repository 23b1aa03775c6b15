// SPDX-License-Identifier: GPL-3.0-or-later
// What the window costs inside the process, on Qt's offscreen platform: building it and rendering it once,
// against the empty reference window, and a pupil's click on a cell with the repaint it causes.
//
//   kvarn_bench_form [--smoke] [Qt Test options]
//
// --smoke runs every measurement once, so that CI sees them work without waiting for figures.

#include "panel.h"
#include "reference_form.h"
#include "unit1.h"

#include <algorithm>
#include <cmath>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <vector>

namespace {

bool smoke = false;

enum class TWindowKind
{
    Reference,
    Addition,
    Subtraction,
};

std::unique_ptr<QWidget> NewWindow(TWindowKind kind)
{
    switch (kind) {
    case TWindowKind::Reference:
        return NewReferenceWindow();
    case TWindowKind::Addition:
        return std::make_unique<TForm1>(ExerciseSetOf<edAddition>());
    case TWindowKind::Subtraction:
        return std::make_unique<TForm1>(ExerciseSetOf<edSubtraction>());
    }
    return nullptr;
}

// Built and drawn once, as the first frame is: every control painted into an image of the window's size.
QImage BuildAndRender(TWindowKind kind)
{
    const auto window = NewWindow(kind);
    QImage frame(window->size(), QImage::Format_RGB32);
    window->render(&frame);
    return frame;
}

struct TSummary
{
    double Median = 0;
    double P99 = 0;
    double Min = 0;
    double Max = 0;
};

TSummary Summarize(std::vector<double> samples)
{
    if (samples.empty())
        return {};
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double q) {
        const auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(samples.size())));
        return samples[std::clamp<std::size_t>(rank, 1, samples.size()) - 1];
    };
    const std::size_t n = samples.size();
    const double median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
    return {median, at(0.99), samples.front(), samples.back()};
}

double ElapsedMs(const QElapsedTimer &timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Counts paint events of the controls it watches, to show that a click's repaint happened inside what was
// timed.
class TPaintCounter : public QObject
{
public:
    int Paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++Paints;
        return false;
    }
};

} // namespace

class TFormBenchmark : public QObject
{
    Q_OBJECT

private slots:
    void buildAndRender_data();
    void buildAndRender();
    void buildAndRenderSideBySide();
    void clickCell();
};

void TFormBenchmark::buildAndRender_data()
{
    QTest::addColumn<TWindowKind>("kind");
    QTest::newRow("reference") << TWindowKind::Reference;
    QTest::newRow("kvarn_add") << TWindowKind::Addition;
    QTest::newRow("kvarn_sub") << TWindowKind::Subtraction;
}

void TFormBenchmark::buildAndRender()
{
    // A frame of the window's size comes out, or nothing was measured.
    QFETCH(TWindowKind, kind);
    QImage frame;
    QBENCHMARK
    {
        frame = BuildAndRender(kind);
    }
    QCOMPARE(frame.size(), QSize(1037, 573));
}

void TFormBenchmark::buildAndRenderSideBySide()
{
    // The windows take turns, so that a noisy neighbour slows all of them alike; figures are ratios.
    const int rounds = smoke ? 1 : 40;
    const TWindowKind kinds[] = {TWindowKind::Reference, TWindowKind::Addition, TWindowKind::Subtraction};
    const char *names[] = {"reference", "kvarn_add", "kvarn_sub"};
    std::vector<double> samples[3];
    // The first build in a process also loads fonts and styles: kept out, that is the start-up's business.
    for (const TWindowKind kind : kinds)
        BuildAndRender(kind);
    for (int round = 0; round < rounds; ++round) {
        for (int k = 0; k < 3; ++k) {
            QElapsedTimer timer;
            timer.start();
            const QImage frame = BuildAndRender(kinds[k]);
            samples[k].push_back(ElapsedMs(timer));
            QCOMPARE(frame.size(), QSize(1037, 573));
        }
    }
    const TSummary reference = Summarize(samples[0]);
    for (int k = 0; k < 3; ++k) {
        const TSummary s = Summarize(samples[k]);
        qInfo("build+render %-9s median %8.3f ms  min-max %8.3f-%8.3f ms  ratio %5.2f  (%d rounds)", names[k],
              s.Median, s.Min, s.Max, s.Median / reference.Median, rounds);
    }
}

void TFormBenchmark::clickCell()
{
    // What a pupil's click costs in the shown window: the press and release through the window, the handler,
    // and the repaint of what changed. Each sample is QTest::mouseClick on the window at the cell's centre
    // followed by QCoreApplication::processEvents(), which delivers the pending update request: the changed
    // controls are painted into the backing store and it is flushed.
    const int wanted = smoke ? 18 : 1000;
    TForm1 form(ExerciseSetOf<edAddition>());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCoreApplication::processEvents();
    QWindow *window = form.windowHandle();
    QVERIFY(window != nullptr);

    const TTaskSheet &task = ExerciseSetOf<edAddition>().Task(1);
    const auto centreOf = [&](std::string_view name) {
        QWidget *control = form.findChild<QWidget *>(ToQString(name));
        return control->mapTo(&form, control->rect().center());
    };
    const QPoint restart = centreOf("BitBtn3");
    // The counts as the window shows them.
    const auto done = [&form] { return form.findChild<TPanel *>("Panel1")->Caption().toInt(); };
    const auto errors = [&form] { return form.findChild<TPanel *>("Panel2")->Caption().toInt(); };

    TPaintCounter counter;
    const auto watchAll = [&](bool on) {
        for (QWidget *child : form.findChildren<QWidget *>()) {
            if (on)
                child->installEventFilter(&counter);
            else
                child->removeEventFilter(&counter);
        }
    };

    enum
    {
        Select,
        Wrong,
        Right,
        KindCount
    };
    std::vector<double> byKind[KindCount];
    std::vector<double> all;
    std::vector<double> restarts;
    const auto timedClick = [&](QPoint pos, std::vector<double> *samples) {
        QElapsedTimer timer;
        timer.start();
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, pos);
        QCoreApplication::processEvents();
        const double ms = ElapsedMs(timer);
        if (samples != nullptr) {
            samples->push_back(ms);
            all.push_back(ms);
        }
        return ms;
    };

    // One round first with every control watched: each click that changes the board must have been painted
    // by the time processEvents returns, or the samples would leave the repaint out.
    bool checked = false;
    while (static_cast<int>(all.size()) < wanted) {
        const bool check = !checked;
        if (check)
            watchAll(true);
        for (const TTaskPair &pair : task.Pairs) {
            // Wrong first, while the previous pair (solved, or none) is still selected: a solved pair's own
            // answer would take no click.
            const int errorsBefore = errors();
            const int beforeWrong = counter.Paints;
            timedClick(centreOf(pair.AnswerBox), check ? nullptr : &byKind[Wrong]);
            QCOMPARE(errors(), errorsBefore + 1);
            if (check)
                QVERIFY(counter.Paints > beforeWrong);
            const int before = counter.Paints;
            timedClick(centreOf(pair.ExpressionBox), check ? nullptr : &byKind[Select]);
            if (check)
                QCOMPARE(counter.Paints, before); // the selection is not shown
            const int beforeRight = counter.Paints;
            timedClick(centreOf(pair.AnswerBox), check ? nullptr : &byKind[Right]);
            if (check)
                QVERIFY(counter.Paints > beforeRight);
        }
        QCOMPARE(done(), kPairCount);
        restarts.push_back(timedClick(restart, nullptr));
        QCOMPARE(done(), 0);
        if (check) {
            watchAll(false);
            checked = true;
            restarts.clear();
        }
    }

    const char *kindNames[] = {"select an expression", "a wrong answer", "a right answer"};
    const TSummary total = Summarize(all);
    qInfo("click on a cell, all        median %7.4f ms  p99 %7.4f ms  max %7.4f ms  (%zu clicks)",
          total.Median, total.P99, total.Max, all.size());
    for (int k = 0; k < KindCount; ++k) {
        const TSummary s = Summarize(byKind[k]);
        qInfo("  %-24s median %7.4f ms  p99 %7.4f ms  max %7.4f ms  (%zu clicks)", kindNames[k], s.Median,
              s.P99, s.Max, byKind[k].size());
    }
    const TSummary whole = Summarize(restarts);
    qInfo("task button (whole board) median %7.4f ms  p99 %7.4f ms  max %7.4f ms  (%zu clicks)", whole.Median,
          whole.P99, whole.Max, restarts.size());
}

int main(int argc, char **argv)
{
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--smoke")
            smoke = true;
        else
            args.push_back(argv[i]);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    QApplication application(count, args.data());
    TFormBenchmark benchmark;
    return QTest::qExec(&benchmark, count, args.data());
}

#include "bench_form.moc"
