// The window described once, for both editions: every control with its
// place, caption, font and look, the axis labels on the plot area, the
// window's size, title and colours. The desktop window and the browser page
// both lay themselves out from this table. Positions and sizes are twips.
#pragma once

#include "equation.h"
#include "plot.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace layout {

inline constexpr const char* title = "「Velmora」　（Quindel）";

// The client area: 735 × 485 pixels at 15 twips a pixel.
inline constexpr int clientWidthTwips = 11025;
inline constexpr int clientHeightTwips = 7275;

// One palette, 0xRRGGBB.
inline constexpr plot::Rgb windowColor = 0x80ff80;  // RGB(128, 255, 128)
inline constexpr plot::Rgb panelColor = 0xff8000;   // RGB(255, 128, 0)
inline constexpr plot::Rgb textColor = 0x000000;
inline constexpr plot::Rgb plotColor = plot::background;

enum class Kind { PlotArea, Label, Key };

enum class Font { UiGothic, Gothic, Default };

// The font families a control's font is asked for by, best first: the
// Windows font the window was drawn for, then the nearest Japanese Gothic
// of each platform: Linux and ChromeOS (IPA, Noto CJK), then iPadOS and
// macOS, then other Windows fonts. The desktop takes the first installed;
// the page hands the browser the list. Empty for the platform's default.
std::span<const char* const> families(Font font);

enum class Look {
    Plot,      // the plot area draws itself
    Panel,     // the orange panel under the equation
    Cell,      // an equation cell: orange, black text, centred
    CellLeft,  // the same, left-aligned
    Status,    // the platform's plain label
    Key,       // the platform's push button
};

struct Control {
    const char* name;  // Qt object name, element id
    Kind kind;
    const char* text;  // caption or start-up text; cells take theirs from the keypad
    int left, top, width, height;
    Font font;
    double points;
    Look look;
    equation::Key key = {};        // for keys: what a click presses
    const char* spoken = nullptr;  // for keys and the plot area: what a screen reader says
    // For keys: the keyboard keys that press it, as a browser names them
    // (KeyboardEvent.key), separated by spaces. Esc and Backspace press
    // nothing: pressed by habit to undo a slip, they must not wipe the lines.
    const char* keyboard = "";
};

// In creation order, which is also the stacking order from bottom to top.
std::span<const Control> controls();

// Fixed texts on the plot area, above its picture, transparent: the ends of
// the axes and the origin. Twips from the plot area's top-left corner.
struct AxisLabel {
    const char* name;
    const char* text;
    int left, top, width, height;
};
inline constexpr Font axisFont = Font::Gothic;
inline constexpr double axisPoints = 12;

std::span<const AxisLabel> axisLabels();

// The browser edition on an upright screen (a phone held upright) fits the
// window to the screen's width; where that leaves the keys shorter than a
// fingertip, this many pixels, a line under the window says so.
inline constexpr int fingertipPixels = 48;
inline constexpr const char* turnSidewaysHint = "横向きにすると、キーが大きくなります。";

// The keypad key a keyboard key presses (a browser's KeyboardEvent.key:
// "1".."9", "-", "/", "x", "y", "=", "Enter", "Delete"), if any.
std::optional<equation::Key> keyForKeyboard(std::string_view name);

// The control of a key (Command1..Command15).
const Control& controlOf(equation::Key key);

// The order keyboard focus moves in: the plot area, then Command1 to
// Command15.
std::vector<const Control*> focusOrder();

}  // namespace layout
