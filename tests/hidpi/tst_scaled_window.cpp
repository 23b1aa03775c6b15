// SPDX-License-Identifier: GPL-3.0-or-later
// The window built smaller than designed, for a screen too small for it: the factor that fits a screen, and
// the window at a chosen factor, on Qt's offscreen platform. CTest runs it at QT_SCALE_FACTOR 1 and 2, so
// that the owl is seen chosen by the factor times the screen's density, and at font resolutions of 96, 120
// and 144 dots per inch (QT_FONT_DPI with Qt's own scaling off, as a desktop's font setting gives them).

#include "application.h"
#include "bit_btn.h"
#include "cells.h"
#include "fonts.h"
#include "group_box.h"
#include "image.h"
#include "label.h"
#include "panel.h"
#include "screen_fit.h"
#include "test_support.h"
#include "unit1.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QProcess>
#include <QSet>
#include <QtTest>

namespace {

const QSize kClient(1037, 573);
const QSize kFrame(10, 47);

// The rule the window is built by, as designed: an edge at a designed distance d from its parent's lands
// at d times the factor, rounded; a size is the distance between its two edges.
int ScaledEdge(int designed, qreal factor)
{
    return static_cast<int>(std::floor(designed * factor + 0.5));
}

QRect ScaledRect(const QRect &designed, qreal factor)
{
    const int left = ScaledEdge(designed.left(), factor);
    const int top = ScaledEdge(designed.top(), factor);
    return {left, top, ScaledEdge(designed.left() + designed.width(), factor) - left,
            ScaledEdge(designed.top() + designed.height(), factor) - top};
}

// A designed point of the window, where it lands in the window built at the factor.
QPoint ScaledPoint(QPoint designed, qreal factor)
{
    return {ScaledEdge(designed.x(), factor), ScaledEdge(designed.y(), factor)};
}

QPoint Centre(const QRect &rect)
{
    return rect.topLeft() + QPoint(rect.width() / 2, rect.height() / 2);
}

// The controls the pupil clicks, in designed window coordinates.
const QRect kTask2Button(854, 390, 169, 30);
const QRect kHelpButton(862, 84, 30, 30);

void AddFactorRows(bool withEditions)
{
    if (withEditions)
        AddEditionColumn();
    QTest::addColumn<qreal>("factor");
    // A 1024 x 600 netbook's, an 800 x 600 screen's and a small one.
    for (const qreal factor : {553.0 / 573, 0.75, 0.55}) {
        if (!withEditions) {
            QTest::addRow("%.3f", factor) << factor;
            continue;
        }
        for (const TEdition edition : kEditions)
            QTest::addRow("%s at %.3f", EditionName(edition), factor) << edition << factor;
    }
}

// The factors above and 1 : 1, where the fonts are sized in whole pixels.
void AddFactorRowsWithOneToOne()
{
    AddEditionColumn();
    QTest::addColumn<qreal>("factor");
    for (const qreal factor : {1.0, 553.0 / 573, 0.75, 0.55})
        for (const TEdition edition : kEditions)
            QTest::addRow("%s at %.3f", EditionName(edition), factor) << edition << factor;
}

// The window of that edition built at the factor, shown, with all its controls: what the first frame does
// not show (the help box of task 2's panel among it) is built, all at once, once that frame is painted.
std::unique_ptr<TForm1> Shown(TEdition edition, qreal factor)
{
    auto form = std::make_unique<TForm1>(SetOf(edition), factor);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()) ||
        !QTest::qWaitFor([&form] { return form->findChild<QWidget *>("GroupBox57") != nullptr; }))
        return nullptr;
    return form;
}

int DifferingPixels(const QImage &a, const QImage &b, int tolerance)
{
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            differing += qMax(qAbs(qRed(p) - qRed(q)),
                              qMax(qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q)))) > tolerance
                             ? 1
                             : 0;
        }
    }
    return differing;
}

} // namespace

class TstScaledWindow : public QObject
{
    Q_OBJECT

private slots:
    void fitFactor_data();
    void fitFactor();

