// What the build takes from the core, run under node:
//   dumplayout           the control table as JSON, from which the build
//                        writes the page's window, its head, the manifest
//                        and the touch icon
//   dumplayout picture   the picture a lesson starts with, at ratio 1, for
//                        the page to draw before the core runs: a first line
//                        of JSON (side, background, and the rectangle each
//                        stroke fills, with its colour), then the core's own
//                        RGBA rows in hex, which the build checks it against
#include "core/classroom.h"
#include "core/layout.h"
#include "core/lesson.h"
#include "core/textfit.h"
#include "core/units.h"
#include "web/json.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using json::colour;
using json::quote;

// Sizes in points: whole numbers or hundredths (20.25).
void points(std::string& out, double value)
{
    const long hundredths = std::lround(value * 100);
    out += std::to_string(hundredths / 100);
    if (hundredths % 100) {
        out += '.';
        out += static_cast<char>('0' + hundredths % 100 / 10);
        if (hundredths % 10)
            out += static_cast<char>('0' + hundredths % 10);
    }
}

void rect(std::string& out, const units::Rect& r)
{
    out += "\"left\":" + std::to_string(r.left) + ",\"top\":" + std::to_string(r.top) +
           ",\"width\":" + std::to_string(r.width) + ",\"height\":" + std::to_string(r.height);
}

const char* kindName(layout::Kind kind)
{
    switch (kind) {
    case layout::Kind::PlotArea: return "plot";
    case layout::Kind::Label: return "label";
    case layout::Kind::Key: return "key";
    }
    return "";
}

const char* fontName(layout::Font font)
{
    switch (font) {
    case layout::Font::UiGothic: return "uiGothic";
    case layout::Font::Gothic: return "gothic";
    case layout::Font::Default: return "default";
    }
    return "";
}

const char* lookName(layout::Look look)
{
    switch (look) {
    case layout::Look::Plot: return "plot";
    case layout::Look::Panel: return "panel";
    case layout::Look::Cell: return "cell";
    case layout::Look::CellLeft: return "cellLeft";
    case layout::Look::Status: return "status";
    case layout::Look::Key: return "key";
    }
    return "";
}

// How the page places a control's text by its ink (textfit): alignment, and
// the texts that share its baseline.
void fit(std::string& out, const textfit::Fitting& fitting)
{
    using Alignment = textfit::Alignment;
    out += ",\"fit\":{\"across\":";
    quote(out, fitting.alignment.across == Alignment::Across::Left ? "left" : "centre");
    out += ",\"down\":";
    quote(out, fitting.alignment.down == Alignment::Down::Top ? "top" : "middle");
    out += ",\"texts\":[";
    for (const std::string& text : fitting.texts) {
        if (out.back() != '[')
            out += ',';
        quote(out, text);
    }
    out += "]}";
}

// The line asking to turn an upright screen sideways, and the width in CSS
// pixels under which it shows: the window fits the width there, so its keys
// are shorter than a fingertip on screens narrower than window width ·
// fingertip / key height (in hundredths, the widest below that).
std::string turnHintJson()
{
    int keyHeight = 0;
    for (const layout::Control& c : layout::controls())
        if (c.kind == layout::Kind::Key && (!keyHeight || units::pixels(c.height) < keyHeight))
            keyHeight = units::pixels(c.height);
    const long hundredths = (100L * units::pixels(layout::clientWidthTwips) * layout::fingertipPixels - 1) / keyHeight;
    std::string out = ",\"turnHint\":{\"text\":";
    quote(out, layout::turnSidewaysHint);
    out += ",\"belowWidth\":";
    points(out, hundredths / 100.0);
    out += '}';
    return out;
}

