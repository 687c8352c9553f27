// Reading a screenshot of the window where a pupil looks: a pixel's colour,
// and the window pixel of a point of the graph, placed as the core places
// the plot area and its units.
#pragma once

#include "core/layout.h"
#include "core/plot.h"
#include "core/units.h"

#include <QImage>
#include <QPoint>

#include <cmath>

namespace testing {

inline QRgb rgbAt(const QImage& image, QPoint p)
{
    return image.pixel(p) & 0xffffff;
}

// The plot area's top-left corner in the window, in pixels.
inline QPoint plotCorner()
{
    for (const layout::Control& control : layout::controls())
        if (control.kind == layout::Kind::PlotArea)
            return {units::pixels(control.left), units::pixels(control.top)};
    qFatal("the window has no plot area");
}

// The window pixel, on a window scaled by `scale`, of a point of the graph
// (x and y from -10 to 10, the origin at the grid's centre).
inline QPoint onGraph(double x, double y, double scale = 1)
{
    const QPoint corner = plotCorner();
    return QPoint(static_cast<int>(std::lround((corner.x() + (x + 10) * plot::pixelsPerUnit) * scale)),
                  static_cast<int>(std::lround((corner.y() + (10 - y) * plot::pixelsPerUnit) * scale)));
}

}  // namespace testing
