// Every control of the main window, described once: the window builds
// itself from this table. Positions and sizes are twips from the client
// area's top-left corner.
#pragma once

#include "equation/keypad.h"

#include <span>

namespace window {

enum class Kind { PlotArea, Label, Key };

enum class Font { UiGothic, Gothic, Default };

enum class Look {
    Plot,       // the plot area draws itself
    Panel,      // the orange panel under the equation
    Cell,       // an equation cell: orange, black text, centred
    CellLeft,   // the same, left-aligned
    Status,     // the platform's plain label
    Key,        // the platform's push button
};

struct Control {
    const char* name;       // Qt object name
    Kind kind;
    const char* text;       // caption or start-up text; cells take theirs from the keypad
    int left, top, width, height;
    Font font;
    double points;
    Look look;
    equation::Key key = {};       // for keys: what a click presses
    const char* spoken = nullptr; // for keys: what a screen reader says
};

// In creation order, which is also the stacking order from bottom to top.
std::span<const Control> controls();

}  // namespace window
