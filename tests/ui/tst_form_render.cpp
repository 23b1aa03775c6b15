// SPDX-License-Identifier: GPL-3.0-or-later
// What the pupil sees of the window before anything is clicked, read from its rendered pixels in both
// editions: the colours of the cells and of the white around them, the frames, where the texts stand and in
// which colour, the counters, the owl, and that boxes of width 0 show nothing. The expected places and
// colours are the window's design written out by hand, in window coordinates.

#include "image.h"
#include "picture.h"
#include "test_support.h"
#include "unit1.h"

#include <algorithm>
#include <memory>
#include <QAbstractButton>
#include <QtTest>

namespace {

constexpr int kSize = 5;

// The twelve labels of the task-1 board.
std::vector<TBoardCell> Task1Labels()
{
    std::vector<TBoardCell> labels;
    for (const TCellRole role : {rlExpression, rlAnswer})
        for (int tag = 1; tag <= kPairCount; ++tag)
            labels.push_back(CellOf(1, role, tag));
    return labels;
}

QImage Shot(QWidget &widget)
{
    const QPixmap pixmap = widget.grab();
    // One pixel per pixel: the offscreen screen has a device pixel ratio of 1.
    if (pixmap.devicePixelRatio() != 1.0)
        return {};
    return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
}

bool IsInk(const QColor &color)
{
    return qGray(color.rgb()) < 128;
}

// The smallest rectangle holding every text-dark pixel of area; empty when there is none.
QRect InkBounds(const QImage &image, const QRect &area)
{
    QRect bounds;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (IsInk(image.pixelColor(x, y)))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// The pixel of area with the least light: where a text is drawn at full strength, its colour.
QColor DarkestPixel(const QImage &image, const QRect &area)
{
    QColor darkest = kWhite;
    int least = 3 * 255 + 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor color = image.pixelColor(x, y);
            const int light = color.red() + color.green() + color.blue();
            if (light < least) {
                least = light;
                darkest = color;
            }
        }
    }
    return darkest;
}

int CountPixels(const QImage &image, const QRect &area, const QColor &color)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixelColor(x, y) == color ? 1 : 0;
    return count;
}

// The four one-pixel edges of rect without its corners.
QList<QRect> Edges(const QRect &rect)
{
    return {QRect(rect.left() + 1, rect.top(), rect.width() - 2, 1),
            QRect(rect.left() + 1, rect.bottom(), rect.width() - 2, 1),
            QRect(rect.left(), rect.top() + 1, 1, rect.height() - 2),
            QRect(rect.right(), rect.top() + 1, 1, rect.height() - 2)};
}

} // namespace

class TstFormRender : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void cells_data();
    void cells();
    void whiteSurfaces_data();
    void whiteSurfaces();
    void cellTexts_data();
    void cellTexts();
    void panelCaption_data();
    void panelCaption();
    void counters_data();
    void counters();
    void textColours_data();
    void textColours();
    void owl_data();
    void owl();
    void zeroWidthBoxesShowNothing_data();
    void zeroWidthBoxesShowNothing();
    void openHelpBox_data();
    void openHelpBox();

private:
    TForm1 &Form(TEdition edition) { return *m_forms[edition == edAddition ? 0 : 1]; }
    const QImage &ShotOf(TEdition edition) const { return m_shots[edition == edAddition ? 0 : 1]; }

    std::unique_ptr<TForm1> m_forms[2];
    QImage m_shots[2];
};

void TstFormRender::initTestCase()
{
    // The first view of each window, as shown and never touched.
    m_forms[0] = std::make_unique<TForm1>(ExerciseSetOf<edAddition>());
    m_forms[1] = std::make_unique<TForm1>(ExerciseSetOf<edSubtraction>());
    for (int i = 0; i < 2; ++i) {
        m_forms[i]->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_forms[i].get()));
        m_shots[i] = Shot(*m_forms[i]);
        QCOMPARE(m_shots[i].size(), QSize(1037, 573));
    }
}

