// Which copy of a built-in picture a screen's device pixel ratio gets, and the owl's copy for ratio 2 itself.
// The small pictures under variants/ are made for these rows: mark.gif has an @3x copy and a damaged @5x one
// but no @2x, and tick (in a folder with a dot, without a suffix) has an @2x copy; each has its own colour.

#include "gif_image.h"

#include <QFile>
#include <QtTest>

namespace {

const QRgb kClear = qRgba(0, 0, 0, 0);

QByteArray Bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each pixel doubled both ways: what enlarging the plain owl would give.
QImage Doubled(const QImage &image)
{
    return image.scaled(image.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

} // namespace

class TstPictureVariant : public QObject
{
    Q_OBJECT

private slots:
    void chosenCopy_data();
    void chosenCopy();
    void owlCopyIsStillPaletteGif();
    void owlCopyIsOpaqueOnTransparentBackground();
    void owlCopyIsTheSameOwlDrawnFiner();
};

void TstPictureVariant::chosenCopy_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<qreal>("screenRatio");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qreal>("pictureRatio");
    QTest::addColumn<QColor>("colour");

    const QColor red(200, 30, 40);
    const QColor blue(30, 80, 200);
    const QColor green(20, 160, 60);
    const QColor amber(240, 180, 0);
    const QString mark = ":/variants/mark.gif";
    const QString tick = ":/shapes.v2/tick";
    QTest::newRow("ratio 1: plain") << mark << 1.0 << QSize(3, 2) << 1.0 << red;
    QTest::newRow("ratio 0.75: plain") << mark << 0.75 << QSize(3, 2) << 1.0 << red;
    QTest::newRow("ratio 2 without an @2x copy: plain") << mark << 2.0 << QSize(3, 2) << 1.0 << red;
    QTest::newRow("ratio 2.5: @3x, the ceiling") << mark << 2.5 << QSize(9, 6) << 3.0 << blue;
    QTest::newRow("ratio 3: @3x") << mark << 3.0 << QSize(9, 6) << 3.0 << blue;
    QTest::newRow("ratio 4: down past the missing @4x to @3x") << mark << 4.0 << QSize(9, 6) << 3.0 << blue;
    QTest::newRow("ratio 5: past the damaged @5x to @3x") << mark << 5.0 << QSize(9, 6) << 3.0 << blue;
    const QString owl = ":/assets/owl.gif";
    QTest::newRow("owl at ratio 1") << owl << 1.0 << QSize(67, 78) << 1.0 << QColor();
    QTest::newRow("owl at ratio 1.25: @2x") << owl << 1.25 << QSize(134, 156) << 2.0 << QColor();
    QTest::newRow("owl at ratio 1.5: @2x") << owl << 1.5 << QSize(134, 156) << 2.0 << QColor();
    QTest::newRow("owl at ratio 2: @2x") << owl << 2.0 << QSize(134, 156) << 2.0 << QColor();
    QTest::newRow("owl at ratio 3: @2x, the highest there is")
        << owl << 3.0 << QSize(134, 156) << 2.0 << QColor();
    QTest::newRow("no suffix, dot in the folder, ratio 1") << tick << 1.0 << QSize(4, 4) << 1.0 << green;
    QTest::newRow("no suffix, dot in the folder, ratio 1.5") << tick << 1.5 << QSize(8, 8) << 2.0 << amber;
}

void TstPictureVariant::chosenCopy()
{
    // Qt's "@Nx" rule: above ratio 1 the first copy "name@Nx.ext" for N from the ratio's ceiling down to 2
    // that decodes, with N as its device pixel ratio; otherwise, or failing that, the plain picture.
    QFETCH(QString, path);
    QFETCH(qreal, screenRatio);
    QFETCH(QSize, size);
    QFETCH(qreal, pictureRatio);
    QFETCH(QColor, colour); // invalid: any

    const QImage picture = TGIFImage::FromResource(path, screenRatio);
    QCOMPARE(picture.size(), size);
    QCOMPARE(picture.devicePixelRatio(), pictureRatio);
    if (colour.isValid())
        QCOMPARE(picture.pixelColor(0, 0), colour);
}

void TstPictureVariant::owlCopyIsStillPaletteGif()
{
    // owl@2x.gif is made as owl.gif is: one still frame of 134 x 156, 256 colours, one of them transparent.
    const QByteArray gif = Bytes(":/assets/owl@2x.gif");
    QVERIFY(gif.startsWith("GIF89a"));
    const auto word = [&gif](int at) {
        return static_cast<unsigned char>(gif.at(at)) | static_cast<unsigned char>(gif.at(at + 1)) << 8;
    };
    QCOMPARE(QSize(word(6), word(8)), QSize(134, 156));
    QCOMPARE(gif.at(10) & 0x87, 0x87); // global table of 2^8 entries

    const qsizetype control = 13 + 3 * 256;
    QCOMPARE(gif.mid(control, 3), QByteArray("\x21\xF9\x04"));
    QCOMPARE(gif.at(control + 3) & 0x01, 0x01);
    qsizetype at = control + 8;
    QCOMPARE(gif.at(at), ',');
    QCOMPARE(gif.at(at + 9) & 0x80, 0);
    at += 11;
    while (at < gif.size() && gif.at(at) != 0)
        at += 1 + static_cast<unsigned char>(gif.at(at));
    QCOMPARE(at, gif.size() - 2);
    QCOMPARE(gif.at(at + 1), ';');
    QVERIFY(!gif.contains("NETSCAPE2.0"));
}

void TstPictureVariant::owlCopyIsOpaqueOnTransparentBackground()
{
    // The ratio-2 owl keeps the plain one's rule: every pixel fully transparent or fully opaque, and clear
    // corners.
    const QImage owl = TGIFImage::FromResource(":/assets/owl.gif", 2.0);
    QCOMPARE(owl.size(), QSize(134, 156));
    QCOMPARE(owl.devicePixelRatio(), 2.0);
    QCOMPARE(owl.deviceIndependentSize(), QSizeF(67, 78));
    for (int y = 0; y < owl.height(); ++y) {
        for (int x = 0; x < owl.width(); ++x) {
            const QRgb pixel = owl.pixel(x, y);
            QVERIFY2(pixel == kClear || qAlpha(pixel) == 255,
                     qPrintable(QString("(%1, %2) is %3").arg(x).arg(y).arg(pixel, 8, 16)));
        }
    }
    for (const QPoint corner : {QPoint(0, 0), QPoint(133, 0), QPoint(0, 155), QPoint(133, 155)})
        QCOMPARE(owl.pixel(corner), kClear);
}

void TstPictureVariant::owlCopyIsTheSameOwlDrawnFiner()
{
    // The ratio-2 owl is the plain owl's outline at twice the size, drawn afresh from the vector source:
    // nearly every pixel agrees with the doubled plain owl on being transparent, yet many of its 2 x 2
    // blocks hold detail that doubling the plain owl cannot have.
    const QImage plain = TGIFImage::FromResource(":/assets/owl.gif");
    const QImage sharp = TGIFImage::FromResource(":/assets/owl@2x.gif");
    QCOMPARE(sharp.size(), plain.size() * 2);
    const QImage doubled = Doubled(plain);

    int outlineDiffers = 0;
    int opaqueBlocks = 0;
    int detailedBlocks = 0;
    for (int y = 0; y < sharp.height(); y += 2) {
        for (int x = 0; x < sharp.width(); x += 2) {
            const QRgb block[] = {sharp.pixel(x, y), sharp.pixel(x + 1, y), sharp.pixel(x, y + 1),
                                  sharp.pixel(x + 1, y + 1)};
            bool opaque = true;
            bool uniform = true;
            for (int i = 0; i < 4; ++i) {
                opaque = opaque && qAlpha(block[i]) == 255;
                uniform = uniform && block[i] == block[0];
                const QPoint at(x + i % 2, y + i / 2);
                outlineDiffers += (qAlpha(block[i]) == 0) != (qAlpha(doubled.pixel(at)) == 0) ? 1 : 0;
            }
            opaqueBlocks += opaque ? 1 : 0;
            detailedBlocks += opaque && !uniform ? 1 : 0;
        }
    }
    const int area = sharp.width() * sharp.height();
    QVERIFY2(outlineDiffers < area / 20,
             qPrintable(QString("%1 pixels off the outline").arg(outlineDiffers)));
    QVERIFY2(detailedBlocks > opaqueBlocks / 10,
             qPrintable(QString("%1 of %2 opaque blocks show detail").arg(detailedBlocks).arg(opaqueBlocks)));
}

QTEST_APPLESS_MAIN(TstPictureVariant)
#include "tst_picture_variant.moc"