    void geometry_data() { AddFactorRows(true); }
    void geometry();
    void fonts_data() { AddFactorRows(true); }
    void fonts();
    void textsFitTheirControls_data() { AddFactorRows(true); }
    void textsFitTheirControls();
    void clicks_data() { AddFactorRows(true); }
    void clicks();
    void owl_data() { AddFactorRows(false); }
    void owl();
    void sameAtEveryFontDpi_data() { AddFactorRowsWithOneToOne(); }
    void sameAtEveryFontDpi();
    void builtAgain_data();
    void builtAgain();
};

namespace {

// What the window of that edition built at the factor draws, or a null image if it never showed.
QImage Drawn(TEdition edition, qreal factor)
{
    const auto form = Shown(edition, factor);
    return form ? form->grab().toImage().convertToFormat(QImage::Format_RGB32) : QImage();
}

// The window as drawn by this program run again at 96 dots per inch, which writes it as a PNG.
QImage DrawnAt96Dpi(TEdition edition, qreal factor)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_FONT_DPI", "96");
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QCoreApplication::applicationFilePath(),
                  {"--drawn", EditionName(edition), QString::number(factor, 'g', 17)});
    if (!program.waitForFinished(60000) || program.exitStatus() != QProcess::NormalExit ||
        program.exitCode() != 0)
        return {};
    return QImage::fromData(program.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
}

} // namespace

void TstScaledWindow::fitFactor_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<qreal>("factor");
    QTest::newRow("1280 x 1024: as designed") << QRect(0, 0, 1280, 1024) << 1.0;
    QTest::newRow("1366 x 768: as designed") << QRect(0, 0, 1366, 768) << 1.0;
    QTest::newRow("just large enough: as designed") << QRect(0, 0, 1047, 620) << 1.0;
    QTest::newRow("one pixel too narrow") << QRect(0, 0, 1046, 620) << 1036.0 / 1037;
    QTest::newRow("one pixel too low") << QRect(0, 0, 1047, 619) << 572.0 / 573;
    QTest::newRow("1024 x 600, by its height") << QRect(0, 0, 1024, 600) << 553.0 / 573;
    QTest::newRow("1024 x 768, by its width") << QRect(0, 0, 1024, 768) << 1014.0 / 1037;
    QTest::newRow("800 x 600, by its width") << QRect(0, 0, 800, 600) << 790.0 / 1037;
    QTest::newRow("1024 x 600 less a panel of 32 px") << QRect(0, 32, 1024, 568) << 521.0 / 573;
    QTest::newRow("no room for a window at all") << QRect(0, 0, 40, 50) << kSmallestFitFactor;
}

void TstScaledWindow::fitFactor()
{
    // The largest factor at most 1 with which the window and its frame fit into the area: with it they fit,
    // and with a thousandth more they do not.
    QFETCH(QRect, available);
    QFETCH(qreal, factor);
    const qreal fit = FitFactor(kClient, kFrame, available);
    QCOMPARE(fit, factor);
    if (fit == kSmallestFitFactor)
        return;
    const auto fits = [&](qreal s) {
        return ScaledEdge(kClient.width(), s) + kFrame.width() <= available.width() &&
               ScaledEdge(kClient.height(), s) + kFrame.height() <= available.height();
    };
    QVERIFY(fits(fit));
    if (fit < 1)
        QVERIFY(!fits(fit + 0.001));
}

void TstScaledWindow::geometry()
{
    // Every control stands where its designed edges land at the factor; a label that follows its text keeps
    // its left edge, its top and its height, one that wraps its text its width. The window's one size is the
    // designed one scaled.
    QFETCH(TEdition, edition);
    QFETCH(qreal, factor);
    const auto form = Shown(edition, factor);
    QVERIFY(form);
    const QSize client(ScaledEdge(kClient.width(), factor), ScaledEdge(kClient.height(), factor));
    QCOMPARE(form->size(), client);
    QCOMPARE(form->minimumSize(), client);
    QCOMPARE(form->maximumSize(), client);

    for (const TControlDesc &desc : DescribeControls(SetOf(edition))) {
        const QWidget *control = form->findChild<QWidget *>(ToQString(desc.Name));
        QVERIFY(control != nullptr);
        const QRect expected = ScaledRect(QRect(desc.Left, desc.Top, desc.Width, desc.Height), factor);
        const QRect built = control->geometry();
        const QString name = QString::fromUtf8(desc.Name.data(), static_cast<qsizetype>(desc.Name.size()));
        const QString where = QString("%1 at (%2, %3) %4 x %5, expected (%6, %7) %8 x %9")
                                  .arg(name)
                                  .arg(built.x())
                                  .arg(built.y())
                                  .arg(built.width())
                                  .arg(built.height())
                                  .arg(expected.x())
                                  .arg(expected.y())
                                  .arg(expected.width())
                                  .arg(expected.height());
        QVERIFY2(built.topLeft() == expected.topLeft(), qPrintable(where));
        if (desc.Kind != ckLabel || !desc.AutoSize)
            QVERIFY2(built.width() == expected.width(), qPrintable(where));
        if (!desc.WordWrap)
            QVERIFY2(built.height() == expected.height(), qPrintable(where));
    }
}

