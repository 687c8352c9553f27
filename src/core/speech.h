// What the program says in words: the equation as written beside its line,
// the equation on the panel as a screen reader says it, and what a screen
// reader announces after "グラフ" and "消す".
#pragma once

#include "equation.h"

#include <optional>
#include <string>

namespace speech {

// The finished equation as the panel shows it, on one line, e.g.
// "y = -3/2χ", "y = 2χ", "y = χ"; empty before "χ" was keyed.
std::string equationText(const equation::Keypad& keypad);

// The equation on the panel as a screen reader should say it, e.g.
// "ワイ イコール マイナス 2 分の 3 エックス"; empty when nothing is shown.
std::string spokenForm(const equation::Keypad& keypad);

// The equation panel's name for a screen reader: "式", then the equation
// as it is said, e.g. "式 ワイ イコール 2 エックス".
std::string panelName(const equation::Keypad& keypad);

// One sentence for a screen reader after a click that drew a line of a
// slope, or erased the picture, e.g.
// "y = −3/2 χ のグラフをかきました。右下がり、赤。"; empty after any other
// click. `keypad` is the keypad after the click.
std::string announcement(bool erased, std::optional<double> slope, const equation::Keypad& keypad);

}  // namespace speech
