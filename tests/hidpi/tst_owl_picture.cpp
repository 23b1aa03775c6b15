// SPDX-License-Identifier: GPL-3.0-or-later
// The owl: both files as scripts/make-owl makes them, the pixels the program carries of them, and the copy a
// screen's device pixel ratio gets.

#include "picture.h"

#include <cstring>
#include <QFile>
#include <QImageReader>
#include <QResource>
#include <QtTest>

namespace {

const QRgb kClear = qRgba(0, 0, 0, 0);

QByteArray Bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TstOwlPicture : public QObject
{
    Q_OBJECT

private slots:
    void file_data();
    void file();
    void builtInPixels_data();
    void builtInPixels();
    void notAPicture_data();
    void notAPicture();
    void chosenCopy_data();
    void chosenCopy();
    void sharpCopyIsTheSameOwlDrawnFiner();
};

void TstOwlPicture::file_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::newRow("owl.gif, for ratio 1") << ":/assets/owl.gif" << QSize(67, 78);
    QTest::newRow("owl@2x.gif, for ratios above 1") << ":/assets/owl@2x.gif" << QSize(134, 156);
}

void TstOwlPicture::file()
{
    // One still frame, a palette of 256 colours of which one is transparent; the owl fills the
    // picture to its edges on that transparent background, with no half-transparent rim.
    QFETCH(QString, path);
    QFETCH(QSize, size);

    // The file: a global table of 2^8 entries, then one graphic control extension marking one of them
    // transparent, one image with no table of its own, and straight after its data the trailer.
    const QByteArray gif = Bytes(path);
    QVERIFY(gif.startsWith("GIF89a"));
    QCOMPARE(gif.at(10) & 0x87, 0x87);
    const qsizetype control = 13 + 3 * 256;
    QCOMPARE(gif.mid(control, 3), QByteArray("\x21\xF9\x04"));
    QCOMPARE(gif.at(control + 3) & 0x01, 0x01);
    qsizetype at = control + 8;
    QCOMPARE(gif.at(at), ',');
    QCOMPARE(gif.at(at + 9) & 0x80, 0);
    at += 11; // the image descriptor and the minimum code size
    while (at < gif.size() && gif.at(at) != 0)
        at += 1 + static_cast<unsigned char>(gif.at(at));
    QCOMPARE(at, gif.size() - 2);
    QCOMPARE(gif.at(at + 1), ';');
    QVERIFY(!gif.contains("NETSCAPE2.0"));

    // The toolkit's reader agrees: one still picture of that size, with transparency.
    QImageReader reader(path);
    QCOMPARE(reader.format(), QByteArray("gif"));
    QCOMPARE(reader.imageCount(), 1);
    const QImage owl = reader.read();
    QVERIFY2(!owl.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(owl.size(), size);
    QVERIFY(owl.hasAlphaChannel());

    const QImage pixels = owl.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x)
            QVERIFY2(pixels.pixel(x, y) == kClear || qAlpha(pixels.pixel(x, y)) == 255,
                     qPrintable(QString("(%1, %2)").arg(x).arg(y)));
    const int right = owl.width() - 1;
    const int bottom = owl.height() - 1;
    for (const QPoint corner : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)})
        QCOMPARE(pixels.pixel(corner), kClear);
    const auto opaqueAlong = [&pixels](QPoint from, QPoint step, int count) {
        int opaque = 0;
        for (QPoint at = from; count > 0; --count, at += step)
            opaque += qAlpha(pixels.pixel(at)) == 255 ? 1 : 0;
        return opaque;
    };
    // The owl touches every edge, but fills none of them.
    for (const auto &[from, step, count] : {std::tuple{QPoint(0, 0), QPoint(1, 0), owl.width()},
                                            std::tuple{QPoint(0, bottom), QPoint(1, 0), owl.width()},
                                            std::tuple{QPoint(0, 0), QPoint(0, 1), owl.height()},
                                            std::tuple{QPoint(right, 0), QPoint(0, 1), owl.height()}}) {
        const int opaque = opaqueAlong(from, step, count);
        QVERIFY2(opaque > 0 && opaque < count, qPrintable(QString::number(opaque)));
    }
}

