// A plot area and a keypad started up the way the window starts them, fed
// key sequences the way the window wires the keys, and pixel helpers that
// read the stored picture in drawing coordinates at any device pixel ratio.
#pragma once

#include "equation/keypad.h"
#include "keysequence.h"
#include "plot/graph.h"
#include "plot/plotarea.h"

#include <QImage>

#include <cmath>

namespace testing {

struct PlotFixture {
    plot::PlotArea area;
    equation::Keypad keypad;

    PlotFixture()
    {
        area.drawGrid();
        keypad.startUp();
    }

    void feed(const QString& sequence)
    {
        for (auto key : keys(sequence)) {
            if (key == equation::Key::Graph)
                plot::drawGraph(area, keypad);
            keypad.press(key);
            if (key == equation::Key::Clear)
                area.reset();
        }
    }
};

// Device pixels per drawing unit in a picture.
inline double pixelsPerUnit(const QImage& picture)
{
    return plot::unitTwips / 15.0 * picture.devicePixelRatio();
}

// The device pixel column (or row) a coordinate lands on.
inline int pixelOf(const QImage& picture, double units)
{
    return static_cast<int>(std::lround(units * pixelsPerUnit(picture)));
}

inline QRgb colourAt(const QImage& picture, double u, double v)
{
    return picture.pixel(pixelOf(picture, u), pixelOf(picture, v)) & 0xffffff;
}

inline int deviceWidth(const QImage& picture, int width)
{
    return static_cast<int>(std::lround(width * picture.devicePixelRatio()));
}

inline QRgb rgb(QRgb colour)
{
    return colour & 0xffffff;
}

// Distance in device pixels from a pixel's centre to the ideal graph of
// y = a·x through the picture's centre point (10, 10).
inline double distanceToGraph(const QImage& picture, QPoint pixel, double a)
{
    const double centre = 10 * pixelsPerUnit(picture);
    const double dx = pixel.x() + 0.5 - centre, dy = pixel.y() + 0.5 - centre;
    return std::abs(dy + a * dx) / std::sqrt(1 + a * a);
}

inline constexpr QRgb black = 0x000000;
inline constexpr QRgb background = plot::background & 0xffffff;

}  // namespace testing
