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
    // "グラフ" reads the cells as they stand before its status refresh.
    if (key == Key::Graph) {
        changes.slope = graph::slope(keypad_);
        if (changes.slope) {
            changes.dirty = graph::drawGraph(picture_, *changes.slope);
            const LineLabel label{*changes.slope, speech::equationText(keypad_), graph::colourOf(*changes.slope),
                                  graph::labelAnchor(*changes.slope)};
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
    changes.announcement = speech::announcement(changes.erased, changes.slope, keypad_);
    return changes;
}

}  // namespace lesson