void TstFormRender::cells_data()
{
    AddCellRows();
}

void TstFormRender::cells()
{
    // Every cell of the shown board is filled to its frame with its exact colour (expressions clBtnFace,
    // answers clInactiveCaption, blanks white), its label has no background of its own, and a frame line runs
    // along its whole outer edge.
    QFETCH(TEdition, edition);
    QFETCH(int, row);
    QFETCH(int, col);
    const QImage &shot = ShotOf(edition);
    const QRect cell = CellRect(row, col);
    const QColor fill = FillOf(RoleOf(row, col));

    for (const QPoint &inside : {cell.topLeft() + QPoint(4, 4), cell.topRight() + QPoint(-4, 4),
                                 cell.bottomLeft() + QPoint(4, -4), cell.bottomRight() + QPoint(-4, -4),
                                 cell.topLeft() + QPoint(1, 1), cell.bottomRight() - QPoint(1, 1)})
        QCOMPARE(shot.pixelColor(inside), fill);
    // Above the digits, the top rows of the label's line show the cell's colour.
    const QString label = FirstOtherPixel(shot, QRect(cell.left() + 1, cell.top() + 39, 158, 2), fill);
    QVERIFY2(label.isEmpty(), qPrintable(label));
    // Between the frame and the text, the whole cell shows its colour.
    for (const QRect &band : {QRect(cell.left() + 1, cell.top() + 1, 158, 38),
                              QRect(cell.left() + 1, cell.top() + 62, 158, 37)}) {
        const QString other = FirstOtherPixel(shot, band, fill);
        QVERIFY2(other.isEmpty(), qPrintable(other));
    }
    for (const QRect &edge : Edges(cell)) {
        const QString other = FirstOtherPixel(shot, edge, kGroupFrame);
        QVERIFY2(other.isEmpty(), qPrintable(other));
    }
}

void TstFormRender::whiteSurfaces_data()
{
    AddEditionColumn();
    QTest::addColumn<QRect>("area");
    for (const TEdition edition : {edAddition, edSubtraction}) {
        const auto row = [edition](const char *what, QRect area) {
            QTest::addRow("%s, %s", EditionName(edition), what) << edition << area;
        };
        for (int gap = 0; gap < kSize - 1; ++gap) {
            const QByteArray column = "between columns " + QByteArray::number(gap) + " and " +
                                      QByteArray::number(gap + 1) + ", 4 px";
            row(column.constData(), QRect(176 + 164 * gap, 52, 4, 508));
            const QByteArray rows =
                "between rows " + QByteArray::number(gap) + " and " + QByteArray::number(gap + 1) + ", 2 px";
            row(rows.constData(), QRect(16, 152 + 102 * gap, 816, 2));
        }
        row("task panel left of the board", QRect(9, 52, 7, 508));
        row("task panel right of the board", QRect(832, 52, 7, 508));
        row("task panel below the board", QRect(9, 560, 830, 7));
        row("window above the task panel, left of the credit line", QRect(0, 0, 776, 28));
        row("window left of the task panel", QRect(0, 28, 8, 545));
        row("window between task panel and side panel", QRect(840, 38, 6, 535));
        row("window right of the side panel", QRect(1031, 38, 6, 535));
        row("window below the panels", QRect(0, 568, 1037, 5));
        row("side panel above the help group", QRect(847, 39, 183, 13));
        row("side panel between the groups and the task buttons", QRect(847, 356, 183, 2));
        row("side panel between task buttons 1 and 2", QRect(847, 388, 183, 2));
        row("side panel between task buttons 2 and 3", QRect(847, 420, 183, 2));
        row("side panel between the task buttons and the exit button", QRect(847, 452, 183, 74));
        row("side panel below the exit button", QRect(847, 556, 183, 11));
        row("help group under the question mark", QRect(855, 116, 92, 35));
        row("solved-pairs group around its counter", QRect(855, 184, 54, 69));
        row("wrong-answers group around its counter", QRect(855, 286, 54, 69));
    }
}

