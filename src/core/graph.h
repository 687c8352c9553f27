// What "グラフ" draws: the line y = a·x for the finished equation, with the
// slope read from the equation cells as the pupil sees them.
#pragma once

#include "equation.h"
#include "plot.h"

#include <optional>
#include <string_view>
#include <vector>

namespace graph {

using plot::Picture;
using plot::PixelRect;
using plot::Rgb;

// The decimal number a text begins with, leading blanks skipped; 0 when it
// does not begin with one ("－" and "" give 0).
double numberPrefix(std::string_view text);

// The slope of the finished equation, or nothing before "χ" was keyed.
std::optional<double> slope(const equation::Keypad& keypad);

// The colour of the line for a slope: blue rising, red falling, black flat.
// The one place this is decided: the picture, the lines' equations and the
// sentences for screen readers all ask here.
Rgb colourOf(double slope);

// Draws y = a·x from x = -10 to x = 10, clipped to the square, with the pen
// at width 5 in the slope's colour, then puts the pen back to width 1 and
// black. Returns the device pixels it changed.
PixelRect drawGraph(Picture& picture, double slope);

// A point of the grid where both coordinates are whole numbers.
struct LatticePoint {
    int x, y;
    bool operator==(const LatticePoint&) const = default;
};

// The points of y = a·x whose coordinates are both whole numbers within
// -10..10, the origin included, from left to right: how a pupil finds
// where to draw the line.
std::vector<LatticePoint> latticePoints(double slope);

// The lattice point nearest the origin other than the origin itself, the
// one a textbook names: (2, -3) for y = -3/2 x, the right-hand one of two
// equally near. Every slope the keypad makes has one.
std::optional<LatticePoint> pointToName(double slope);

// A dot's width in logical pixels: about a third of a grid unit, and wider
// than the line, so it shows on it from the back of a classroom.
inline constexpr int dotWidth = 9;

// Draws the line's lattice points as dots in its colour; leaves the pen as
// drawGraph() does. Returns the device pixels it changed.
PixelRect drawPoints(Picture& picture, double slope);

// Where a line's equation is written beside it, when the teacher asks for
// it: near where the line leaves the grid, inside the plot area, on the side
// of the line away from the axis labels. `u`, `v` is the corner of the
// text's box that touches the anchor, in drawing coordinates.
struct LabelAnchor {
    enum class Corner { TopLeft, TopRight, BottomLeft, BottomRight };
    float u, v;
    Corner corner;
};
LabelAnchor labelAnchor(double slope);

// Where the top-left corner of a line's equation goes, in pixels from the
// plot area's corner, for a box of `width` × `height` pixels on a plot area
// `side` pixels across, drawn at `unit` pixels to the drawing unit: the
// anchor's corner on the anchor, the whole box inside the plot area.
struct Point {
    double x, y;
};
Point labelTopLeft(const LabelAnchor& anchor, double unit, double width, double height, double side);

}  // namespace graph
