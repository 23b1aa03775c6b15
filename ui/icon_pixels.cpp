// SPDX-License-Identifier: GPL-3.0-or-later
// Build step: writes the pixels of each PNG given as rows of RGBA bytes, 8 bits each, not premultiplied, the
// file's own size (the order QImage::Format_RGBA8888 holds them in on any machine).
//
//   kvarn_icon_pixels IN.png OUT.rgba [IN.png OUT.rgba ...]

#include <cstdio>
#include <QFile>
#include <QImage>
#include <QImageReader>

int main(int argc, char **argv)
{
    if (argc < 3 || argc % 2 == 0) {
        std::fprintf(stderr, "usage: %s IN.png OUT.rgba [IN.png OUT.rgba ...]\n", argv[0]);
        return 2;
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        QImageReader reader(QString::fromLocal8Bit(argv[i]), "png");
        const QImage image = reader.read().convertToFormat(QImage::Format_RGBA8888);
        if (image.isNull()) {
            std::fprintf(stderr, "%s: %s\n", argv[i], qPrintable(reader.errorString()));
            return 1;
        }
        QFile out(QString::fromLocal8Bit(argv[i + 1]));
        bool written = out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        const qsizetype row = static_cast<qsizetype>(image.width()) * 4;
        for (int y = 0; written && y < image.height(); ++y)
            written = out.write(reinterpret_cast<const char *>(image.constScanLine(y)), row) == row;
        if (!written || !out.flush()) {
            std::fprintf(stderr, "%s: %s\n", argv[i + 1], qPrintable(out.errorString()));
            return 1;
        }
    }
    return 0;
}