void TstFormRender::whiteSurfaces()
{
    // The window, the task panel between and around its cells, the side panel and its groups show white.
    QFETCH(TEdition, edition);
    QFETCH(QRect, area);
    const QString other = FirstOtherPixel(ShotOf(edition), area, kWhite);
    QVERIFY2(other.isEmpty(), qPrintable(other));
}

void TstFormRender::cellTexts_data()
{
    AddEditionColumn();
    QTest::addColumn<QRect>("cell");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("width"); // 0: centred in the 161 px from the cell's left edge
    for (const TEdition edition : {edAddition, edSubtraction}) {
        for (const TBoardCell &label : Task1Labels()) {
            const bool centred = edition == edSubtraction && RoleOf(label.Row, label.Col) == rlExpression;
            const int width = centred                 ? 0
                              : edition == edAddition ? LabelPlaceOf(1, label.Row, label.Col).Width
                                                      : SubtractionTask1Width(label.Row, label.Col);
            QTest::addRow("%s, %s", EditionName(edition), qPrintable(label.Label))
                << edition << CellRect(label.Row, label.Col) << LabelPlaceOf(1, label.Row, label.Col).Left
                << width;
        }
    }
}

void TstFormRender::cellTexts()
{
    // A cell's text stands on the line 39 to 61 px below the cell's top: left-aligned at the label's Left and
    // within its designed width, or in kvarn_sub's expression cells centred in 161 px from the cell's left.
    QFETCH(TEdition, edition);
    QFETCH(QRect, cell);
    QFETCH(int, left);
    QFETCH(int, width);

    const QRect ink = InkBounds(ShotOf(edition), cell.adjusted(1, 1, -1, -1));
    QVERIFY(!ink.isEmpty());
    const QString where = QString("ink from x %1 to %2, y %3 to %4 of the cell")
                              .arg(ink.left() - cell.left())
                              .arg(ink.right() - cell.left())
                              .arg(ink.top() - cell.top())
                              .arg(ink.bottom() - cell.top());
    QVERIFY2(ink.top() >= cell.top() + 39 && ink.bottom() <= cell.top() + 60, qPrintable(where));
    if (width == 0) {
        const double centre = (ink.left() + ink.right()) / 2.0 - cell.left();
        QVERIFY2(qAbs(centre - 80.0) <= 2.5, qPrintable(where));
    } else {
        // A glyph starts at most a few pixels right of its pen position.
        QVERIFY2(ink.left() >= cell.left() + left && ink.left() <= cell.left() + left + 3, qPrintable(where));
        QVERIFY2(ink.right() < cell.left() + left + width, qPrintable(where));
    }
}

void TstFormRender::panelCaption_data()
{
    AddEditionColumn();
    AddEditionRows();
}

