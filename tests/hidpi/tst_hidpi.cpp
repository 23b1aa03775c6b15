// SPDX-License-Identifier: GPL-3.0-or-later
// The window on screens of higher density. The scale factor is fixed when the application object is made, so
// each run has one and reads it from its environment: CTest runs this with QT_SCALE_FACTOR at 1, 1.25, 1.5
// and 2, and once with a screen factor of 2 from QT_SCREEN_SCALE_FACTORS. The window keeps its layout in
// logical pixels; the places below are its design in window coordinates, carried to device pixels the way
// Qt's rasteriser does.

#include "image.h"
#include "picture.h"
#include "test_support.h"
#include "unit1.h"

#include <algorithm>
#include <memory>
#include <QPainter>
#include <QtMath>
#include <QtTest>

namespace {

// An idle push button.
const QColor kButtonFace(225, 225, 225);
const QColor kButtonBorder(173, 173, 173);

constexpr int kSize = 5;
// Image11 inside GroupBox28 inside GroupBox27, in window coordinates.
const QRect kOwl(948, 66, 67, 78);

// The run's device pixel ratio: QT_SCALE_FACTOR times the screen's own factor from QT_SCREEN_SCALE_FACTORS
// ("2" or "name=2"; the offscreen platform has one screen).
qreal ScaleFactor()
{
    const auto read = [](QString text) {
        text = text.section(u';', 0, 0).section(u'=', -1);
        bool ok = false;
        const qreal factor = text.toDouble(&ok);
        return ok && factor > 0 ? factor : 1.0;
    };
    return read(qEnvironmentVariable("QT_SCALE_FACTOR")) *
           read(qEnvironmentVariable("QT_SCREEN_SCALE_FACTORS"));
}

// The first device pixel at or after a logical edge: a pixel belongs to the area its centre lies in, and a
// centre exactly on the edge goes to the later side.
int Device(qreal logical, qreal factor)
{
    return qFloor(logical * factor + 0.5);
}

QRect DeviceRect(const QRect &logical, qreal factor)
{
    const QPoint topLeft(Device(logical.left(), factor), Device(logical.top(), factor));
    const QPoint end(Device(logical.left() + logical.width(), factor),
                     Device(logical.top() + logical.height(), factor));
    return {topLeft, end - QPoint(1, 1)};
}

// Pixels of two equally large images whose colours differ by more than tolerance in some channel.
int DifferingPixels(const QImage &a, const QImage &b, int tolerance = 0)
{
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int most =
                qMax(qAbs(qRed(p) - qRed(q)), qMax(qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q))));
            differing += most > tolerance ? 1 : 0;
        }
    }
    return differing;
}

QImage OnWhite(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(kWhite);
    return image;
}

// The picture composited on white with its pixels one to one.
QImage CompositedOnWhite(const QImage &picture)
{
    QImage flat = picture;
    flat.setDevicePixelRatio(1);
    QImage image = OnWhite(flat.size());
    QPainter painter(&image);
    painter.drawImage(0, 0, flat);
    return image;
}

bool IsInk(QRgb pixel)
{
    return qGray(pixel) < 128;
}

QRect InkBounds(const QImage &image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (IsInk(image.pixel(x, y)))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// Of the pixels a text touches, the share that are neither background nor full ink: the blur of its edges.
double GreyShare(const QImage &image)
{
    int touched = 0;
    int grey = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int level = qGray(image.pixel(x, y));
            if (level < 250) {
                ++touched;
                grey += level > 40 ? 1 : 0;
            }
        }
    }
    return touched == 0 ? 1.0 : double(grey) / touched;
}

// Of the aligned 2 x 2 blocks that hold ink, the share that hold more than one colour. A picture drawn at
// half the resolution and doubled pixel by pixel has none.
double MixedBlockShare(const QImage &image)
{
    int inked = 0;
    int mixed = 0;
    for (int y = 0; y + 1 < image.height(); y += 2) {
        for (int x = 0; x + 1 < image.width(); x += 2) {
            const QRgb block[] = {image.pixel(x, y), image.pixel(x + 1, y), image.pixel(x, y + 1),
                                  image.pixel(x + 1, y + 1)};
            if (std::none_of(std::begin(block), std::end(block), IsInk))
                continue;
            ++inked;
            mixed += std::all_of(std::begin(block), std::end(block), [&](QRgb p) { return p == block[0]; })
                         ? 0
                         : 1;
        }
    }
    return inked == 0 ? 0.0 : double(mixed) / inked;
}

} // namespace

