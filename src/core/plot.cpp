#include "plot.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace plot {

namespace {

// Past these the picture would not fit in a browser's memory, and no screen
// needs more.
constexpr double minRatio = 0.1, maxRatio = 10.0;

double saneRatio(double ratio)
{
    return std::isfinite(ratio) ? std::clamp(ratio, minRatio, maxRatio) : 1.0;
}

int sideAt(double ratio)
{
    // 1e-9 keeps 468 × 1.25 at 585 despite rounding in the product.
    return static_cast<int>(std::ceil(sidePixels * ratio - 1e-9));
}

int deviceWidth(int logicalWidth, double ratio)
{
    return std::max(1, static_cast<int>(std::lround(logicalWidth * ratio)));
}

// A coordinate snapped to the logical pixel it lands on, and for odd widths
// onto that pixel's centre, so a one-pixel line fills exactly one column;
// then scaled to device pixels. At whole ratios the picture is the ratio-1
// picture scaled up, pixel for pixel.
double deviceCentre(float units, int logicalWidth, double ratio)
{
    const double pixel = std::round(units * pixelsPerUnit);
    return (logicalWidth % 2 ? pixel + 0.5 : pixel) * ratio;
}

int roundHalfUp(double value)
{
    return static_cast<int>(std::floor(value + 0.5));
}

}  // namespace

PixelRect PixelRect::united(const PixelRect& other) const
{
    if (empty())
        return other;
    if (other.empty())
        return *this;
    const int left = std::min(x, other.x), top = std::min(y, other.y);
    const int right = std::max(x + width, other.x + other.width);
    const int bottom = std::max(y + height, other.y + other.height);
    return {left, top, right - left, bottom - top};
}

Span spanAt(float units, int logicalWidth, double ratio)
{
    ratio = saneRatio(ratio);
    const int width = deviceWidth(logicalWidth, ratio);
    const int side = sideAt(ratio);
    int first = roundHalfUp(deviceCentre(units, logicalWidth, ratio) - width / 2.0);
    // A line on the square's edge keeps its whole width inside the square,
    // as wide as every other line of its width.
    if (first < 0 && first + width > 0)
        first = 0;
    else if (first < side && first + width > side)
        first = std::max(0, side - width);
    return {first, width};
}

Raster::Raster(double ratio) : ratio_(saneRatio(ratio)), side_(sideAt(ratio_)), pixels_(new std::uint32_t[count()])
{
    fill(background);
}

Raster::Raster(const Raster& other)
    : ratio_(other.ratio_), side_(other.side_), pixels_(new std::uint32_t[other.count()]),
      generation_(other.generation_)
{
    std::memcpy(pixels_.get(), other.pixels_.get(), bytes());
}

Raster& Raster::operator=(const Raster& other)
{
    if (this != &other)
        *this = Raster(other);
    return *this;
}

// Whole pixels are written as one word: R, G, B, A in memory order on the
// little-endian machines both editions run on (x86, ARM, WebAssembly).
static_assert(std::endian::native == std::endian::little);

Rgb Raster::pixel(int x, int y) const
{
    const std::uint32_t p = pixels_[static_cast<std::size_t>(y) * side_ + x];
    return (p & 0xff) << 16 | (p & 0xff00) | (p >> 16 & 0xff);
}

void Raster::touch()
{
    // One count for every raster, so a new raster never repeats an old one's.
    static std::uint64_t changes = 0;
    generation_ = ++changes;
}

void Raster::fill(Rgb color)
{
    touch();
    fillSpan(0, 0, side_, color);
    // The other rows copied from those already filled, twice as many each
    // time: a few block copies instead of a store per pixel, which matters
    // most for the first picture of a page, drawn before the WebAssembly's
    // optimised code exists.
    const std::size_t total = count();
    for (std::size_t done = static_cast<std::size_t>(side_); done < total;) {
        const std::size_t copied = std::min(done, total - done);
        std::memcpy(pixels_.get() + done, pixels_.get(), copied * sizeof pixels_[0]);
        done += copied;
    }
}

void Raster::fillSpan(int y, int x0, int x1, Rgb color)
{
    x0 = std::max(x0, 0);
    x1 = std::min(x1, side_);
    if (y < 0 || y >= side_ || x0 >= x1)
        return;
    const std::uint32_t packed = 0xff000000u | (color & 0xff) << 16 | (color & 0xff00) | (color >> 16 & 0xff);
    std::uint32_t* row = pixels_.get() + static_cast<std::size_t>(y) * side_;
    std::fill(row + x0, row + x1, packed);
}

