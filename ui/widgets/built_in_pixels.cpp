// SPDX-License-Identifier: GPL-3.0-or-later
#include "built_in_pixels.h"

QImage BuiltInPixels(const QResource &resource, QSize size, QImage::Format format, qint64 offset)
{
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression || size.isEmpty())
        return {};
    // Widened before multiplying, since 32768 by 16384 pixels would need 2147483648 bytes, one
    // more than an int holds.
    const qint64 bytes = qint64{size.width()} * size.height() * 4;
    const uchar *words = resource.data() + offset;
    // A QImage over foreign data needs its rows 32-bit aligned.
    if (resource.size() != offset + bytes || reinterpret_cast<quintptr>(words) % alignof(quint32) != 0)
        return {};
    // The const pointer makes the image copy the words before any write; they must outlive it.
    return QImage(words, size.width(), size.height(), size.width() * 4, format);
}
