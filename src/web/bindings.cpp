// The browser page's way into the core: a few C functions over one lesson
// and the control table. After every click the page shows what state() says
// and puts the picture's pixels on its canvas; it decides nothing itself.
// (The window itself is in the page, written from the table when the page
// was built.)
#include "core/equation.h"
#include "core/graph.h"
#include "core/layout.h"
#include "core/lesson.h"
#include "core/speech.h"
#include "core/textfit.h"
#include "web/json.h"

#include <emscripten/emscripten.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace {

using json::colour;
using json::quote;

std::optional<lesson::Lesson> theLesson;
std::string reply;      // the text last handed to the page, kept until the next call
int dirty[4];           // x, y, width, height of the device pixels the last click changed
std::string announced;  // what a screen reader is told after the last click
char keyName[64];       // a keyboard key's name, UTF-8, written by the page
double pen[2];          // where the last placed text goes: x, baseline

const char* cornerName(graph::LabelAnchor::Corner corner)
{
    using Corner = graph::LabelAnchor::Corner;
    switch (corner) {
    case Corner::TopLeft: return "topLeft";
    case Corner::TopRight: return "topRight";
    case Corner::BottomLeft: return "bottomLeft";
    case Corner::BottomRight: return "bottomRight";
    }
    return "";
}

}  // namespace

extern "C" {

// The window's load: the grid, then the keypad's start-up, with the picture
// at the screen's device pixel ratio.
EMSCRIPTEN_KEEPALIVE void velmora_start(double ratio)
{
    theLesson.emplace(ratio);
}

// What velmora_press() says changed, as bits.
enum Pressed {
    PictureChanged = 1,  // the device pixels in velmora_dirty()
    Announced = 2,       // velmora_announcement() has a sentence for a screen reader
    LabelsChanged = 4,   // a line was drawn or the picture erased: velmora_labels()
};

// One click of Command1..Command15; returns the Pressed bits.
EMSCRIPTEN_KEEPALIVE int velmora_press(int key)
{
    if (!theLesson || key < 1 || key > 15)
        return 0;
    const lesson::Changes changes = theLesson->press(static_cast<equation::Key>(key));
    dirty[0] = changes.dirty.x;
    dirty[1] = changes.dirty.y;
    dirty[2] = changes.dirty.width;
    dirty[3] = changes.dirty.height;
    announced = changes.announcement;
    return (changes.dirty.empty() ? 0 : PictureChanged) | (announced.empty() ? 0 : Announced) |
           (changes.slope || changes.erased ? LabelsChanged : 0);
}

// The sentence for a screen reader after the last click, e.g.
// "y = −3/2 χ のグラフをかきました。右下がり、赤。"; empty after most keys.
EMSCRIPTEN_KEEPALIVE const char* velmora_announcement()
{
    return announced.c_str();
}

// Where the page writes a keyboard key's name (KeyboardEvent.key, UTF-8,
// at most velmora_key_name_size() bytes with the terminating zero).
EMSCRIPTEN_KEEPALIVE char* velmora_key_name()
{
    return keyName;
}

EMSCRIPTEN_KEEPALIVE int velmora_key_name_size()
{
    return sizeof keyName;
}

// The keypad key (1..15) the keyboard key named in velmora_key_name()
// presses, or 0 for none.
EMSCRIPTEN_KEEPALIVE int velmora_key_for()
{
    keyName[sizeof keyName - 1] = 0;
    const auto key = layout::keyForKeyboard(keyName);
    return key ? static_cast<int>(*key) : 0;
}

// The equations of the lines drawn since the last "消す", oldest first, for
// writing beside them: text, colour, and the point that the named corner of
// the text's box touches, in thousandths of a pixel from the plot area's
// top-left corner at scale 1. JSON.
EMSCRIPTEN_KEEPALIVE const char* velmora_labels()
{
    std::string& out = reply;
    out = "[";
    for (const lesson::LineLabel& label : theLesson->labels()) {
        out += out.size() > 1 ? ",{\"text\":" : "{\"text\":";
        quote(out, label.text);
        out += ",\"colour\":";
        colour(out, label.colour);
        out += ",\"x\":" + std::to_string(std::lround(label.anchor.u * plot::pixelsPerUnit * 1000));
        out += ",\"y\":" + std::to_string(std::lround(label.anchor.v * plot::pixelsPerUnit * 1000));
        out += ",\"corner\":";
        quote(out, cornerName(label.anchor.corner));
        out += '}';
    }
    out += ']';
    return out.c_str();
}

// Where a control's text goes (textfit::place) for the ink the page
// measured in the font the browser chose, in CSS pixels: across 0 for
// left-aligned, 1 centred; down 0 for the top, 1 the middle. Returns the
// pen's x and baseline from the control's top-left corner.
EMSCRIPTEN_KEEPALIVE const double* velmora_place(int across, int down, double width, double height, double ascent,
                                                 double descent, double advance, double inkLeft, double inkTop,
                                                 double inkRight, double inkBottom, double sharedLeft, double sharedTop,
                                                 double sharedRight, double sharedBottom)
{
    using Alignment = textfit::Alignment;
    const Alignment alignment{across ? Alignment::Across::Centre : Alignment::Across::Left,
                              down ? Alignment::Down::Middle : Alignment::Down::Top};
    const textfit::Pen placed = textfit::place(alignment, width, height,
                                               {ascent,
                                                descent,
                                                advance,
                                                {inkLeft, inkTop, inkRight, inkBottom},
                                                {sharedLeft, sharedTop, sharedRight, sharedBottom}});
    pen[0] = placed.x;
    pen[1] = placed.baseline;
    return pen;
}

EMSCRIPTEN_KEEPALIVE const int* velmora_dirty()
{
    return dirty;
}

// What the labels show: the six cells (text and whether shown), the status
// line and the equation as a screen reader should say it. JSON.
EMSCRIPTEN_KEEPALIVE const char* velmora_state()
{
    std::string& out = reply;
    out = "{\"cells\":[";
    for (int i = 1; i <= equation::cellCount; ++i) {
        const equation::Cell& cell = theLesson->keypad().cell(static_cast<equation::CellId>(i));
        out += i == 1 ? "[" : ",[";
        quote(out, cell.text);
        out += cell.visible ? ",true]" : ",false]";
    }
    out += "],\"status\":";
    quote(out, theLesson->keypad().status());
    out += ",\"spoken\":";
    quote(out, speech::spokenForm(theLesson->keypad()));
    out += '}';
    return out.c_str();
}

// The same picture at another device pixel ratio, every line kept.
EMSCRIPTEN_KEEPALIVE void velmora_set_ratio(double ratio)
{
    theLesson->setRatio(ratio);
}

// The picture's device pixels, RGBA row by row, velmora_side() across and down.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* velmora_pixels()
{
    return theLesson->picture().raster().data();
}

EMSCRIPTEN_KEEPALIVE int velmora_side()
{
    return theLesson->picture().raster().side();
}

EMSCRIPTEN_KEEPALIVE double velmora_ratio()
{
    return theLesson->picture().raster().ratio();
}

}  // extern "C"
