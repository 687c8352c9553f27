// Lengths in the layout are twips: 1440 to the inch, 15 to a pixel at 96 dpi.
// The shells scale these logical pixels onto the screen.
#pragma once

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

}  // namespace units
