#pragma once

class QPainter;
class QRect;

namespace vantor {

// The keyboard focus on an owner-drawn control: a black dotted one-pixel
// rectangle two pixels inside `r` (the controls are drawn light).
void DrawFocusRectangle(QPainter& painter, const QRect& r);

} // namespace vantor
