// The cheapest window that shows the design's texts the first frame shows: the reference window with one line
// in each font the programs' first frame shows text in (Arial 19 and Times New Roman 19 italic; the help
// titles' Arial 19 italic shows only once a help box opens, and is not loaded before), each face found as the
// programs find theirs (FontOf), drawn with QPainter::drawText as the programs draw theirs. What it costs
// beyond the empty window is the toolkit's text machinery (font configuration, font engines, shaping,
// glyphs), which no window with text can avoid; what the programs cost beyond it is their own.
//
// Built with KVARN_FLOOR_DESIGN_NAMES it gives the toolkit the design's family names ("Arial", "Times New
// Roman") as they are, as a window that does not resolve its faces would: the toolkit then finds them through
// fontconfig's fallback queries.

#include "fonts.h"
#include "form_description.h"
#include "reference_form.h"

#include <array>
#include <QApplication>
#include <QPainter>

namespace {

QFont FloorFont(TFontId id)
{
#ifdef KVARN_FLOOR_DESIGN_NAMES
    const TFontSpec design = FontSpecOf(id);
    QFont font(QString::fromUtf8(design.Family.data(), static_cast<qsizetype>(design.Family.size())));
    font.setPixelSize(design.Height);
    font.setItalic(design.Italic);
    font.setWeight(QFont::Normal);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
#else
    return FontOf(id);
#endif
}

class TTextLines : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // As the window has them: Russian words in each font, and cells of digits alone, which the toolkit
        // shapes with a font engine of their own.
        const std::array<std::pair<TFontId, const char *>, 3> lines = {{
            {fnArial19, "выполнено"},
            {fnArial19, "4,7 + 5,8"},
            {fnTimes19Italic, "Сложение десятичных дробей (задание 1)"},
        }};
        QPainter painter(this);
        int baseline = 30;
        for (const auto &[font, text] : lines) {
            painter.setFont(FloorFont(font));
            painter.drawText(8, baseline, QString::fromUtf8(text));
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
    lines->setGeometry(0, 0, 500, 100);
    window->show();
    return QApplication::exec();
}