void TstScaledWindow::fonts()
{
    // Every font is the designed one, its character height times the factor as a fractional size: the text
    // is drawn at the window's resolution, not in the nearest whole size.
    QFETCH(TEdition, edition);
    QFETCH(qreal, factor);
    const auto form = Shown(edition, factor);
    QVERIFY(form);
    for (const TControlDesc &desc : DescribeControls(SetOf(edition))) {
        if (!desc.Font)
            continue;
        QWidget *control = form->findChild<QWidget *>(ToQString(desc.Name));
        const QFont font = control->font();
        const QFont designed = FontOf(*desc.Font);
        const QString name = QString::fromUtf8(desc.Name.data(), static_cast<qsizetype>(desc.Name.size()));
        QCOMPARE(font.family(), designed.family());
        QCOMPARE(font.italic(), designed.italic());
        // A point is the screen's logical DPI over 72 pixels: that of the control, on which it is drawn.
        const qreal points = FontSpecOf(*desc.Font).Height * factor * 72 / control->logicalDpiY();
        QVERIFY2(qAbs(font.pointSizeF() - points) < 1e-9,
                 qPrintable(QString("%1: %2 pt, expected %3").arg(name).arg(font.pointSizeF()).arg(points)));
        const qreal height = QFontMetricsF(font, control).height();
        const qreal designedHeight = QFontMetricsF(designed, control).height();
        QVERIFY2(
            qAbs(height - designedHeight * factor) <= 1,
            qPrintable(
                QString("%1: a line %2 px high, %3 as designed").arg(name).arg(height).arg(designedHeight)));
    }
}

void TstScaledWindow::textsFitTheirControls()
{
    // Measured in the scaled fonts, every cell's text of every task stays inside its cell, every button's
    // caption inside its button, the side panel's texts inside their groups, the credit line inside the
    // window and the help text above its button.
    QFETCH(TEdition, edition);
    QFETCH(qreal, factor);
    const auto form = Shown(edition, factor);
    QVERIFY(form);
    // The labels that centre their text in their width, as designed.
    QSet<QString> centred;
    for (const TControlDesc &desc : DescribeControls(SetOf(edition)))
        if (desc.Kind == ckLabel && desc.Centered)
            centred.insert(ToQString(desc.Name));
    for (int task = 1; task <= kTaskCount; ++task) {
        form->findChild<TBitBtn *>(std::array{"BitBtn3", "BitBtn4", "BitBtn5"}[task - 1])->click();
        for (const TTaskPair &pair : SetOf(edition).Task(task).Pairs) {
            for (const auto &[boxName, labelName] : {std::pair{pair.ExpressionBox, pair.ExpressionLabel},
                                                     std::pair{pair.AnswerBox, pair.AnswerLabel}}) {
                const QWidget *box = form->findChild<QWidget *>(ToQString(boxName));
                const auto *label = form->findChild<const TLabel *>(ToQString(labelName));
                QVERIFY(box != nullptr && label != nullptr);
                QCOMPARE(label->parentWidget(), box);
                const QFontMetrics metrics = label->fontMetrics();
                const int advance = metrics.horizontalAdvance(label->Caption());
                const int left =
                    label->x() + (centred.contains(label->objectName()) ? (label->width() - advance) / 2 : 0);
                const QString where = QString("%1 \"%2\": text from %3 to %4 and %5 to %6 in a cell %7 x %8")
                                          .arg(label->objectName(), label->Caption())
                                          .arg(left)
                                          .arg(left + advance)
                                          .arg(label->y())
                                          .arg(label->y() + metrics.height())
                                          .arg(box->width())
                                          .arg(box->height());
                QVERIFY2(left > 0 && left + advance < box->width(), qPrintable(where));
                QVERIFY2(label->y() > 0 && label->y() + metrics.height() < box->height(), qPrintable(where));
            }
        }
    }

    for (const char *name : {"BitBtn1", "BitBtn2", "BitBtn3", "BitBtn4", "BitBtn5", "BitBtn6"}) {
        const auto *button = form->findChild<const QPushButton *>(ToQString(name));
        const QFontMetrics metrics = button->fontMetrics();
        QVERIFY2(metrics.horizontalAdvance(button->text()) + 2 < button->width() &&
                     metrics.height() <= button->height(),
                 name);
    }
    for (const char *name : {"Label13", "Label16", "Label17"}) {
        const auto *label = form->findChild<const TLabel *>(ToQString(name));
        const QWidget *group = label->parentWidget();
        QVERIFY2(label->x() + label->fontMetrics().horizontalAdvance(label->Caption()) < group->width(),
                 name);
    }
    const auto *credit = form->findChild<const TLabel *>("Label44");
    QVERIFY(credit->x() + credit->width() < form->width());
    const auto *helpText = form->findChild<const TLabel *>("Label15");
    QVERIFY(helpText->y() + helpText->height() < form->findChild<QWidget *>("BitBtn2")->y());
}

