#include "slope.h"

namespace plot {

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
    return slope > 0 ? positiveColor : slope < 0 ? negativeColor : black;
}

PixelRect drawGraph(Picture& picture, double a)
{
    picture.setPenWidth(5);
    // A flat line keeps the pen's colour, which is black between operations.
    if (a != 0)
        picture.setPenColor(colourOf(a));
    const PixelRect changed =
        picture.drawLine(0, static_cast<float>(10 + 10 * a), 20, static_cast<float>(10 - 10 * a));
    picture.setPenColor(black);
    picture.setPenWidth(1);
    return changed;
}

}  // namespace plot
