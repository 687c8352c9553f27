// The plot area's picture as data: the pen, the strokes drawn since the last
// erase, the grid, and their pixels at any device pixel ratio.
//
// Both editions show these pixels as they are (the desktop wraps them in an
// image, the browser puts them on a canvas), so the picture is the same
// everywhere, pixel for pixel. Lines are aliased: pure blue, red or black on
// the yellow, and a one-pixel grid line fills exactly one column.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace plot {

// 0xRRGGBB
using Rgb = std::uint32_t;

inline constexpr Rgb black = 0x000000;
inline constexpr Rgb background = 0xffff80;  // RGB(255, 255, 128)
inline constexpr Rgb positiveColor = 0x0000ff;
inline constexpr Rgb negativeColor = 0xff0000;

// Drawing coordinates: (0, 0) at the top-left corner, u across, v down, one
// unit 350.247 twips. The grid spans 0..20; u = 20 lands on the last pixel.
inline constexpr float unitTwips = 350.247f;
inline constexpr int sideTwips = 7020;
inline constexpr int sidePixels = 468;  // at 15 twips a pixel
inline constexpr double pixelsPerUnit = unitTwips / 15.0;

// A line from (u1, v1) to (u2, v2); from a point to itself, a dot as wide
// as the pen.
struct Stroke {
    float u1, v1, u2, v2;  // drawing coordinates
    int width;             // logical pixels
    Rgb color;
    bool operator==(const Stroke&) const = default;
};

// A rectangle of device pixels; empty when width or height is 0.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    PixelRect united(const PixelRect& other) const;
    bool operator==(const PixelRect&) const = default;
};

// Device pixels, row by row, four bytes each in the order R, G, B, A (A is
// always 255): what a browser's ImageData holds and what QImage calls RGBA8888.
class Raster {
public:
    explicit Raster(double ratio = 1.0);
    Raster(const Raster& other);
    Raster& operator=(const Raster& other);
    Raster(Raster&&) noexcept = default;
    Raster& operator=(Raster&&) noexcept = default;

    double ratio() const { return ratio_; }
    int side() const { return side_; }  // pixels across and down
    const std::uint8_t* data() const { return reinterpret_cast<const std::uint8_t*>(pixels_.get()); }
    std::size_t bytes() const { return count() * 4; }

    Rgb pixel(int x, int y) const;
    void fill(Rgb color);

    // Draws one stroke, clipped to the square; returns the pixels it touched.
    PixelRect draw(const Stroke& stroke);

    // Changes whenever any pixel may have changed, so a shell can keep a
    // copy and know when it is stale.
    std::uint64_t generation() const { return generation_; }

private:
    std::size_t count() const { return static_cast<std::size_t>(side_) * side_; }
    void fillSpan(int y, int x0, int x1, Rgb color);
    void touch();

    double ratio_;
    int side_;
    // R, G, B, A in memory order; not cleared when made, as fill() writes
    // every pixel at once.
    std::unique_ptr<std::uint32_t[]> pixels_;
    std::uint64_t generation_ = 0;
};

// The device pixels a stroke of a logical width covers across its length,
// for axis-parallel strokes: where a line at this coordinate starts and how
// many pixels wide it is. Exposed so tests can say where a grid line lies.
struct Span {
    int first, width;
};
Span spanAt(float units, int logicalWidth, double ratio);

class Picture {
public:
    explicit Picture(double ratio = 1.0);

    // The pen: whole pixels and a colour. Lines take the pen as it is when
    // they are drawn.
    void setPenWidth(int pixels) { penWidth_ = pixels; }
    void setPenColor(Rgb color) { penColor_ = color; }
    int penWidth() const { return penWidth_; }
    Rgb penColor() const { return penColor_; }

    // A solid line in drawing coordinates, clipped at the square's edges.
    // Returns the device pixels it changed.
    PixelRect drawLine(float u1, float v1, float u2, float v2);

    // A filled disc as wide as the pen, centred on the point.
    PixelRect drawDot(float u, float v) { return drawLine(u, v, u, v); }

    // Fills the picture with the background colour.
    void erase();

    // Axes, the ±5 lines and the unit lattice in the pen's colour; leaves the
    // pen width at 1.
    void drawGrid();

    // What "消す" does to the plot area: erase, then the grid.
    void reset();

    // The strokes since the last erase, each distinct stroke once, oldest first.
    std::span<const Stroke> strokes() const { return strokes_; }

    const Raster& raster() const { return raster_; }

    // Renders the strokes since the last erase again at another ratio, e.g.
    // when the window moves to a projector of another scale.
    void setRatio(double ratio);

private:
    PixelRect add(std::span<const Stroke> strokes);

    Raster raster_;
    std::vector<Stroke> strokes_;
    int penWidth_ = 1;
    Rgb penColor_ = black;
};

}  // namespace plot