void TstScaledWindow::clicks()
{
    // A pupil clicking where the controls are drawn gets what the same clicks give at 1:1: an expression's
    // label and its answer's bare cell solve the pair, "задание 2" shows task 2 at the panel's scaled width,
    // where a pair is solved again, and "?" opens the help box at its scaled width.
    QFETCH(TEdition, edition);
    QFETCH(qreal, factor);
    const auto form = Shown(edition, factor);
    QVERIFY(form);
    const auto click = [&form](QPoint pos) {
        QWidget *target = form->childAt(pos);
        QVERIFY(target != nullptr);
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(form.get(), pos));
    };
    const auto labelPoint = [factor](int row, int col) {
        return ScaledPoint(CellPoint(row, col, 80, 50), factor);
    };
    const auto barePoint = [factor](int row, int col) {
        return ScaledPoint(CellPoint(row, col, 20, 85), factor);
    };

    const TBoardCell expression = CellOf(1, rlExpression, 1);
    const TBoardCell answer = CellOf(1, rlAnswer, 1);
    QCOMPARE(form->childAt(labelPoint(expression.Row, expression.Col))->objectName(), expression.Label);
    QCOMPARE(form->childAt(barePoint(answer.Row, answer.Col))->objectName(), answer.Box);
    const auto count = [&form](const char *counter) { return form->findChild<TPanel *>(counter)->Caption(); };
    const auto status = [&form](const QString &box) { return CellStatus(form->findChild<TGroupBox *>(box)); };
    click(labelPoint(expression.Row, expression.Col));
    click(barePoint(answer.Row, answer.Col));
    QCOMPARE(count("Panel1"), QString("1"));
    QCOMPARE(count("Panel2"), QString("0"));
    QCOMPARE(status(answer.Box), csSolved);
    QCOMPARE(form->findChild<TLabel *>(answer.Label)->Caption(), QString());

    QCOMPARE(form->childAt(ScaledPoint(Centre(kTask2Button), factor))->objectName(), QString("BitBtn4"));
    click(ScaledPoint(Centre(kTask2Button), factor));
    QCOMPARE(count("Panel1"), QString("0"));
    const int panelWidth = ScaledEdge(8 + 832, factor) - ScaledEdge(8, factor);
    QCOMPARE(form->findChild<QWidget *>("GB2")->width(), panelWidth);
    QCOMPARE(form->findChild<QWidget *>("GB1")->width(), 0);
    QCOMPARE(form->findChild<QWidget *>("GB3")->width(), 0);

    const TBoardCell expression2 = CellOf(2, rlExpression, 4);
    const TBoardCell answer2 = CellOf(2, rlAnswer, 4);
    click(barePoint(expression2.Row, expression2.Col));
    click(labelPoint(answer2.Row, answer2.Col));
    QCOMPARE(count("Panel1"), QString("1"));
    QCOMPARE(status(answer2.Box), csSolved);

    click(ScaledPoint(Centre(kHelpButton), factor));
    QCOMPARE(form->findChild<QWidget *>("GroupBox29")->width(),
             ScaledEdge(16 + 516, factor) - ScaledEdge(16, factor));
}

