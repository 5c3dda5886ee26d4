/*
 * Outlines a focused control, then gives the painter back its own pen and brush.
 */
#include "gui/focus_frame.h"

#include <QPainter>
#include <QPen>
#include <QRect>

namespace vantor {

void DrawFocusRectangle(QPainter& painter, const QRect& r)
{
    painter.save();
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    // drawRect() reaches one pixel past the width it is given: an `r` 20 wide is outlined from x 2
    // to 17.
    painter.drawRect(r.adjusted(2, 2, -3, -3));
    painter.restore();
}

} // namespace vantor
