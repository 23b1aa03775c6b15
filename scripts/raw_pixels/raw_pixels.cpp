// SPDX-License-Identifier: GPL-3.0-or-later
// Build step: decodes pictures with the toolkit's image reader and writes their pixels as rows of 32-bit ARGB
// words in the byte order of the machine it runs on: QImage's own ARGB formats as they lie in memory, so that
// the programs show them without decoding or reordering anything. The tool is built by the programs' own
// compiler, so that machine is (or, under an emulator, stands for) the one the programs run on.
//
//   kvarn_raw_pixels --icon IN OUT [IN OUT ...]
//   kvarn_raw_pixels --picture IN OUT [IN OUT ...]
//
// --icon     not premultiplied, nothing but the words: the words of an X window's icon, whose size the
//            program knows (QImage::Format_ARGB32).
// --picture  premultiplied, as a picture is painted, after its width and height as two 32-bit words
//            (QImage::Format_ARGB32_Premultiplied).

#include <cstdio>
#include <cstring>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>

namespace {

void AppendWord(QByteArray &bytes, quint32 word)
{
    bytes.append(reinterpret_cast<const char *>(&word), sizeof word);
}

} // namespace

int main(int argc, char **argv)
{
    const bool icon = argc > 1 && std::strcmp(argv[1], "--icon") == 0;
    const bool picture = argc > 1 && std::strcmp(argv[1], "--picture") == 0;
    if ((!icon && !picture) || argc < 4 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: %s --icon|--picture IN OUT [IN OUT ...]\n", argv[0]);
        return 2;
    }
    const QImage::Format format = icon ? QImage::Format_ARGB32 : QImage::Format_ARGB32_Premultiplied;
    for (int i = 2; i + 1 < argc; i += 2) {
        QImageReader reader(QString::fromLocal8Bit(argv[i]));
        const QImage image = reader.read().convertToFormat(format);
        if (image.isNull()) {
            std::fprintf(stderr, "%s: %s\n", argv[i], qPrintable(reader.errorString()));
            return 1;
        }
        QByteArray words;
        words.reserve((static_cast<qsizetype>(image.width()) * image.height() + 2) * 4);
        if (picture) {
            AppendWord(words, static_cast<quint32>(image.width()));
            AppendWord(words, static_cast<quint32>(image.height()));
        }
        for (int y = 0; y < image.height(); ++y)
            words.append(reinterpret_cast<const char *>(image.constScanLine(y)),
                         qsizetype{image.width()} * 4);
        QFile out(QString::fromLocal8Bit(argv[i + 1]));
        const bool written = out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                             out.write(words) == words.size() && out.flush();
        if (!written) {
            std::fprintf(stderr, "%s: %s\n", argv[i + 1], qPrintable(out.errorString()));
            return 1;
        }
    }
    return 0;
}
