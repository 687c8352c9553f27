#include "lesson.h"

#include "speech.h"

#include <algorithm>

namespace lesson {

using equation::Key;

Lesson::Lesson(double ratio) : picture_(ratio)
{
    picture_.drawGrid();
    keypad_.startUp();
}

Changes Lesson::press(Key key)
{
    Changes changes;
    std::array<equation::Cell, equation::cellCount> before;
    for (int i = 0; i < equation::cellCount; ++i)
        before[i] = keypad_.cell(static_cast<equation::CellId>(i + 1));

    // "グラフ" reads the cells as they stand before its status refresh.
    if (key == Key::Graph) {
        changes.slope = plot::slope(keypad_);
        if (changes.slope) {
            changes.dirty = plot::drawGraph(picture_, *changes.slope);
            const LineLabel label{*changes.slope, speech::equationText(keypad_), plot::colourOf(*changes.slope),
                                  plot::labelAnchor(*changes.slope)};
            std::erase(labels_, label);
            labels_.push_back(label);
        }
    }
    keypad_.press(key);
    if (key == Key::Clear) {
        picture_.reset();
        labels_.clear();
        changes.erased = true;
        changes.dirty = {0, 0, picture_.raster().side(), picture_.raster().side()};
    }

    for (int i = 0; i < equation::cellCount; ++i) {
        const auto& now = keypad_.cell(static_cast<equation::CellId>(i + 1));
        if (now.text != before[i].text || now.visible != before[i].visible)
            changes.cells = true;
    }
    return changes;
}

}  // namespace lesson
