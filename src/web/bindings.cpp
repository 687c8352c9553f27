// The browser page's way into the core: a few C functions over one lesson
// and the control table. After every click the page shows what state() says
// and puts the picture's pixels on its canvas; it decides nothing itself.
// (The window itself is in the page, written from the table when the page
// was built.)
#include "core/classroom.h"
#include "core/equation.h"
#include "core/graph.h"
#include "core/layout.h"
#include "core/lesson.h"
#include "core/speech.h"
#include "core/textfit.h"
#include "core/units.h"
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
double placed[2];       // where the last placed text or label goes: x, y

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
    LabelsChanged = 4,   // lines were drawn, taken back or erased: velmora_labels()
};

// Keeps what a step changed for the page to read, and says what it was.
static int changed(const lesson::Changes& changes)
{
    dirty[0] = changes.dirty.x;
    dirty[1] = changes.dirty.y;
    dirty[2] = changes.dirty.width;
    dirty[3] = changes.dirty.height;
    announced = changes.announcement;
    return (changes.dirty.empty() ? 0 : PictureChanged) | (announced.empty() ? 0 : Announced) |
           (changes.slope || changes.erased || changes.redrawn ? LabelsChanged : 0);
}

// One click of Command1..Command15; returns the Pressed bits.
EMSCRIPTEN_KEEPALIVE int velmora_press(int key)
{
    if (!theLesson || key < 1 || key > 15)
        return 0;
    return changed(theLesson->press(static_cast<equation::Key>(key)));
}

// The menu's steps back and forward: the last line taken back, or drawn
// again; the Pressed bits, as for a click.
EMSCRIPTEN_KEEPALIVE int velmora_take_back()
{
    return theLesson ? changed(theLesson->takeBack()) : 0;
}

EMSCRIPTEN_KEEPALIVE int velmora_draw_again()
{
    return theLesson ? changed(theLesson->drawAgain()) : 0;
}

// Each line's lattice points as dots, or not; the Pressed bits.
EMSCRIPTEN_KEEPALIVE int velmora_show_points(int shown)
{
    return theLesson ? changed(theLesson->showPoints(shown != 0)) : 0;
}

EMSCRIPTEN_KEEPALIVE int velmora_points_shown()
{
    return theLesson && theLesson->pointsShown() ? 1 : 0;
}

// Whether the menu's item `item` can be chosen now: 1 or 0.
EMSCRIPTEN_KEEPALIVE int velmora_enabled(int item)
{
    const auto items = classroom::menu();
    if (!theLesson || item < 0 || item >= static_cast<int>(items.size()))
        return 0;
    return classroom::enabled(items[item].action, *theLesson) ? 1 : 0;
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

// What the keyboard key named in velmora_key_name() does, with the
// modifiers held (bits: 1 Shift, 2 Ctrl, 4 Alt, 8 ⌘) and the page in full
// screen or not: 0 nothing; 0x100 + key (1..15) presses a keypad key;
// 0x200 + n runs the action of the menu's item n; 0x300 leaves full screen.
EMSCRIPTEN_KEEPALIVE int velmora_command(int modifiers, int fullScreen)
{
    keyName[sizeof keyName - 1] = 0;
    const classroom::Command command = classroom::commandFor(
        keyName, {(modifiers & 1) != 0, (modifiers & 2) != 0, (modifiers & 4) != 0, (modifiers & 8) != 0},
        fullScreen != 0);
    using Kind = classroom::Command::Kind;
    switch (command.kind) {
    case Kind::Press: return 0x100 | static_cast<int>(command.key);
    case Kind::Run: {
        int item = 0;
        while (classroom::menu()[item].action != command.action)
            ++item;
        return 0x200 | item;
    }
    case Kind::LeaveFullScreen: return 0x300;
    case Kind::Nothing: break;
    }
    return 0;
}

// The name a saved graph is offered under, for the moment given.
EMSCRIPTEN_KEEPALIVE const char* velmora_saved_name(int year, int month, int day, int hour, int minute, int second)
{
    reply = classroom::savedFileName(year, month, day, hour, minute, second);
    return reply.c_str();
}

// The equations of the lines drawn since the last "消す", oldest first, for
// writing beside them: text and colour. JSON.
EMSCRIPTEN_KEEPALIVE const char* velmora_labels()
{
    std::string& out = reply;
    out = "[";
    for (const lesson::LineLabel& label : theLesson->labels()) {
        out += out.size() > 1 ? ",{\"text\":" : "{\"text\":";
        quote(out, label.text);
        out += ",\"colour\":";
        colour(out, label.colour);
        out += '}';
    }
    out += ']';
    return out.c_str();
}

// Where the top-left corner of the equation of line `index` (as
// velmora_labels() lists them) goes, for its box of `width` × `height` CSS
// pixels on the plot area at the window's `scale`: x, y from the plot
// area's corner, the whole box inside it.
EMSCRIPTEN_KEEPALIVE const double* velmora_label_at(int index, double width, double height, double scale)
{
    const auto& labels = theLesson->labels();
    if (index < 0 || index >= static_cast<int>(labels.size()))
        return nullptr;
    const graph::Point at = graph::labelTopLeft(labels[index].anchor, plot::pixelsPerUnit * scale, width, height,
                                                units::pixels(plot::sideTwips) * scale);
    placed[0] = at.x;
    placed[1] = at.y;
    return placed;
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
    const textfit::Pen pen = textfit::place(alignment, width, height,
                                            {ascent,
                                             descent,
                                             advance,
                                             {inkLeft, inkTop, inkRight, inkBottom},
                                             {sharedLeft, sharedTop, sharedRight, sharedBottom}});
    placed[0] = pen.x;
    placed[1] = pen.baseline;
    return placed;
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
    out += ",\"panel\":";
    quote(out, speech::panelName(theLesson->keypad()));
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