void TstFormRender::panelCaption()
{
    // The task panel's caption starts 8 px right of the panel's left edge on its top edge, in clWindowText;
    // the frame's top line runs through the middle of the caption's line, stops behind the caption, and the
    // frame goes on down both sides and along the bottom.
    QFETCH(TEdition, edition);
    const QImage &shot = ShotOf(edition);
    const QRect panel(8, 28, 832, 540);

    const QRect captionBand(panel.left() + 1, panel.top(), panel.width() - 2, 24);
    const QRect ink = InkBounds(shot, captionBand);
    QVERIFY(!ink.isEmpty());
    const QString where = QString("caption ink x %1..%2, y %3..%4")
                              .arg(ink.left())
                              .arg(ink.right())
                              .arg(ink.top())
                              .arg(ink.bottom());
    QVERIFY2(ink.left() >= 16 && ink.left() <= 18, qPrintable(where));
    QVERIFY2(ink.right() <= 400, qPrintable(where));
    QVERIFY2(ink.top() >= 28 && ink.bottom() <= 49, qPrintable(where));
    QCOMPARE(DarkestPixel(shot, ink), kBlack);

    // The one row of the caption band on which the frame runs left of the caption.
    QList<int> frameRows;
    for (int y = captionBand.top(); y <= captionBand.bottom(); ++y)
        if (CountPixels(shot, QRect(9, y, 5, 1), kGroupFrame) == 5)
            frameRows << y;
    QCOMPARE(frameRows.size(), 1);
    const int frameY = frameRows.first();
    QVERIFY2(frameY > ink.top() + 2 && frameY < ink.bottom() - 2,
             qPrintable(where + ", frame line at y " + QString::number(frameY)));
    QVERIFY2(qAbs(frameY - (28 + 21 / 2)) <= 2, qPrintable(QString::number(frameY)));

    // Right of the caption it runs on to the panel's right edge.
    const QRect rightOfCaption(ink.right() + 6, frameY, panel.right() - ink.right() - 6, 1);
    const QString gap = FirstOtherPixel(shot, rightOfCaption, kGroupFrame);
    QVERIFY2(gap.isEmpty(), qPrintable(gap));
    // Behind the caption it is interrupted: between the glyphs the row shows white, not the line.
    int longestRun = 0;
    int run = 0;
    for (int x = ink.left(); x <= ink.right(); ++x) {
        run = shot.pixelColor(x, frameY) == kGroupFrame ? run + 1 : 0;
        longestRun = qMax(longestRun, run);
    }
    QVERIFY2(longestRun < 3, qPrintable(QString("a frame line of %1 px behind the caption").arg(longestRun)));
    QVERIFY(CountPixels(shot, QRect(ink.left(), frameY, ink.width(), 1), kWhite) > ink.width() / 4);

    // Above the top line nothing of the frame shows; from it down, both sides and the bottom are drawn.
    QCOMPARE(shot.pixelColor(panel.left(), frameY - 1), kWhite);
    QCOMPARE(shot.pixelColor(panel.right(), frameY - 1), kWhite);
    for (const QRect &edge : {QRect(panel.left(), frameY + 1, 1, panel.bottom() - frameY - 1),
                              QRect(panel.right(), frameY + 1, 1, panel.bottom() - frameY - 1),
                              QRect(panel.left() + 1, panel.bottom(), panel.width() - 2, 1)}) {
        const QString other = FirstOtherPixel(shot, edge, kGroupFrame);
        QVERIFY2(other.isEmpty(), qPrintable(other));
    }
}

void TstFormRender::counters_data()
{
    AddEditionColumn();
    QTest::addColumn<QRect>("counter");
    for (const TEdition edition : {edAddition, edSubtraction}) {
        QTest::addRow("%s, Panel1", EditionName(edition)) << edition << QRect(909, 194, 60, 41);
        QTest::addRow("%s, Panel2", EditionName(edition)) << edition << QRect(909, 296, 60, 41);
    }
}

void TstFormRender::counters()
{
    // A counter is white inside a flat one-pixel border in the window-frame colour, with its "0" centred.
    QFETCH(TEdition, edition);
    QFETCH(QRect, counter);
    const QImage &shot = ShotOf(edition);

    for (const QRect &edge : Edges(counter)) {
        const QString other = FirstOtherPixel(shot, edge, kWindowFrame);
        QVERIFY2(other.isEmpty(), qPrintable(other));
    }
    // No bevel: white right inside the border.
    for (const QRect &inner : Edges(counter.adjusted(1, 1, -1, -1))) {
        const QString other = FirstOtherPixel(shot, inner, kWhite);
        QVERIFY2(other.isEmpty(), qPrintable(other));
    }
    // The face is white but for the digit.
    const QRect face = counter.adjusted(2, 2, -2, -2);
    QRect ink;
    for (int y = face.top(); y <= face.bottom(); ++y)
        for (int x = face.left(); x <= face.right(); ++x)
            if (shot.pixelColor(x, y) != kWhite)
                ink |= QRect(x, y, 1, 1);
    QVERIFY(!ink.isEmpty());
    QVERIFY2(ink.width() <= 14 && ink.height() <= 17,
             qPrintable(QString("%1 x %2").arg(ink.width()).arg(ink.height())));
    const QPointF centre = QRectF(ink).center() - QRectF(counter).center();
    QVERIFY2(qAbs(centre.x()) <= 1.5 && qAbs(centre.y()) <= 2.0,
             qPrintable(QString("ink centre off by %1, %2").arg(centre.x()).arg(centre.y())));
}

