#include "gui/theme_fonts.h"

namespace vantor {

QFont MakeFont(const theme::FontSpec& style)
{
    QFont font(QString::fromUtf8(theme::kFontFaceUtf8.data(), static_cast<qsizetype>(theme::kFontFaceUtf8.size())));
    font.setPixelSize(style.pixelHeight);
    font.setWeight(static_cast<QFont::Weight>(style.weight));
    font.setUnderline(style.underline);
    font.setItalic(false);
    font.setStrikeOut(false);
    // Where SimSun is missing the desktop's CJK sans-serif face stands in.
    font.setStyleHint(QFont::SansSerif);
    return font;
}

} // namespace vantor
