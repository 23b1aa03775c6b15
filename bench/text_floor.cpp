// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's text floor: the reference window with one line in each of the design's faces (Arial 19: Russian words
// and a cell of digits, which the toolkit shapes with a font engine of their own; Arial 19 italic, the help
// titles'; Times New Roman 19 italic, a task panel's caption), each asked for as the design names it and
// drawn with QPainter::drawText. What it costs beyond the empty window is the toolkit's text machinery (font
// configuration, font database, font engines, shaping, glyphs), which a plain window showing these texts
// pays; what the programs cost beyond it is their own.
//
// Built with KVARN_FLOOR_FIRST_FRAME it is a stricter floor: only the faces the programs' first frame shows
// text in (not the help titles' italic, which they load only when a help box opens), each found as the
// programs find theirs (FontOf, which spares the toolkit its fallback queries).

#include "fonts.h"
#include "form_description.h"
#include "reference_form.h"

#include <array>
#include <QApplication>
#include <QPainter>

namespace {

struct TFloorLine
{
    TFontId Font;
    const char *Text;
};

#ifdef KVARN_FLOOR_FIRST_FRAME
constexpr std::array<TFloorLine, 3> kLines = {{
    {fnArial19, "выполнено"},
    {fnArial19, "4,7 + 5,8"},
    {fnTimes19Italic, "Сложение десятичных дробей (задание 1)"},
}};

QFont FloorFont(TFontId id)
{
    return FontOf(id);
}
#else
constexpr std::array<TFloorLine, 4> kLines = {{
    {fnArial19, "выполнено"},
    {fnArial19, "4,7 + 5,8"},
    {fnArial19Italic, "справка"},
    {fnTimes19Italic, "Сложение десятичных дробей (задание 1)"},
}};

QFont FloorFont(TFontId id)
{
    const TFontSpec design = FontSpecOf(id);
    QFont font(QString::fromUtf8(design.Family.data(), static_cast<qsizetype>(design.Family.size())));
    font.setPixelSize(design.Height);
    font.setItalic(design.Italic);
    font.setWeight(QFont::Normal);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}
#endif

class TTextLines : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        int baseline = 30;
        for (const TFloorLine &line : kLines) {
            painter.setFont(FloorFont(line.Font));
            painter.drawText(8, baseline, QString::fromUtf8(line.Text));
            baseline += 30;
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const auto window = NewReferenceWindow();
    auto *lines = new TTextLines(window.get());
    lines->setGeometry(0, 0, 500, 30 * static_cast<int>(kLines.size()) + 10);
    window->show();
    return QApplication::exec();
}
