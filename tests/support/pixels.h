#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

namespace vantor::test {

// How many pixels of an area of a picture have exactly this colour.
inline int CountColour(const QImage& image, const QRect& area, const QColor& colour)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixelColor(x, y) == colour;
    return n;
}

} // namespace vantor::test
