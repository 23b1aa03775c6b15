// SPDX-License-Identifier: GPL-3.0-or-later
// Build step: writes the pixels of each PNG given as rows of 32-bit ARGB words, not premultiplied, each word
// little-endian (blue, green, red, alpha bytes), the file's own size: the words of an X window's icon, which
// is QImage::Format_ARGB32 as a little-endian machine holds it.
//
//   kvarn_icon_pixels IN.png OUT.argb [IN.png OUT.argb ...]

#include <cstdio>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QtEndian>

int main(int argc, char **argv)
{
    if (argc < 3 || argc % 2 == 0) {
        std::fprintf(stderr, "usage: %s IN.png OUT.argb [IN.png OUT.argb ...]\n", argv[0]);
        return 2;
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        QImageReader reader(QString::fromLocal8Bit(argv[i]), "png");
        const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
        if (image.isNull()) {
            std::fprintf(stderr, "%s: %s\n", argv[i], qPrintable(reader.errorString()));
            return 1;
        }
        QFile out(QString::fromLocal8Bit(argv[i + 1]));
        bool written = out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        QByteArray words;
        words.reserve(static_cast<qsizetype>(image.width()) * image.height() * 4);
        for (int y = 0; y < image.height(); ++y) {
            const auto *pixels = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const quint32 word = qToLittleEndian(pixels[x]);
                words.append(reinterpret_cast<const char *>(&word), sizeof word);
            }
        }
        written = written && out.write(words) == words.size();
        if (!written || !out.flush()) {
            std::fprintf(stderr, "%s: %s\n", argv[i + 1], qPrintable(out.errorString()));
            return 1;
        }
    }
    return 0;
}