PixelRect Raster::draw(const Stroke& s)
{
    touch();
    const int width = deviceWidth(s.width, ratio_);
    const double half = width / 2.0;
    auto clipped = [&](PixelRect r) {
        const int left = std::max(r.x, 0), top = std::max(r.y, 0);
        const int right = std::min(r.x + r.width, side_), bottom = std::min(r.y + r.height, side_);
        return right > left && bottom > top ? PixelRect{left, top, right - left, bottom - top} : PixelRect{};
    };

    // A stroke with no length is a dot: a disc as wide as the pen, centred
    // where the one-pixel grid lines through its point cross, so a dot on a
    // lattice point sits square on the crossing at every ratio.
    if (s.u1 == s.u2 && s.v1 == s.v2) {
        const double cx = deviceCentre(s.u1, 1, ratio_), cy = deviceCentre(s.v1, 1, ratio_);
        // Rows whose centres lie strictly inside, the same above and below.
        const int firstRow = std::max(0, static_cast<int>(std::floor(cy - half - 0.5)) + 1);
        const int endRow = std::min(side_, static_cast<int>(std::ceil(cy + half - 0.5)));
        PixelRect touched;
        for (int y = firstRow; y < endRow; ++y) {
            const double dy = y + 0.5 - cy;
            const double reach = std::sqrt(std::max(0.0, half * half - dy * dy));
            const int x0 = std::max(0, static_cast<int>(std::ceil(cx - reach - 0.5)));
            const int x1End = std::min(side_, static_cast<int>(std::floor(cx + reach - 0.5)) + 1);
            if (x0 >= x1End)
                continue;
            fillSpan(y, x0, x1End, s.color);
            touched = touched.united({x0, y, x1End - x0, 1});
        }
        return touched;
    }

    // Lines along the grid: a rectangle, with square caps along its length.
    if (s.u1 == s.u2 || s.v1 == s.v2) {
        const bool vertical = s.u1 == s.u2;
        const Span across = spanAt(vertical ? s.u1 : s.v1, s.width, ratio_);
        const double a = deviceCentre(vertical ? s.v1 : s.u1, s.width, ratio_);
        const double b = deviceCentre(vertical ? s.v2 : s.u2, s.width, ratio_);
        const int from = roundHalfUp(std::min(a, b) - half), to = roundHalfUp(std::max(a, b) + half);
        const PixelRect r = clipped(vertical ? PixelRect{across.first, from, across.width, to - from}
                                             : PixelRect{from, across.first, to - from, across.width});
        for (int y = r.y; y < r.y + r.height; ++y)
            fillSpan(y, r.x, r.x + r.width, s.color);
        return r;
    }

    // A sloped line: the rectangle around it, square caps included, filled
    // wherever a pixel's centre lies inside. Its ends snap to device pixels:
    // it has no logical pixel grid to keep to, and stays nearer its slope.
    auto snapped = [&](float units) {
        const double pixel = std::round(units * pixelsPerUnit * ratio_);
        return width % 2 ? pixel + 0.5 : pixel;
    };
    const double x1 = snapped(s.u1), y1 = snapped(s.v1);
    const double x2 = snapped(s.u2), y2 = snapped(s.v2);
    const double length = std::hypot(x2 - x1, y2 - y1);
    const double dx = (x2 - x1) / length * half, dy = (y2 - y1) / length * half;
    const double cornersX[4] = {x1 - dx + dy, x2 + dx + dy, x2 + dx - dy, x1 - dx - dy};
    const double cornersY[4] = {y1 - dy - dx, y2 + dy - dx, y2 + dy + dx, y1 - dy + dx};

    const double top = *std::min_element(cornersY, cornersY + 4);
    const double bottom = *std::max_element(cornersY, cornersY + 4);
    const int firstRow = std::max(0, static_cast<int>(std::ceil(top - 0.5)));
    const int endRow = std::min(side_, static_cast<int>(std::ceil(bottom - 0.5)));
    PixelRect touched;
    for (int y = firstRow; y < endRow; ++y) {
        const double centre = y + 0.5;
        double left = INFINITY, right = -INFINITY;
        for (int i = 0; i < 4; ++i) {
            const int j = (i + 1) % 4;
            const double ya = cornersY[i], yb = cornersY[j];
            if ((centre < ya && centre < yb) || (centre > ya && centre > yb) || ya == yb)
                continue;
            const double x = cornersX[i] + (centre - ya) / (yb - ya) * (cornersX[j] - cornersX[i]);
            left = std::min(left, x);
            right = std::max(right, x);
        }
        if (!(left < right))
            continue;
        const int x0 = std::max(0, static_cast<int>(std::ceil(left - 0.5)));
        const int x1End = std::min(side_, static_cast<int>(std::ceil(right - 0.5)));
        if (x0 >= x1End)
            continue;
        fillSpan(y, x0, x1End, s.color);
        touched = touched.united({x0, y, x1End - x0, 1});
    }
    return touched;
}

Picture::Picture(double ratio) : raster_(ratio) {}

PixelRect Picture::drawLine(float u1, float v1, float u2, float v2)
{
    const Stroke stroke{u1, v1, u2, v2, penWidth_, penColor_};
    return add({&stroke, 1});
}

PixelRect Picture::add(std::span<const Stroke> strokes)
{
    PixelRect changed;
    for (const Stroke& stroke : strokes) {
        changed = changed.united(raster_.draw(stroke));
        // A stroke drawn again covers every pixel of its earlier copy, so
        // only the latest copy needs keeping: the history stays as small as
        // the set of distinct lines, however long the lesson.
        std::erase(strokes_, stroke);
        strokes_.push_back(stroke);
    }
    return changed;
}

void Picture::erase()
{
    raster_.fill(background);
    strokes_.clear();
}

void Picture::drawGrid()
{
    // The axes, then the lines at ±5, then every unit, in the pen's colour.
    std::vector<Stroke> grid{
        {10, 0, 10, 20, 5, penColor_}, {0, 10, 20, 10, 5, penColor_}, {0, 5, 20, 5, 2, penColor_},
        {0, 15, 20, 15, 2, penColor_}, {5, 0, 5, 20, 2, penColor_},   {15, 0, 15, 20, 2, penColor_},
    };
    for (int i = -10; i <= 10; ++i) {
        const auto at = static_cast<float>(i + 10);
        grid.push_back({at, 0, at, 20, 1, penColor_});
        grid.push_back({0, at, 20, at, 1, penColor_});
    }
    add(grid);
    setPenWidth(1);
}

void Picture::reset()
{
    erase();
    drawGrid();
}

void Picture::setRatio(double ratio)
{
    raster_ = Raster(ratio);
    for (const Stroke& stroke : strokes_)
        raster_.draw(stroke);
}

}  // namespace plot