class TstHiDpi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void windowSize_data();
    void windowSize();
    void cells_data();
    void cells();
    void frames_data();
    void frames();
    void gaps_data();
    void gaps();
    void owl_data();
    void owl();
    void texts_data();
    void texts();
    void sharperPictureOnlyWhenNeeded();
    void pictureKeepsLogicalSize_data();
    void pictureKeepsLogicalSize();

private:
    TForm1 &Form(TEdition edition) { return *m_forms[edition == edAddition ? 0 : 1]; }
    const QPixmap &GrabOf(TEdition edition) const { return m_grabs[edition == edAddition ? 0 : 1]; }
    const QImage &ShotOf(TEdition edition) const { return m_shots[edition == edAddition ? 0 : 1]; }

    const qreal m_factor = ScaleFactor();
    std::unique_ptr<TForm1> m_forms[2];
    QPixmap m_grabs[2];
    QImage m_shots[2];
};

void TstHiDpi::initTestCase()
{
    m_forms[0] = std::make_unique<TForm1>(ExerciseSetOf<edAddition>());
    m_forms[1] = std::make_unique<TForm1>(ExerciseSetOf<edSubtraction>());
    for (int i = 0; i < 2; ++i) {
        m_forms[i]->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_forms[i].get()));
        m_grabs[i] = m_forms[i]->grab();
        m_shots[i] = m_grabs[i].toImage().convertToFormat(QImage::Format_RGB32);
    }
}

void TstHiDpi::windowSize_data()
{
    AddEditionColumn();
    AddEditionRows();
}

void TstHiDpi::windowSize()
{
    // The window keeps its fixed 1037 x 573 logical size at every scale and is drawn at the screen's ratio,
    // 1037 x 573 times the factor in device pixels.
    QFETCH(TEdition, edition);
    const TForm1 &form = Form(edition);
    QCOMPARE(form.devicePixelRatioF(), m_factor);
    QCOMPARE(form.size(), QSize(1037, 573));
    QCOMPARE(form.minimumSize(), QSize(1037, 573));
    QCOMPARE(form.maximumSize(), QSize(1037, 573));

    const QPixmap &grab = GrabOf(edition);
    QCOMPARE(grab.devicePixelRatio(), m_factor);
    QCOMPARE(grab.size(), QSize(qRound(1037 * m_factor), qRound(573 * m_factor)));
}

void TstHiDpi::cells_data()
{
    AddCellRows();
}

void TstHiDpi::cells()
{
    // A cell covers exactly its logical rectangle carried to device pixels: white right outside each edge,
    // something of the cell right inside it, and its colour wherever frame and text leave it.
    QFETCH(TEdition, edition);
    QFETCH(int, row);
    QFETCH(int, col);
    const QImage &shot = ShotOf(edition);
    const QRect cell = DeviceRect(CellRect(row, col), m_factor);
    const QColor fill = FillOf(RoleOf(row, col));
    const QString where = QString("cell at device (%1, %2) %3 x %4")
                              .arg(cell.left())
                              .arg(cell.top())
                              .arg(cell.width())
                              .arg(cell.height());

    const int midX = cell.center().x();
    // Clear of the label, which stands 39 to 61 logical pixels below the cell's top.
    const int clearY = Device(CellRect(row, col).top() + 20, m_factor);
    QCOMPARE(shot.pixelColor(cell.left() - 1, clearY), kWhite);
    QCOMPARE(shot.pixelColor(cell.right() + 1, clearY), kWhite);
    QCOMPARE(shot.pixelColor(midX, cell.top() - 1), kWhite);
    QCOMPARE(shot.pixelColor(midX, cell.bottom() + 1), kWhite);
    if (fill != kWhite) {
        QVERIFY2(shot.pixelColor(cell.left(), clearY) != kWhite, qPrintable(where));
        QVERIFY2(shot.pixelColor(cell.right(), clearY) != kWhite, qPrintable(where));
        QVERIFY2(shot.pixelColor(midX, cell.top()) != kWhite, qPrintable(where));
        QVERIFY2(shot.pixelColor(midX, cell.bottom()) != kWhite, qPrintable(where));
    }

    const QRect logical = CellRect(row, col);
    for (const QRect &band : {QRect(logical.left() + 2, logical.top() + 2, 156, 36),
                              QRect(logical.left() + 2, logical.top() + 63, 156, 35)}) {
        const QString other = FirstOtherPixel(shot, DeviceRect(band, m_factor), fill);
        QVERIFY2(other.isEmpty(), qPrintable(where + ": " + other));
    }
}