void TstScaledWindow::builtAgain_data()
{
    AddEditionColumn();
    QTest::addColumn<int>("state");
    // 0: as first shown; 1: a pair solved, a wrong answer red, an expression selected; 2: task 2 shown with a
    // pair solved and the help box open.
    for (const TEdition edition : kEditions)
        for (const int state : {0, 1, 2})
            QTest::addRow("%s, state %d", EditionName(edition), state) << edition << state;
}

void TstScaledWindow::builtAgain()
{
    // A window built at 1:1, then again for an 800 x 600 screen, a 1024 x 600 one and back at 1:1, shows at
    // each step what a window built at that factor from the start shows after the same clicks, pixel for
    // pixel, and keeps the exercise where it was.
    QFETCH(TEdition, edition);
    QFETCH(int, state);
    const auto play = [state](TForm1 &form) {
        const auto click = [&form](const QString &name) {
            QWidget *control = form.findChild<QWidget *>(name);
            QVERIFY(control != nullptr);
            // A box off its label, in its top right corner; anything else in its middle.
            const QPoint at = qobject_cast<TGroupBox *>(control) != nullptr ? QPoint(control->width() - 4, 4)
                                                                            : control->rect().center();
            QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, at);
        };
        if (state == 1) {
            click(CellOf(1, rlExpression, 2).Box);
            click(CellOf(1, rlAnswer, 2).Label);
            click(CellOf(1, rlExpression, 1).Label);
            click(CellOf(1, rlAnswer, 3).Box);
            click(CellOf(1, rlExpression, 4).Box);
        } else if (state == 2) {
            click(QStringLiteral("BitBtn4"));
            click(CellOf(2, rlExpression, 4).Box);
            click(CellOf(2, rlAnswer, 4).Box);
            click(QStringLiteral("BitBtn1"));
        }
    };
    const auto form = Shown(edition, 1);
    QVERIFY(form);
    play(*form);
    const auto counts = [](const TForm1 &shown) {
        return QStringList{shown.findChild<TPanel *>("Panel1")->Caption(),
                           shown.findChild<TPanel *>("Panel2")->Caption()};
    };
    const QStringList before = counts(*form);
    if (state == 1)
        QCOMPARE(before, (QStringList{"1", "1"}));
    for (const qreal factor : {0.75, 553.0 / 573, 1.0}) {
        form->BuildAt(factor);
        const auto fresh = Shown(edition, factor);
        QVERIFY(fresh);
        play(*fresh);
        QCOMPARE(form->size(), fresh->size());
        QCOMPARE(form->minimumSize(), form->maximumSize());
        // Each seen as the active window, where the button clicked last shows the focus.
        const auto seen = [](TForm1 &shown) {
            shown.activateWindow();
            return QTest::qWaitForWindowActive(&shown) ? shown.grab().toImage() : QImage();
        };
        const QImage built = seen(*fresh);
        const QImage rebuilt = seen(*form);
        QVERIFY(!built.isNull() && !rebuilt.isNull());
        if (rebuilt != built) {
            const QString shot =
                QDir::temp().filePath(QStringLiteral("kvarn-built-again-%1.png").arg(factor));
            rebuilt.save(shot);
            QFAIL(qPrintable(QStringLiteral("at %1, %2 pixels differ from a window built so (%3)")
                                 .arg(factor)
                                 .arg(DifferingPixels(rebuilt, built, 0))
                                 .arg(shot)));
        }
        QCOMPARE(counts(*form), before);
    }
    // The expression chosen before is still chosen: its answer is right.
    if (state == 1) {
        QWidget *answer = form->findChild<QWidget *>(CellOf(1, rlAnswer, 4).Box);
        QTest::mouseClick(answer, Qt::LeftButton, Qt::NoModifier, QPoint(answer->width() - 4, 4));
        QCOMPARE(form->findChild<TPanel *>("Panel1")->Caption(), QString::number(before.front().toInt() + 1));
    }
}