void TstFormRender::textColours_data()
{
    AddEditionColumn();
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("colour");
    for (const TEdition edition : {edAddition, edSubtraction}) {
        const auto row = [edition](const char *name, const QColor &colour) {
            QTest::addRow("%s, %s", EditionName(edition), name) << edition << QString(name) << colour;
        };
        row("Label14", kMaroon);
        row("Label30", kMaroon);
        for (const char *name :
             {"Label44", "Label13", "Label16", "Label17", "Label15", "Label31", "Panel1", "Panel2", "BitBtn1",
              "BitBtn2", "BitBtn3", "BitBtn4", "BitBtn5", "BitBtn6", "BitBtn7"})
            row(name, kBlack);
        for (const TBoardCell &label : Task1Labels())
            row(qPrintable(label.Label), kBlack);
    }
}

void TstFormRender::textColours()
{
    // Every text is drawn in clWindowText except the titles of the two help boxes, which are clMaroon.
    QFETCH(TEdition, edition);
    QFETCH(QString, name);
    QFETCH(QColor, colour);

    // Drawn on its own, so that the hidden help boxes' texts can be read too.
    QWidget *widget = Form(edition).findChild<QWidget *>(name);
    QVERIFY(widget != nullptr);
    const QImage alone = Shot(*widget);
    QVERIFY(!alone.isNull());
    QCOMPARE(DarkestPixel(alone, alone.rect()), colour);
}

void TstFormRender::owl_data()
{
    AddEditionColumn();
    AddEditionRows();
}

void TstFormRender::owl()
{
    // The owl is a coloured 67 x 78 picture whose transparent pixels show the white of the help group and
    // whose opaque pixels show as they are; its corners are transparent.
    QFETCH(TEdition, edition);
    const QImage &shot = ShotOf(edition);
    const QRect owl(948, 66, 67, 78);

    for (const QPoint &corner : {owl.topLeft(), owl.topRight(), owl.bottomLeft(), owl.bottomRight()})
        QCOMPARE(shot.pixelColor(corner), kWhite);

    const auto *image = Form(edition).findChild<TImage *>("Image11");
    QVERIFY(image != nullptr);
    // The owl as built into the program.
    const QImage picture = ReadPicture(":/pictures/owl.argb").convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(picture.size(), owl.size());
    int transparent = 0;
    int coloured = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor source = picture.pixelColor(x, y);
            const QColor shown = shot.pixelColor(owl.left() + x, owl.top() + y);
            if (source.alpha() == 0) {
                ++transparent;
                QCOMPARE(shown, kWhite);
            } else {
                QCOMPARE(source.alpha(), 255);
                QCOMPARE(shown, QColor(source.rgb()));
                const int spread = qMax(shown.red(), qMax(shown.green(), shown.blue())) -
                                   qMin(shown.red(), qMin(shown.green(), shown.blue()));
                coloured += spread >= 40 ? 1 : 0;
            }
        }
    }
    QVERIFY(transparent > 0);
    // Brown, cream, yellow and orange make up much of an owl that fills its picture.
    QVERIFY2(coloured > picture.width() * picture.height() / 4, qPrintable(QString::number(coloured)));
}

void TstFormRender::zeroWidthBoxesShowNothing_data()
{
    AddEditionColumn();
    AddEditionRows();
}

