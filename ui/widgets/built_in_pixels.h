// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QResource>
#include <QSize>

// Pixels built into the program as rows of 32-bit ARGB words in the machine's own byte order
// (scripts/raw_pixels makes them at build time), starting offset bytes into the resource: an image of that
// size and format (ARGB32 or ARGB32_Premultiplied) over them where they lie, without a copy. Null when the
// resource is missing, compressed or not of that size.
QImage BuiltInPixels(const QResource &resource, QSize size, QImage::Format format, qint64 offset = 0);
