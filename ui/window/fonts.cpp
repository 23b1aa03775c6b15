// SPDX-License-Identifier: GPL-3.0-or-later
#include "fonts.h"

#include <array>
#include <map>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// Faces drawn with the design's metrics, on which every designed width rests. The first of each is also the
// face the program carries, for a system that has none of them.
struct TMetricTwins
{
    std::string_view Design;
    std::array<std::string_view, 2> Twins;
};
constexpr std::array<TMetricTwins, 2> kMetricTwins = {{
    {"Arial", {"Liberation Sans", "Arimo"}},
    {"Times New Roman", {"Liberation Serif", "Tinos"}},
}};

// Built in from the build machine's fonts-liberation2 when it had them (SIL Open Font License 1.1, whose text
// is carried beside them).
constexpr std::array<const char *, 3> kCarriedFaces = {
    ":/fonts/LiberationSans-Regular.ttf",
    ":/fonts/LiberationSans-Italic.ttf",
    ":/fonts/LiberationSerif-Italic.ttf",
};

const TMetricTwins *MetricTwinsOf(std::string_view design)
{
    for (const TMetricTwins &twins : kMetricTwins)
        if (twins.Design == design)
            return &twins;
    return nullptr;
}

// Whether the toolkit's font database holds the family itself, not through an alias.
bool DatabaseHolds(const QString &family)
{
    const QStringList families = QFontDatabase::families();
    for (const QString &known : families) {
        // "Family [Foundry]" where two foundries share a family.
        const qsizetype foundry = known.indexOf(QLatin1String(" ["));
        if (QStringView(known)
                .left(foundry < 0 ? known.size() : foundry)
                .compare(family, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Registers the carried faces with the toolkit, once; false when the program was built without them.
bool RegisterCarriedFaces()
{
    static const bool registered = [] {
        bool all = true;
        for (const char *path : kCarriedFaces) {
            QFile file(QString::fromLatin1(path));
            all = file.open(QIODevice::ReadOnly) &&
                  QFontDatabase::addApplicationFontFromData(file.readAll()) >= 0 && all;
        }
        return all;
    }();
    return registered;
}

QString ResolveFace(const TFontSpec &design)
{
    const QString family = ToQString(design.Family);
    const TMetricTwins *twins = MetricTwinsOf(design.Family);
    // The window's own face shows no text, so the toolkit never loads it and it needs no look-up.
    if (twins == nullptr || DatabaseHolds(family))
        return family;
    // A face of other metrics, which the system's rules might choose, would not fit the layout.
    for (const std::string_view twin : twins->Twins)
        if (DatabaseHolds(ToQString(twin)))
            return ToQString(twin);
    if (RegisterCarriedFaces())
        return ToQString(twins->Twins.front());
    return family;
}

// The resolution at which the font engine turns the window's points into pixels: the logical DPI of the
// window's screen, as the window's controls report it (rounded), which a desktop's font setting changes
// (QT_FONT_DPI, Xft.dpi), and which differs between screens of a desktop that sets one per screen.
int FontDpi(const QScreen *screen)
{
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? qRound(screen->logicalDotsPerInchY()) : 96;
}

// The family the face (design family and style) resolves to; the sizes share it.
QString ResolvedFamily(const TFontSpec &design)
{
    static std::vector<std::pair<std::pair<std::string_view, bool>, QString>> resolved;
    const std::pair face{design.Family, design.Italic};
    for (const auto &[known, family] : resolved)
        if (known == face)
            return family;
    return resolved.emplace_back(face, ResolveFace(design)).second;
}

} // namespace

const QFont &FontOf(TFontId id, qreal scale, const QScreen *screen)
{
    // Keyed by the id itself, the scale and the resolution, so that a font added to the design needs nothing
    // here.
    static std::map<std::tuple<TFontId, qreal, int>, QFont> fonts;
    const int dpi = scale == 1 ? 0 : FontDpi(screen);
    if (const auto found = fonts.find({id, scale, dpi}); found != fonts.end())
        return found->second;
    const TFontSpec design = FontSpecOf(id);
    QFont font(ResolvedFamily(design));
    // A pixel size is whole, a point size need not be, so the scaled height is given in the points that make
    // those pixels at the resolution the engine draws at: the same pixels whatever the desktop's font DPI.
    if (scale == 1)
        font.setPixelSize(design.Height);
    else
        font.setPointSizeF(design.Height * scale * 72 / dpi);
    font.setItalic(design.Italic);
    font.setWeight(QFont::Normal);
    // Whole-pixel advances, so that texts are exactly as wide as the layout expects.
    font.setHintingPreference(QFont::PreferFullHinting);
    return fonts.emplace(std::tuple{id, scale, dpi}, font).first->second;
}
