// Where a control's text goes so that its ink lies inside the control,
// whatever font the platform chose. Fonts differ in their line metrics and
// in how deep their glyphs reach (a classroom has MS UI Gothic, Meiryo,
// Hiragino, IPA or Noto CJK), so no fixed position suits them all: each
// edition measures the text in the font it actually draws with and asks
// here where to put it. One rule, so the desktop and the page place text
// alike.
#pragma once

#include "layout.h"

#include <string>
#include <vector>

namespace textfit {

// A text's ink, as the font draws it with its pen at (0, 0) on the
// baseline: x to the right, y downward, in pixels. Blank glyphs (spaces)
// have none.
struct Ink {
    double left = 0, top = 0, right = 0, bottom = 0;
};

// The smallest ink holding both.
Ink unite(const Ink& a, const Ink& b);

// How the text sits in its control before its ink is considered: labels
// write at the top, keys in the middle; cells centre or start at the left.
struct Alignment {
    enum class Across { Left, Centre } across;
    enum class Down { Top, Middle } down;
};

// The texts a control may show, which share one baseline: every equation
// cell may show any of the equation's texts, so the equation keeps one
// baseline in the cells side by side and from key to key. Other controls
// show their own text.
struct Fitting {
    Alignment alignment;
    std::vector<std::string> texts;  // UTF-8
};

Fitting fittingOf(const layout::Control& control);
Fitting fittingOf(const layout::AxisLabel& label);

// What the shell measured in the font it draws the control with.
struct Measured {
    double ascent, descent;  // the font's line, above and below the baseline
    double advance;          // how far the text on show moves the pen
    Ink ink;                 // the ink of the text on show
    Ink shared;              // the ink of all the texts sharing its baseline
};

// The pen's start on the baseline, in pixels from the control's top-left
// corner.
struct Pen {
    double x, baseline;
};

// Down, the text sits where its alignment puts it (a label's baseline at
// the font's ascent, a key's line centred) unless the ink of a text sharing
// its baseline would cross an edge; then it moves by whole pixels, just
// enough to keep a pixel clear of the edges, or is centred when there is
// too little room for that. Across, the same for the text on show.
Pen place(Alignment alignment, double width, double height, const Measured& measured);

}  // namespace textfit