// The window as the table describes it, in pixels at scale 1: title, client
// size, palette, every control in stacking order (bottom first), the axis
// labels. JSON.
std::string layoutJson()
{
    std::string out = "{\"title\":";
    quote(out, layout::title);
    out += ",\"width\":" + std::to_string(units::pixels(layout::clientWidthTwips));
    out += ",\"height\":" + std::to_string(units::pixels(layout::clientHeightTwips));
    out += ",\"colours\":{\"window\":";
    colour(out, layout::windowColor);
    out += ",\"panel\":";
    colour(out, layout::panelColor);
    out += ",\"text\":";
    colour(out, layout::textColor);
    out += ",\"plot\":";
    colour(out, layout::plotColor);
    out += "},\"controls\":[";
    bool first = true;
    for (const layout::Control& c : layout::controls()) {
        out += first ? "{" : ",{";
        first = false;
        out += "\"name\":";
        quote(out, c.name);
        out += ",\"kind\":";
        quote(out, kindName(c.kind));
        out += ",\"text\":";
        quote(out, c.text);
        out += ',';
        rect(out, units::pixelRect(c.left, c.top, c.width, c.height));
        out += ",\"font\":";
        quote(out, fontName(c.font));
        out += ",\"points\":";
        points(out, c.points);
        out += ",\"look\":";
        quote(out, lookName(c.look));
        if (c.kind == layout::Kind::Key)
            out += ",\"key\":" + std::to_string(static_cast<int>(c.key));
        if (c.spoken) {
            out += ",\"spoken\":";
            quote(out, c.spoken);
        }
        if (c.look == layout::Look::Cell || c.look == layout::Look::CellLeft || c.look == layout::Look::Key)
            fit(out, textfit::fittingOf(c));
        const auto order = layout::focusOrder();
        if (const auto at = std::find(order.begin(), order.end(), &c); at != order.end())
            out += ",\"tabIndex\":" + std::to_string(at - order.begin() + 1);
        out += '}';
    }
    out += "],\"axisLabels\":[";
    first = true;
    for (const layout::AxisLabel& a : layout::axisLabels()) {
        out += first ? "{" : ",{";
        first = false;
        out += "\"name\":";
        quote(out, a.name);
        out += ",\"text\":";
        quote(out, a.text);
        out += ',';
        rect(out, units::pixelRect(a.left, a.top, a.width, a.height));
        fit(out, textfit::fittingOf(a));
        out += '}';
    }
    out += "],\"axisFont\":";
    quote(out, fontName(layout::axisFont));
    out += ",\"axisPoints\":";
    points(out, layout::axisPoints);
    out += turnHintJson();
    out += ",\"menu\":[";
    for (const classroom::MenuItem& item : classroom::menu()) {
        out += out.back() == '[' ? "{\"name\":" : ",{\"name\":";
        quote(out, item.name);
        out += ",\"caption\":";
        quote(out, item.caption);
        out += ",\"shortcut\":";
        quote(out, item.shortcut);
        out += item.checkable ? ",\"checkable\":true}" : ",\"checkable\":false}";
    }
    out += "],\"fonts\":{";
    for (const layout::Font font : {layout::Font::UiGothic, layout::Font::Gothic}) {
        if (out.back() != '{')
            out += ',';
        quote(out, fontName(font));
        out += ":[";
        for (const char* family : layout::families(font)) {
            if (out.back() != '[')
                out += ',';
            quote(out, family);
        }
        out += ']';
    }
    out += "},\"messages\":{";
    const std::pair<const char*, const char*> messages[] = {
        {"copyFailed", classroom::copyFailed},
        {"saveFailed", classroom::saveFailed},
        {"fullScreenFailed", classroom::fullScreenFailed},
        {"notLoaded", classroom::notLoaded},
        {"noWebAssembly", classroom::noWebAssembly},
        {"blocked", classroom::blocked},
    };
    for (const auto& [name, text] : messages) {
        if (out.back() != '{')
            out += ',';
        quote(out, name);
        out += ':';
        quote(out, text);
    }
    out += "}}";
    return out;
}

int printPicture()
{
    const lesson::Lesson lesson(1.0);
    const plot::Picture& picture = lesson.picture();
    const plot::Raster& raster = picture.raster();
    std::string out = "{\"side\":" + std::to_string(raster.side()) + ",\"background\":";
    colour(out, plot::background);
    out += ",\"rects\":[";
    for (const plot::Stroke& stroke : picture.strokes()) {
        // Only lines along the grid fill the whole rectangle they touch.
        if (stroke.u1 != stroke.u2 && stroke.v1 != stroke.v2) {
            std::fprintf(stderr, "dumplayout: the start-up picture holds a sloped line\n");
            return 1;
        }
        plot::Raster scratch(1.0);
        const plot::PixelRect r = scratch.draw(stroke);
        out += out.back() == '[' ? "[" : ",[";
        out += std::to_string(r.x) + ',' + std::to_string(r.y) + ',' + std::to_string(r.width) + ',' +
               std::to_string(r.height) + ',';
        colour(out, stroke.color);
        out += ']';
    }
    out += "]}";
    std::puts(out.c_str());
    const std::uint8_t* pixels = raster.data();
    for (int y = 0; y < raster.side(); ++y) {
        for (int x = 0; x < raster.side() * 4; ++x)
            std::printf("%02x", pixels[y * raster.side() * 4 + x]);
        std::putchar('\n');
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::puts(layoutJson().c_str());
        return 0;
    }
    if (std::strcmp(argv[1], "picture") == 0)
        return printPicture();
    std::fprintf(stderr, "usage: dumplayout [picture]\n");
    return 2;
}
