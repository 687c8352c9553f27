// One window's lesson: the keypad and the picture, and what a click on each
// key does to them. Both editions hand every click to press() and then show
// what it says changed; neither decides anything itself.
#pragma once

#include "equation.h"
#include "graph.h"
#include "plot.h"

#include <optional>
#include <string>
#include <vector>

namespace lesson {

// What one click changed, for the shell to show.
struct Changes {
    bool erased = false;          // the picture was erased and the grid drawn again
    std::optional<double> slope;  // the slope of the line drawn, when one was
    plot::PixelRect dirty;        // the picture's device pixels that changed
    std::string announcement;     // for a screen reader; empty after most keys
};

// A line's equation, for writing beside it when the teacher asks for that.
// One line has one label: drawn again, by the same or another equation of
// the same slope, it keeps the latest.
struct LineLabel {
    double slope;
    std::string text;  // as the panel shows it, e.g. "y = -3/2χ"
    plot::Rgb colour;  // the line's
    graph::LabelAnchor anchor;
    bool operator==(const LineLabel& other) const { return slope == other.slope; }
};

class Lesson {
public:
    // The window's load: the grid on the fresh picture, then the keypad's
    // start-up, which writes the status line.
    explicit Lesson(double ratio = 1.0);

    // One click, handled to its end, status line included.
    Changes press(equation::Key key);

    const equation::Keypad& keypad() const { return keypad_; }
    const plot::Picture& picture() const { return picture_; }

    // The equations of the lines drawn since the last "消す", each once,
    // oldest first.
    const std::vector<LineLabel>& labels() const { return labels_; }

    // The same picture at another device pixel ratio, every line kept.
    void setRatio(double ratio) { picture_.setRatio(ratio); }

private:
    equation::Keypad keypad_;
    plot::Picture picture_;
    std::vector<LineLabel> labels_;
};

}  // namespace lesson