void TstFormRender::zeroWidthBoxesShowNothing()
{
    // The panels of tasks 2 and 3 and the help box, 0 px wide, show nothing: the window over the whole task
    // panel, the help box's place included, shows exactly what the panel of task 1 draws on its own.
    QFETCH(TEdition, edition);
    auto *panel = Form(edition).findChild<QWidget *>("GB1");
    QVERIFY(panel != nullptr);
    const QImage alone = Shot(*panel);
    QCOMPARE(alone.size(), QSize(832, 540));
    QCOMPARE(ShotOf(edition).copy(QRect(QPoint(8, 28), alone.size())), alone);
}

void TstFormRender::openHelpBox_data()
{
    AddEditionColumn();
    AddEditionRows();
}

void TstFormRender::openHelpBox()
{
    // Opened at its working width of 516 px, the help box covers exactly (16, 154) to (532, 458): white
    // inside its frame, with its maroon title, its text and its button, and no cell showing through;
    // everything else, rows 0 and 4 and the side panel included, stays as it was.
    QFETCH(TEdition, edition);
    TForm1 form(edition == edAddition ? ExerciseSetOf<edAddition>() : ExerciseSetOf<edSubtraction>());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QImage closed = Shot(form);
    // "?" pressed as its accessible action presses it: no pointer over the button changes it outside the box.
    form.findChild<QAbstractButton *>("BitBtn1")->click();
    const QImage open = Shot(form);
    QCOMPARE(open.size(), closed.size());

    const QRect help(QPoint(16, 154), QPoint(531, 457));
    for (int y = 0; y < open.height(); ++y)
        for (int x = 0; x < open.width(); ++x)
            if (!help.contains(x, y) && open.pixel(x, y) != closed.pixel(x, y))
                QFAIL(qPrintable(QString("(%1, %2) changed outside the help box").arg(x).arg(y)));

    for (const QRect &edge : Edges(help)) {
        const QString other = FirstOtherPixel(open, edge, kGroupFrame);
        QVERIFY2(other.isEmpty(), qPrintable(other));
    }
    // Inside the frame, all but the box's own three controls is white: no cell shows through.
    QList<QRect> controls;
    for (const char *name : {"Label14", "Label15", "BitBtn2"}) {
        const QWidget *control = form.findChild<QWidget *>(name);
        QVERIFY(control != nullptr);
        controls << QRect(control->mapTo(&form, QPoint(0, 0)), control->size());
    }
    for (int y = help.top() + 1; y < help.bottom(); ++y) {
        for (int x = help.left() + 1; x < help.right(); ++x) {
            const bool onControl = std::any_of(controls.begin(), controls.end(),
                                               [x, y](const QRect &r) { return r.contains(x, y); });
            if (!onControl && open.pixelColor(x, y) != kWhite)
                QFAIL(qPrintable(QString("(%1, %2) inside the help box is not white").arg(x).arg(y)));
        }
    }
    QCOMPARE(CountPixels(open, help, kInactiveCaption), 0);

    // Title, text and button stand at their designed places inside the box.
    const QRect title(16 + 8, 154 + 8, 72, 23);
    QCOMPARE(DarkestPixel(open, title), kMaroon);
    const QRect text = InkBounds(open, QRect(17, 154 + 56, 514, 110));
    QVERIFY2(text.height() > 4 * 22 && text.height() <= 110, qPrintable(QString::number(text.height())));
    QVERIFY2(text.left() >= 16 + 16 && text.right() < 16 + 16 + 468,
             qPrintable(QString::number(text.right())));
    // The first line is indented by its five spaces, the second is not.
    const QRect firstLine = InkBounds(open, QRect(17, 154 + 56, 514, 22));
    const QRect secondLine = InkBounds(open, QRect(17, 154 + 56 + 22, 514, 22));
    QVERIFY2(firstLine.left() - secondLine.left() >= 20,
             qPrintable(QString("%1, %2").arg(firstLine.left()).arg(secondLine.left())));
    const QRect button(16 + 368, 154 + 248, 102, 30);
    QVERIFY(!InkBounds(open, button).isEmpty());
    QCOMPARE(CountPixels(open, button, kWhite), 0);
}

QTEST_MAIN(TstFormRender)
#include "tst_form_render.moc"
