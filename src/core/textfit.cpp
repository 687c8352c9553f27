#include "textfit.h"

#include "equation.h"

#include <algorithm>
#include <cmath>

namespace textfit {

namespace {

using Across = Alignment::Across;
using Down = Alignment::Down;

// How far to move ink that spans `from` to `to` so that it keeps a pixel
// clear of both ends of 0..extent: nothing when it already does; else
// whole pixels, rounded away from the edge it would cross, or centred when
// it has too little room for that.
double moveInside(double from, double to, double extent)
{
    const double clear = 1;
    if (from >= clear && to <= extent - clear)
        return 0;
    const double room = extent - (to - from);
    if (room < 2 * clear + 1)
        return std::round(room / 2 - from);
    if (to > extent - clear)
        return std::floor(extent - clear - to);
    return std::ceil(clear - from);
}

std::vector<std::string> cellTexts()
{
    return {equation::headText, equation::signText, equation::fractionBar, equation::variableText, "123456789"};
}

}  // namespace

Ink unite(const Ink& a, const Ink& b)
{
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

Fitting fittingOf(const layout::Control& control)
{
    switch (control.look) {
    case layout::Look::Cell: return {{Across::Centre, Down::Top}, cellTexts()};
    case layout::Look::CellLeft: return {{Across::Left, Down::Top}, cellTexts()};
    case layout::Look::Key: return {{Across::Centre, Down::Middle}, {control.text}};
    default: return {{Across::Left, Down::Top}, {control.text}};
    }
}

Fitting fittingOf(const layout::AxisLabel& label)
{
    return {{Across::Left, Down::Top}, {label.text}};
}

Pen place(Alignment alignment, double width, double height, const Measured& measured)
{
    // Down, the ink of every text sharing the baseline counts, and the
    // baseline itself: texts shown in turn keep one baseline.
    const double baseline = alignment.down == Down::Top
                                ? measured.ascent
                                : (height - (measured.ascent + measured.descent)) / 2 + measured.ascent;
    const double lift = moveInside(baseline + std::min(0.0, measured.shared.top),
                                   baseline + std::max(0.0, measured.shared.bottom), height);
    // Across, only the text on show: a wide text in a narrow cell is centred
    // on its own.
    const double x = alignment.across == Across::Left ? 0 : (width - measured.advance) / 2;
    const double nudge = moveInside(x + measured.ink.left, x + measured.ink.right, width);
    return {x + nudge, baseline + lift};
}

}  // namespace textfit
