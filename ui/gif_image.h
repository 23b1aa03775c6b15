#pragma once

// A decoder for the first frame of a GIF87a/GIF89a picture. The program carries its own so that showing the
// owl does not depend on which image plugins the Qt installation happens to ship.

#include <QByteArrayView>
#include <QImage>
#include <QString>

class TGIFImage
{
public:
    // The first frame on a canvas of the logical screen's size, as Format_ARGB32. Pixels of the transparent
    // index and pixels the frame does not cover are (0,0,0,0); a frame reaching past the screen is clipped.
    // Damaged or truncated data gives a null image: a partly drawn picture is never passed off as the real
    // one.
    static QImage Decode(QByteArrayView data);

    // Decodes a picture compiled into the program, e.g. ":/assets/owl.gif".
    static QImage FromResource(const QString &path);
    // The same picture for a screen of that device pixel ratio, by the toolkit's own "@Nx" rule: above 1, the
    // first of "name@Nx.ext" for N = ceil(ratio) down to 2 that decodes, with N as its device pixel ratio;
    // otherwise, or when there is none, the plain picture.
    static QImage FromResource(const QString &path, qreal devicePixelRatio);
};