void TstOwlPicture::builtInPixels_data()
{
    QTest::addColumn<qreal>("screenRatio");
    QTest::addColumn<QString>("gif");
    QTest::addColumn<QString>("carried");
    QTest::newRow("ratio 1") << 1.0 << ":/assets/owl.gif"
                             << ":/pictures/owl.argb";
    QTest::newRow("ratio 2") << 2.0 << ":/assets/owl@2x.gif"
                             << ":/pictures/owl@2x.argb";
}

void TstOwlPicture::builtInPixels()
{
    // What the program carries is the GIF as the toolkit's reader decodes it, premultiplied for painting,
    // pixel for pixel; and it is shown where it lies in the program, not copied.
    QFETCH(qreal, screenRatio);
    QFETCH(QString, gif);
    QFETCH(QString, carried);
    const QImage picture = ReadPicture(":/pictures/owl.argb", screenRatio);
    QCOMPARE(picture.format(), QImage::Format_ARGB32_Premultiplied);
    const QImage decoded = QImage(gif).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QVERIFY(!decoded.isNull());
    QCOMPARE(picture.size(), decoded.size());
    for (int y = 0; y < decoded.height(); ++y)
        QVERIFY2(std::memcmp(picture.constScanLine(y), decoded.constScanLine(y), decoded.bytesPerLine()) == 0,
                 qPrintable(QString("row %1").arg(y)));
    QCOMPARE(picture.constBits(), QResource(carried).data() + 2 * sizeof(quint32));
}

void TstOwlPicture::notAPicture_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no such picture") << ":/pictures/hedgehog.argb"
                                     << "not built into the program";
    QTest::newRow("a GIF's bytes, not pixels") << ":/assets/owl.gif"
                                               << "not a picture's pixels";
    QTest::newRow("icon words without a size") << ":/icons/owl-16.argb"
                                               << "not a picture's pixels";
}

void TstOwlPicture::notAPicture()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);
    QString error;
    QVERIFY(ReadPicture(path, 1, &error).isNull());
    QCOMPARE(error, reason);
}

void TstOwlPicture::chosenCopy_data()
{
    QTest::addColumn<qreal>("screenRatio");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qreal>("pictureRatio");
    QTest::newRow("ratio 1: owl") << 1.0 << QSize(67, 78) << 1.0;
    QTest::newRow("ratio 0.75: owl") << 0.75 << QSize(67, 78) << 1.0;
    QTest::newRow("ratio 1.25: owl@2x") << 1.25 << QSize(134, 156) << 2.0;
    QTest::newRow("ratio 1.5: owl@2x") << 1.5 << QSize(134, 156) << 2.0;
    QTest::newRow("ratio 2: owl@2x") << 2.0 << QSize(134, 156) << 2.0;
    QTest::newRow("ratio 3: owl@2x, the highest there is") << 3.0 << QSize(134, 156) << 2.0;
}

void TstOwlPicture::chosenCopy()
{
    // Above ratio 1 the window draws the @2x owl, carrying its ratio, in the same 67 x 78 logical pixels.
    QFETCH(qreal, screenRatio);
    QFETCH(QSize, size);
    QFETCH(qreal, pictureRatio);

    const QImage picture = ReadPicture(":/pictures/owl.argb", screenRatio);
    QCOMPARE(picture.size(), size);
    QCOMPARE(picture.devicePixelRatio(), pictureRatio);
    QCOMPARE(picture.deviceIndependentSize(), QSizeF(67, 78));
    QVERIFY(picture.hasAlphaChannel());
}

void TstOwlPicture::sharpCopyIsTheSameOwlDrawnFiner()
{
    // The ratio-2 owl is the plain owl's outline at twice the size, drawn afresh from the vector source:
    // nearly every pixel agrees with the doubled plain owl on being transparent, yet many of its 2 x 2
    // blocks hold detail that doubling the plain owl cannot have.
    const QImage plain = QImage(":/assets/owl.gif").convertToFormat(QImage::Format_ARGB32);
    const QImage sharp = QImage(":/assets/owl@2x.gif").convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(sharp.size(), plain.size() * 2);
    const QImage doubled = plain.scaled(plain.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);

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

QTEST_GUILESS_MAIN(TstOwlPicture)
#include "tst_owl_picture.moc"