void TstHiDpi::frames_data()
{
    QTest::addColumn<QRect>("control");
    QTest::addColumn<QColor>("line");
    QTest::addColumn<QColor>("inside");
    for (int row = 0; row < kSize; ++row)
        for (int col = 0; col < kSize; ++col)
            QTest::addRow("cell %d,%d", row, col)
                << CellRect(row, col) << kGroupFrame << FillOf(RoleOf(row, col));
    QTest::newRow("GroupBox28, the help group") << QRect(854, 52, 169, 100) << kGroupFrame << kWhite;
    QTest::newRow("GroupBox31, the wrong-answers group")
        << QRect(854, 256, 169, 100) << kGroupFrame << kWhite;
    QTest::newRow("Panel1 counter") << QRect(909, 194, 60, 41) << kWindowFrame << kWhite;
    QTest::newRow("Panel2 counter") << QRect(909, 296, 60, 41) << kWindowFrame << kWhite;
    QTest::newRow("BitBtn3 button") << QRect(854, 358, 169, 30) << kButtonBorder << kButtonFace;
    QTest::newRow("BitBtn6 button") << QRect(854, 526, 169, 30) << kButtonBorder << kButtonFace;
}

void TstHiDpi::frames()
{
    // A one-pixel frame is its control's outer ring one logical pixel thick, on all four sides at every
    // scale, with the control's face right inside it and nothing of the control outside it.
    QFETCH(QRect, control);
    QFETCH(QColor, line);
    QFETCH(QColor, inside);
    const QImage &shot = ShotOf(edAddition);

    // Along each side, clear of the corners: the line, then the strip just inside it.
    const int along = control.height() - 8;
    const int across = control.width() - 8;
    const QRect sides[][2] = {
        {QRect(control.left(), control.top() + 4, 1, along),
         QRect(control.left() + 1, control.top() + 4, 1, along)},
        {QRect(control.right(), control.top() + 4, 1, along),
         QRect(control.right() - 1, control.top() + 4, 1, along)},
        {QRect(control.left() + 4, control.top(), across, 1),
         QRect(control.left() + 4, control.top() + 1, across, 1)},
        {QRect(control.left() + 4, control.bottom(), across, 1),
         QRect(control.left() + 4, control.bottom() - 1, across, 1)},
    };
    for (const auto &side : sides) {
        const QString frame = FirstOtherPixel(shot, DeviceRect(side[0], m_factor), line);
        QVERIFY2(frame.isEmpty(), qPrintable("frame line: " + frame));
        const QString face = FirstOtherPixel(shot, DeviceRect(side[1], m_factor), inside);
        QVERIFY2(face.isEmpty(), qPrintable("inside the line: " + face));
    }
}

void TstHiDpi::gaps_data()
{
    AddEditionColumn();
    QTest::addColumn<QRect>("gap");
    for (const TEdition edition : {edAddition, edSubtraction}) {
        for (int gap = 0; gap < kSize - 1; ++gap) {
            QTest::addRow("%s, between columns %d and %d", EditionName(edition), gap, gap + 1)
                << edition << QRect(176 + 164 * gap, 52, 4, 508);
            QTest::addRow("%s, between rows %d and %d", EditionName(edition), gap, gap + 1)
                << edition << QRect(16, 152 + 102 * gap, 816, 2);
        }
    }
}

