/*
 * Builds fonts from the theme's specifications and colours widget backgrounds through their
 * palettes.
 */
#include "gui/theme_fonts.h"

#include <QWidget>

namespace vantor {

QFont MakeFont(const theme::FontSpec& style)
{
    QFont font(QString::fromUtf8(theme::kFontFaceUtf8.data(), static_cast<qsizetype>(theme::kFontFaceUtf8.size())));
    // Sized in pixels rather than points, so text keeps its proportion to row heights fixed in
    // pixels.
    font.setPixelSize(style.pixelHeight);
    font.setWeight(static_cast<QFont::Weight>(style.weight));
    font.setUnderline(style.underline);
    font.setItalic(false);
    font.setStrikeOut(false);
    // Where SimSun is missing the desktop's CJK sans-serif face stands in.
    font.setStyleHint(QFont::SansSerif);
    return font;
}

void FillBackground(QWidget* widget, const QColor& colour)
{
    // Works on a copy of the current palette, so the other colour roles keep their values.
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, colour);
    widget->setPalette(pal);
    widget->setAutoFillBackground(true);
}

} // namespace vantor
