// Lengths in the layout are twips: 1440 to the inch, 15 to a pixel at 96 dpi.
// Qt's high-DPI scaling maps these logical pixels onto other displays.
#pragma once

#include <QRect>
#include <QtMath>

namespace units {

inline constexpr double twipsPerPixel = 15.0;

inline int pixels(int twips)
{
    return qRound(twips / twipsPerPixel);
}

inline QRect pixelRect(int left, int top, int width, int height)
{
    return {pixels(left), pixels(top), pixels(width), pixels(height)};
}

}  // namespace units