void TstHiDpi::gaps()
{
    // The 4 px between columns and the 2 px between rows, scaled, never vanish and show white all over.
    QFETCH(TEdition, edition);
    QFETCH(QRect, gap);
    const QRect device = DeviceRect(gap, m_factor);
    QVERIFY(device.width() >= qFloor(gap.width() * m_factor) &&
            device.height() >= qFloor(gap.height() * m_factor));
    const QString other = FirstOtherPixel(ShotOf(edition), device, kWhite);
    QVERIFY2(other.isEmpty(), qPrintable(other));
}

void TstHiDpi::owl_data()
{
    AddEditionColumn();
    AddEditionRows();
}

void TstHiDpi::owl()
{
    // The owl is drawn from the picture made for the screen's density, into its 67 x 78 logical place: the
    // plain GIF at ratio 1, the @2x one above 1, never the plain one enlarged. Where that picture's pixels
    // meet the screen's one to one, the screen shows exactly them on the white of the help group.
    QFETCH(TEdition, edition);
    const auto *image = Form(edition).findChild<TImage *>("Image11");
    QVERIFY(image != nullptr);
    QCOMPARE(image->size(), kOwl.size());
    QCOMPARE(image->mapTo(&Form(edition), QPoint(0, 0)), kOwl.topLeft());

    const bool sharp = m_factor > 1;
    QImage expected(sharp ? ":/assets/owl@2x.gif" : ":/assets/owl.gif");
    QCOMPARE(expected.size(), kOwl.size() * (sharp ? 2 : 1));
    expected.setDevicePixelRatio(sharp ? 2 : 1);

    const QRect place = DeviceRect(kOwl, m_factor);
    const QImage shown = ShotOf(edition).copy(place);
    const QImage plain = ReadPicture(":/pictures/owl.argb");
    const auto drawnAt = [this, place](const QImage &picture) {
        // The picture put into the owl's logical place on a white window at this run's ratio.
        QPixmap window(GrabOf(edAddition).size());
        window.setDevicePixelRatio(m_factor);
        window.fill(kWhite);
        QPainter painter(&window);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(kOwl), picture);
        painter.end();
        return window.toImage().convertToFormat(QImage::Format_RGB32).copy(place);
    };

    if (place.size() == expected.size()) {
        const int differing = DifferingPixels(shown, CompositedOnWhite(expected));
        QVERIFY2(differing == 0, qPrintable(QString("%1 pixels differ from the picture").arg(differing)));
    } else {
        const int differing = DifferingPixels(shown, drawnAt(expected), 8);
        QVERIFY2(differing <= place.width() * place.height() / 100,
                 qPrintable(QString("%1 pixels differ from the picture drawn there").arg(differing)));
    }
    if (sharp) {
        // The plain owl enlarged to the same place would look clearly different.
        const int fromPlain = DifferingPixels(shown, drawnAt(plain), 8);
        QVERIFY2(fromPlain > place.width() * place.height() / 10,
                 qPrintable(QString("only %1 pixels tell it from the plain owl enlarged").arg(fromPlain)));
    }
}

void TstHiDpi::texts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("rows"); // of the label's top, which nothing in front of it covers
    QTest::newRow("Label13 in the help group") << "Label13" << 22;
    QTest::newRow("Label16 in the solved-pairs group") << "Label16" << 22;
    QTest::newRow("Label17 in the wrong-answers group") << "Label17" << 22;
    // The task panel, in front of it, starts on its last row.
    QTest::newRow("Label44, the italic credit line") << "Label44" << 20;
}

