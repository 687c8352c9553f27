// What the program says in words: the equation as written beside its line,
// and what a screen reader announces after "グラフ" and "消す".
#pragma once

#include "keypad.h"
#include "lesson.h"

#include <string>

namespace speech {

// The finished equation as the panel shows it, on one line, e.g.
// "y = -3/2χ", "y = 2χ", "y = χ"; empty before "χ" was keyed.
std::string equationText(const equation::Keypad& keypad);

// One sentence for a screen reader after a click that drew or erased, e.g.
// "y = −3/2 χ のグラフをかきました。右下がり、赤。"; empty after any other click.
// `keypad` is the keypad after the click.
std::string announcement(const lesson::Changes& changes, const equation::Keypad& keypad);

}  // namespace speech