void TstScaledWindow::owl()
{
    // The owl fills its scaled place, drawn smoothly from the picture that the factor times the screen's
    // density asks for: the plain one at ratio 1, the @2x one where the product is above 1.
    QFETCH(qreal, factor);
    const auto form = Shown(edAddition, factor);
    QVERIFY(form);
    const auto *image = form->findChild<TImage *>("Image11");
    QVERIFY(image != nullptr);
    const QRect place(image->mapTo(form.get(), QPoint(0, 0)), image->size());
    // Inside the help group inside the side panel, each placed by the rule.
    const QPoint group = ScaledPoint(QPoint(846, 38), factor) + (ScaledPoint(QPoint(8, 14), factor)) +
                         ScaledPoint(QPoint(94, 14), factor);
    QCOMPARE(place, QRect(group, ScaledRect(QRect(94, 14, 67, 78), factor).size()));

    const qreal ratio = form->devicePixelRatioF();
    const bool sharp = factor * ratio > 1;
    QImage expected(sharp ? ":/assets/owl@2x.gif" : ":/assets/owl.gif");
    QImage other(sharp ? ":/assets/owl.gif" : ":/assets/owl@2x.gif");
    QVERIFY(!expected.isNull() && !other.isNull());

    const QPixmap grab = form->grab();
    const QRect device(qRound(place.left() * ratio), qRound(place.top() * ratio),
                       qRound(place.width() * ratio), qRound(place.height() * ratio));
    const QImage shown = grab.toImage().convertToFormat(QImage::Format_RGB32).copy(device);
    const auto drawnThere = [&](const QImage &picture) {
        QPixmap window(grab.size());
        window.setDevicePixelRatio(ratio);
        window.fill(kWhite);
        QPainter painter(&window);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(place), picture);
        painter.end();
        return window.toImage().convertToFormat(QImage::Format_RGB32).copy(device);
    };
    const int fromExpected = DifferingPixels(shown, drawnThere(expected), 8);
    const int fromOther = DifferingPixels(shown, drawnThere(other), 8);
    QVERIFY2(fromExpected <= device.width() * device.height() / 100,
             qPrintable(QString("%1 pixels differ from the owl drawn there").arg(fromExpected)));
    QVERIFY2(fromExpected < fromOther,
             qPrintable(QString("%1 pixels differ from the owl expected, %2 from the other")
                            .arg(fromExpected)
                            .arg(fromOther)));
}

void TstScaledWindow::sameAtEveryFontDpi()
{
    // Whatever resolution the desktop gives fonts, the window is drawn in the same pixels as at 96 dots per
    // inch, built smaller or not: its texts are sized in pixels, as its places are.
    QFETCH(TEdition, edition);
    QFETCH(qreal, factor);
    if (qEnvironmentVariableIsSet("QT_FONT_DPI"))
        QCOMPARE(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY()),
                 qEnvironmentVariableIntValue("QT_FONT_DPI"));
    const QImage shown = Drawn(edition, factor);
    const QImage at96 = DrawnAt96Dpi(edition, factor);
    QVERIFY(!shown.isNull());
    QVERIFY2(!at96.isNull(), "the window at 96 dots per inch was not drawn");
    QCOMPARE(shown.size(), at96.size());
    const int differing = DifferingPixels(shown, at96, 0);
    QVERIFY2(differing == 0, qPrintable(QString("%1 of %2 pixels differ from the window at 96 dots per inch")
                                            .arg(differing)
                                            .arg(shown.width() * shown.height())));
}

// "--drawn EDITION FACTOR" writes what the window draws to standard output as a PNG, for a test run at
// another font resolution to compare with; otherwise the tests run.
int main(int argc, char *argv[])
{
    if (argc == 4 && std::strcmp(argv[1], "--drawn") == 0) {
        QApplication application(argc, argv);
        // As the tests have it.
        application.setAttribute(Qt::AA_Use96Dpi, true);
        const TEdition edition =
            std::strcmp(argv[2], EditionName(edSubtraction)) == 0 ? edSubtraction : edAddition;
        const QImage drawn = Drawn(edition, QString::fromLatin1(argv[3]).toDouble());
        QFile out;
        return !drawn.isNull() && out.open(stdout, QIODevice::WriteOnly) && drawn.save(&out, "PNG") ? 0 : 1;
    }
    QApplication application(argc, argv);
    application.setAttribute(Qt::AA_Use96Dpi, true);
    TstScaledWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scaled_window.moc"