void TstHiDpi::texts()
{
    // Texts are drawn at the screen's resolution: as large as the factor says, with edges sharper than text
    // drawn at ratio 1 and smoothly enlarged, and at 2 with detail finer than a logical pixel, which text
    // drawn at ratio 1 and doubled lacks.
    QFETCH(QString, name);
    QFETCH(int, rows);
    TForm1 &form = Form(edAddition);
    QWidget *label = form.findChild<QWidget *>(name);
    QVERIFY(label != nullptr);
    QVERIFY(rows <= label->height());
    const QRect logical(label->mapTo(&form, QPoint(0, 0)), QSize(label->width(), rows));
    const QImage shown = ShotOf(edAddition).copy(DeviceRect(logical, m_factor));

    // The same label drawn one device pixel per logical pixel, on the white it lies on.
    QImage single = OnWhite(label->size());
    label->render(&single);
    single = single.copy(0, 0, label->width(), rows);
    const QRect singleInk = InkBounds(single);
    const QRect ink = InkBounds(shown);
    QVERIFY(!singleInk.isEmpty() && !ink.isEmpty());
    const QString sizes = QString("ink %1 x %2 device px, %3 x %4 at ratio 1")
                              .arg(ink.width())
                              .arg(ink.height())
                              .arg(singleInk.width())
                              .arg(singleInk.height());
    QVERIFY2(qAbs(ink.height() - singleInk.height() * m_factor) <= 1 + m_factor, qPrintable(sizes));
    QVERIFY2(qAbs(ink.width() - singleInk.width() * m_factor) <= 2 + 2 * m_factor, qPrintable(sizes));

    if (m_factor == 1.0) {
        QCOMPARE(DifferingPixels(shown, single), 0);
        return;
    }
    const QImage blurred = single.scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                               .convertToFormat(QImage::Format_RGB32);
    const double greyShown = GreyShare(shown);
    const double greyBlurred = GreyShare(blurred);
    QVERIFY2(
        greyShown < 0.8 * greyBlurred,
        qPrintable(
            QString("grey edges: %1 of the text, %2 enlarged from ratio 1").arg(greyShown).arg(greyBlurred)));
    if (m_factor == 2.0) {
        const double mixed = MixedBlockShare(shown);
        QVERIFY2(mixed > 0.25, qPrintable(QString("%1 of the inked 2 x 2 blocks are mixed").arg(mixed)));
        const QImage doubled = single.scaled(shown.size()).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(MixedBlockShare(doubled), 0.0);
    }
}

void TstHiDpi::sharperPictureOnlyWhenNeeded()
{
    // A picture control asks for its sharper copy only when it is drawn at a ratio above 1, then once for
    // that ratio, and draws that copy in place of the plain picture; at ratio 1 it never asks.
    QWidget window;
    window.setFixedSize(40, 30);
    TImage image(&window);
    QImage plain(6, 4, QImage::Format_ARGB32);
    plain.fill(QColor(200, 30, 40));
    QList<qreal> asked;
    image.SetPicture(plain, [&asked](qreal ratio) {
        asked << ratio;
        QImage sharp(12, 8, QImage::Format_ARGB32);
        sharp.fill(QColor(20, 160, 60));
        sharp.setDevicePixelRatio(2);
        return sharp;
    });
    image.move(10, 10);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QImage first = window.grab().toImage();
    const QImage second = window.grab().toImage();
    const bool sharp = m_factor > 1;
    QCOMPARE(asked, sharp ? QList<qreal>{m_factor} : QList<qreal>{});
    QCOMPARE(image.size(), QSize(6, 4));
    const QColor expected = sharp ? QColor(20, 160, 60) : QColor(200, 30, 40);
    const QPoint middle(Device(13, m_factor), Device(12, m_factor));
    QCOMPARE(first.pixelColor(middle), expected);
    QCOMPARE(second.pixelColor(middle), expected);
}

void TstHiDpi::pictureKeepsLogicalSize_data()
{
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("plain 67 x 78") << QSize(67, 78) << 1.0;
    QTest::newRow("134 x 156 at ratio 2") << QSize(134, 156) << 2.0;
    QTest::newRow("201 x 234 at ratio 3") << QSize(201, 234) << 3.0;
}

void TstHiDpi::pictureKeepsLogicalSize()
{
    // With AutoSize a picture control takes its picture's size in logical pixels, whatever its ratio.
    QFETCH(QSize, pixels);
    QFETCH(qreal, ratio);
    QImage picture(pixels, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    picture.setDevicePixelRatio(ratio);
    TImage image(nullptr);
    image.SetPicture(picture);
    QCOMPARE(image.size(), QSize(67, 78));
}

QTEST_MAIN(TstHiDpi)
#include "tst_hidpi.moc"
