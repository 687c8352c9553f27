// One window's lesson: the keypad and the picture, and what a click on each
// key does to them. Both editions hand every click to press() and then show
// what it says changed; neither decides anything itself.
#pragma once

#include "keypad.h"
#include "picture.h"

#include <optional>

namespace lesson {

// What one click changed, for the shell to show.
struct Changes {
    bool cells = false;           // a cell's text or visibility
    bool erased = false;          // the picture was erased and the grid drawn again
    std::optional<double> slope;  // the slope of the line drawn, when one was
    plot::PixelRect dirty;        // the picture's device pixels that changed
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

    // The same picture at another device pixel ratio, every line kept.
    void setRatio(double ratio) { picture_.setRatio(ratio); }

private:
    equation::Keypad keypad_;
    plot::Picture picture_;
};

}  // namespace lesson
