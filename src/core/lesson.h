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
    bool redrawn = false;         // the picture was drawn again from its lines (or one line was)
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

    // Takes back the last line drawn since the last "消す": the picture
    // becomes that of the other lines, drawn in their order. The keypad
    // stays as it is. With no line to take back, nothing changes.
    Changes takeBack();
    bool canTakeBack() const { return !lines_.empty(); }

    // Draws the line taken back last again, until a new line is drawn or
    // "消す" is pressed.
    Changes drawAgain();
    bool canDrawAgain() const { return !takenBack_.empty(); }

    // Each line's lattice points as dots in its colour, on every line
    // drawn so far and every line to come.
    Changes showPoints(bool shown);
    bool pointsShown() const { return pointsShown_; }

    const equation::Keypad& keypad() const { return keypad_; }
    const plot::Picture& picture() const { return picture_; }

    // The equations of the lines drawn since the last "消す", each once,
    // oldest first.
    const std::vector<LineLabel>& labels() const { return labels_; }

    // The same picture at another device pixel ratio, every line kept.
    void setRatio(double ratio) { picture_.setRatio(ratio); }

private:
    // A line as "グラフ" drew it.
    struct Line {
        double slope;
        std::string text;  // as written beside it
        std::string said;  // as a screen reader reads it
    };
    plot::PixelRect draw(const Line& line);
    plot::PixelRect drawAll();

    equation::Keypad keypad_;
    plot::Picture picture_;
    std::vector<Line> lines_;      // since the last "消す", in the order drawn
    std::vector<Line> takenBack_;  // the last taken back last
    std::vector<LineLabel> labels_;
    bool pointsShown_ = false;
};

}  // namespace lesson
