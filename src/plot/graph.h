// What "グラフ" draws: the line y = a·x for the finished equation, with the
// slope read from the equation cells as the pupil sees them.
#pragma once

#include "equation/keypad.h"

#include <QRgb>

#include <optional>
#include <string_view>

namespace plot {

class PlotArea;

inline constexpr QRgb positiveColor = qRgb(0, 0, 255);
inline constexpr QRgb negativeColor = qRgb(255, 0, 0);

// The decimal number a text begins with, leading blanks skipped; 0 when it
// does not begin with one ("－" and "" give 0).
double numberPrefix(std::string_view text);

// The slope of the finished equation, or nothing before "χ" was keyed.
std::optional<double> slope(const equation::Keypad& keypad);

// Draws the finished equation's line from x = -10 to x = 10, clipped to the
// square: blue for a > 0, red for a < 0, black for a = 0. Does nothing
// before "χ" was keyed.
void drawGraph(PlotArea& area, const equation::Keypad& keypad);

}  // namespace plot
