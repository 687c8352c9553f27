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
    std::optional<Line> drawn;
    if (key == Key::Graph) {
        if (const auto slope = graph::slope(keypad_))
            drawn = Line{*slope, speech::equationText(keypad_), speech::saidEquation(keypad_)};
    }
    keypad_.press(key);
    if (drawn) {
        changes.slope = drawn->slope;
        changes.dirty = draw(*drawn);
        changes.announcement = speech::drawn(drawn->said, drawn->slope, pointsShown_);
        lines_.push_back(std::move(*drawn));
        takenBack_.clear();
    }
    if (key == Key::Clear) {
        lines_.clear();
        takenBack_.clear();
        changes.erased = true;
        changes.dirty = drawAll();  // the grid alone
        changes.announcement = speech::erased();
    }
    return changes;
}

Changes Lesson::takeBack()
{
    Changes changes;
    if (lines_.empty())
        return changes;
    takenBack_.push_back(std::move(lines_.back()));
    lines_.pop_back();
    changes.redrawn = true;
    changes.dirty = drawAll();
    changes.announcement = speech::takenBack(takenBack_.back().said);
    return changes;
}

Changes Lesson::drawAgain()
{
    Changes changes;
    if (takenBack_.empty())
        return changes;
    lines_.push_back(std::move(takenBack_.back()));
    takenBack_.pop_back();
    changes.redrawn = true;
    changes.slope = lines_.back().slope;
    changes.dirty = draw(lines_.back());
    changes.announcement = speech::drawnAgain(lines_.back().said);
    return changes;
}

Changes Lesson::showPoints(bool shown)
{
    Changes changes;
    if (shown == pointsShown_)
        return changes;
    pointsShown_ = shown;
    if (!lines_.empty()) {
        changes.redrawn = true;
        changes.dirty = drawAll();
    }
    return changes;
}

plot::PixelRect Lesson::draw(const Line& line)
{
    plot::PixelRect changed = graph::drawGraph(picture_, line.slope);
    if (pointsShown_)
        changed = changed.united(graph::drawPoints(picture_, line.slope));
    const LineLabel label{line.slope, line.text, graph::colourOf(line.slope), graph::labelAnchor(line.slope)};
    std::erase(labels_, label);
    labels_.push_back(label);
    return changed;
}

// The picture of the lines as they would be drawn again one by one on a
// fresh start: the grid, then each line in its order.
plot::PixelRect Lesson::drawAll()
{
    picture_.reset();
    labels_.clear();
    for (const Line& line : lines_)
        draw(line);
    return {0, 0, picture_.raster().side(), picture_.raster().side()};
}

}  // namespace lesson
