// A lesson started up the way the window starts it, fed key sequences the
// way the keys are wired, and pixel helpers that read its picture in drawing
// coordinates at any device pixel ratio.
#pragma once

#include "core/graph.h"
#include "core/lesson.h"
#include "keysequence.h"

#include <QImage>

#include <cmath>

namespace testing {

// The core's pixels as an image (a copy, in the format the window shows),
// at the ratio they were drawn for.
inline QImage imageOf(const plot::Raster& raster)
{
    QImage image(raster.data(), raster.side(), raster.side(), raster.side() * 4, QImage::Format_RGBA8888);
    image.setDevicePixelRatio(raster.ratio());
    return image.convertToFormat(QImage::Format_RGB32);
}

// The ratio the core tests draw at: 1 unless VELMORA_TEST_RATIO says.
inline double testRatio()
{
    return qEnvironmentVariableIsSet("VELMORA_TEST_RATIO") ? qEnvironmentVariable("VELMORA_TEST_RATIO").toDouble()
                                                           : 1.0;
}

struct PlotFixture {
    lesson::Lesson lesson{testRatio()};

    void feed(const QString& sequence)
    {
        for (auto key : keys(sequence))
            lesson.press(key);
    }

    QImage picture() const { return imageOf(lesson.picture().raster()); }
};

// Device pixels per drawing unit in a picture.
inline double pixelsPerUnit(const QImage& picture)
{
    return plot::pixelsPerUnit * picture.devicePixelRatio();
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
    return std::max(1, static_cast<int>(std::lround(width * picture.devicePixelRatio())));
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
inline constexpr QRgb background = plot::background;

}  // namespace testing
