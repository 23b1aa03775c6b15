// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture.h"

#include "built_in_pixels.h"

#include <QResource>
#include <QtEndian>

// Reads a picture embedded as raw pixels: picks the resource, checks the size in its header and
// has BuiltInPixels make the image from the rest. A failure at any step leaves the image null,
// which is turned into an error text at the end.
QImage ReadPicture(const QString &path, qreal devicePixelRatio, QString *error)
{
    // Every screen above ratio 1 gets the sharp copy where there is one: the program carries no other.
    const qsizetype dot = path.lastIndexOf(u'.');
    const qsizetype suffix = dot > path.lastIndexOf(u'/') ? dot : path.size();
    const QString sharpPath = path.left(suffix) + QLatin1String("@2x") + path.mid(suffix);
    const bool sharp = devicePixelRatio > 1 && QResource(sharpPath).isValid();
    const QResource pixels(sharp ? sharpPath : path);
    // Its width and height, then its words.
    constexpr qint64 header = 2 * sizeof(quint32);
    QImage picture;
    if (pixels.size() >= header) {
        const auto width = qFromUnaligned<quint32>(pixels.data());
        const auto height = qFromUnaligned<quint32>(pixels.data() + sizeof(quint32));
        constexpr quint32 largest = 1 << 14;
        if (width <= largest && height <= largest)
            picture = BuiltInPixels(pixels, QSize(static_cast<int>(width), static_cast<int>(height)),
                                    QImage::Format_ARGB32_Premultiplied, header);
    }
    if (picture.isNull()) {
        if (error != nullptr)
            *error = pixels.isValid() ? QStringLiteral("not a picture's pixels")
                                      : QStringLiteral("not built into the program");
        return picture;
    }
    // The ratio follows the copy actually used, so an ordinary picture keeps ratio 1 on a dense
    // screen too.
    picture.setDevicePixelRatio(sharp ? 2 : 1);
    return picture;
}
