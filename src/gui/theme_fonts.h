#pragma once

#include "core/theme.h"

#include <QColor>
#include <QFont>

class QWidget;

namespace vantor {

QFont MakeFont(const theme::FontSpec& style);
inline QColor MakeColor(theme::Rgb rgb) { return QColor(rgb.r, rgb.g, rgb.b); }

// A window or panel painted in one colour behind its controls.
void FillBackground(QWidget* widget, const QColor& colour);
// ... in the theme's background colour.
inline void UseThemeBackground(QWidget* widget) { FillBackground(widget, MakeColor(theme::kBackground)); }

// The fonts every window shares, made once at start.
struct SharedFonts {
    QFont defaultFont = MakeFont(theme::kDefaultFont);
    QFont linkFont = MakeFont(theme::kLinkFont);
    QFont largeFont = MakeFont(theme::kLargeFont);
    QFont skinFont = MakeFont(theme::kSkinFont);
    QFont skinBoldFont = MakeFont(theme::kSkinBoldFont);
};

} // namespace vantor
