// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>

// A picture built into the program as its pixels, e.g. ":/pictures/owl.argb": made from the picture files at
// build time by kvarn_built_in_pixels (scripts/raw_pixels/CMakeLists.txt), which the CMakeLists of the
// library that shows them calls. For a device pixel ratio above 1 the copy "name@Nx.ext" that the toolkit's
// own rule picks, carrying N as its ratio. Null when the program lacks it, with the reason in error.
QImage ReadPicture(const QString &path, qreal devicePixelRatio = 1, QString *error = nullptr);
