#include "graph.h"

#include <algorithm>
#include <cmath>

namespace graph {

using plot::black;

using equation::CellId;

double numberPrefix(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    double sign = 1;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        sign = text[i++] == '-' ? -1 : 1;
    double value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + (text[i] - '0');
    if (i < text.size() && text[i] == '.') {
        double scale = 0.1;
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, scale /= 10)
            value += (text[i] - '0') * scale;
    }
    return sign * value;
}

std::optional<double> slope(const equation::Keypad& keypad)
{
    const auto& state = keypad.state();
    if (state.step != 6)
        return std::nullopt;
    const auto& coefficient = keypad.cell(CellId::Coefficient);
    double a = 0;
    if (state.flag == 0)
        a = numberPrefix(coefficient.text);
    if (coefficient.text.empty())
        a = 1;  // no coefficient keyed: y = x
    if (state.flag == 1) {
        // A numerator nobody can see counts as 0, not as whatever an earlier
        // equation left in the hidden cell.
        const auto& numerator = keypad.cell(CellId::Numerator);
        const double top = numerator.visible ? numberPrefix(numerator.text) : 0;
        a = top / numberPrefix(keypad.cell(CellId::Denominator).text);
    }
    if (keypad.cell(CellId::Sign).visible)
        a = -a;
    return a;
}

Rgb colourOf(double slope)
{
    return slope > 0 ? plot::positiveColor : slope < 0 ? plot::negativeColor : black;
}

PixelRect drawGraph(Picture& picture, double a)
{
    picture.setPenWidth(5);
    // A flat line keeps the pen's colour, which is black between operations.
    if (a != 0)
        picture.setPenColor(colourOf(a));
    const PixelRect changed = picture.drawLine(0, static_cast<float>(10 + 10 * a), 20, static_cast<float>(10 - 10 * a));
    picture.setPenColor(black);
    picture.setPenWidth(1);
    return changed;
}

std::vector<LatticePoint> latticePoints(double a)
{
    std::vector<LatticePoint> points;
    for (int x = -10; x <= 10; ++x) {
        const double y = a * x;
        const double whole = std::round(y);
        // Slopes are fractions with a one-digit denominator: a y that is not
        // whole misses by a ninth at least.
        if (std::abs(y - whole) < 1e-9 && std::abs(whole) <= 10)
            points.push_back({x, static_cast<int>(whole)});
    }
    return points;
}

std::optional<LatticePoint> pointToName(double a)
{
    std::optional<LatticePoint> nearest;
    const auto distance = [](LatticePoint p) { return p.x * p.x + p.y * p.y; };
    for (const LatticePoint p : latticePoints(a)) {
        if (p == LatticePoint{0, 0})
            continue;
        // Left to right, so an equally near point replaces its mirror image.
        if (!nearest || distance(p) <= distance(*nearest))
            nearest = p;
    }
    return nearest;
}

PixelRect drawPoints(Picture& picture, double a)
{
    picture.setPenWidth(dotWidth);
    picture.setPenColor(colourOf(a));
    PixelRect changed;
    for (const LatticePoint p : latticePoints(a))
        changed = changed.united(picture.drawDot(static_cast<float>(10 + p.x), static_cast<float>(10 - p.y)));
    picture.setPenColor(black);
    picture.setPenWidth(1);
    return changed;
}

LabelAnchor labelAnchor(double a)
{
    using Corner = LabelAnchor::Corner;
    constexpr float margin = 0.3f;  // from the square's edges
    constexpr float gap = 0.35f;    // from the line
    constexpr float width = 3.5f;   // about "y = -3/2χ" at 12 pt
    constexpr float right = 20 - margin;
    // Where the line is as far left as the text reaches from the right edge.
    const auto atTextStart = static_cast<float>(10 - a * (right - width - 10));
    if (a >= 1) {
        // Leaves through the top edge, right of the "ｙ" label: the text
        // stands right of the line there, or below it where it leaves near
        // the corner.
        const auto u = static_cast<float>(10 + 10 / a);
        if (u + gap + width <= right)
            return {u + gap, margin, Corner::TopLeft};
        return {right, atTextStart + gap, Corner::TopRight};
    }
    if (a <= -1) {
        // Leaves through the bottom edge: the same, mirrored.
        const auto u = static_cast<float>(10 - 10 / a);
        if (u + gap + width <= right)
            return {u + gap, 20 - margin, Corner::BottomLeft};
        return {right, atTextStart - gap, Corner::BottomRight};
    }
    // Leaves through the right edge: the text stands above the line there,
    // or below it where the line falls away from the "χ" label at the end of
    // the x axis; where there is no room on that side, on the other.
    constexpr float height = 1.0f;  // a line of 12 pt text, with room
    const auto exit = static_cast<float>(10 - 10 * a);
    if (a >= -0.15) {
        // Above the x axis too, whichever way a nearly flat line runs.
        const float lowest = std::min({atTextStart, exit, 10.0f});
        if (lowest - gap - height >= margin)
            return {right, lowest - gap, Corner::BottomRight};
        return {right, atTextStart + gap, Corner::TopRight};
    }
    if (exit + gap + height <= 20 - margin)
        return {right, exit + gap, Corner::TopRight};
    return {right, atTextStart - gap, Corner::BottomRight};
}

Point labelTopLeft(const LabelAnchor& anchor, double unit, double width, double height, double side)
{
    using Corner = LabelAnchor::Corner;
    const bool right = anchor.corner == Corner::TopRight || anchor.corner == Corner::BottomRight;
    const bool bottom = anchor.corner == Corner::BottomLeft || anchor.corner == Corner::BottomRight;
    const double x = anchor.u * unit - (right ? width : 0), y = anchor.v * unit - (bottom ? height : 0);
    return {std::clamp(x, 0.0, std::max(0.0, side - width)), std::clamp(y, 0.0, std::max(0.0, side - height))};
}

}  // namespace graph
