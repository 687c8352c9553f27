// Lengths in the layout are twips: 1440 to the inch, 15 to a pixel at 96 dpi.
// The shells scale these logical pixels onto the screen.
#pragma once

#include <algorithm>
#include <cmath>

namespace units {

inline constexpr double twipsPerPixel = 15.0;

// Half-way values round away from zero, as they always have in this layout.
inline int pixels(int twips)
{
    return static_cast<int>(std::lround(twips / twipsPerPixel));
}

struct Rect {
    int left, top, width, height;
    bool operator==(const Rect&) const = default;
};

inline Rect pixelRect(int left, int top, int width, int height)
{
    return {pixels(left), pixels(top), pixels(width), pixels(height)};
}

// The same rectangle on a window scaled by `scale` (a projector, the full
// screen): its edges scaled and rounded, so neighbours still meet. The
// page's style rounds its controls' edges the same way (index.html).
inline Rect scaledRect(const Rect& r, double scale)
{
    auto at = [&](int pixel) { return static_cast<int>(std::lround(pixel * scale)); };
    return {at(r.left), at(r.top), at(r.left + r.width) - at(r.left), at(r.top + r.height) - at(r.top)};
}

// The whole window fitted into an area: scaled uniformly to fill as much of
// it as it can, and centred. The page's placeWindow() (src/web/index.html)
// says the same in JavaScript: it places the window before the WebAssembly
// has arrived.
struct Fit {
    double scale;
    double left, top;  // of the scaled window in the area
};

inline Fit fit(double areaWidth, double areaHeight, double windowWidth, double windowHeight)
{
    const double scale = std::min(areaWidth / windowWidth, areaHeight / windowHeight);
    return {scale, (areaWidth - windowWidth * scale) / 2, (areaHeight - windowHeight * scale) / 2};
}

}  // namespace units
