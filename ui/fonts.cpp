// SPDX-License-Identifier: GPL-3.0-or-later
#include "fonts.h"

#include <array>
#include <fontconfig/fontconfig.h>
#include <map>
#include <QFile>
#include <QFontDatabase>
#include <string>
#include <utility>
#include <vector>

namespace {

QString ToQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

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

// What fontconfig makes of the face with the system's rules: its aliases and substitutions, then the best
// match. Empty when it matches nothing.
QString MatchedFamily(const TFontSpec &design)
{
    const std::string family(design.Family);
    FcPattern *pattern =
        FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, reinterpret_cast<const FcChar8 *>(family.c_str()),
                       FC_SLANT, FcTypeInteger, design.Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN, FC_WEIGHT,
                       FcTypeInteger, FC_WEIGHT_REGULAR, FC_PIXEL_SIZE, FcTypeDouble,
                       static_cast<double>(design.Height), static_cast<const char *>(nullptr));
    if (pattern == nullptr)
        return {};
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    QString matched;
    FcChar8 *name = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch)
        matched = QString::fromUtf8(reinterpret_cast<const char *>(name));
    if (match != nullptr)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return matched;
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
    // The window's own face shows no text, so the toolkit never loads it; a look-up would cost a match
    // (about 1.2 M instructions) for nothing.
    if (twins == nullptr || DatabaseHolds(family))
        return family;
    const QString matched = MatchedFamily(design);
    for (const std::string_view twin : twins->Twins)
        if (matched == ToQString(twin))
            return matched;
    // The system's rules chose a face of other metrics, which would not fit the layout.
    for (const std::string_view twin : twins->Twins)
        if (DatabaseHolds(ToQString(twin)))
            return ToQString(twin);
    if (RegisterCarriedFaces())
        return ToQString(twins->Twins.front());
    return matched.isEmpty() ? family : matched;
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

const QFont &FontOf(TFontId id)
{
    // Keyed by the id itself, so that a font added to the design needs nothing here.
    static std::map<TFontId, QFont> fonts;
    if (const auto found = fonts.find(id); found != fonts.end())
        return found->second;
    const TFontSpec design = FontSpecOf(id);
    QFont font(ResolvedFamily(design));
    font.setPixelSize(design.Height);
    font.setItalic(design.Italic);
    font.setWeight(QFont::Normal);
    // Whole-pixel advances, so that texts are exactly as wide as the layout expects.
    font.setHintingPreference(QFont::PreferFullHinting);
    return fonts.emplace(id, font).first->second;
}
