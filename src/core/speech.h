// What the program says in words: the equation as written beside its line,
// the equation on the panel as a screen reader says it, and what a screen
// reader announces after each step of the lesson.
#pragma once

#include "equation.h"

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

// The finished equation as a screen reader reads it in a sentence, with
// a minus sign (U+2212), e.g. "y = −3/2 χ", "y = χ"; empty before "χ".
std::string saidEquation(const equation::Keypad& keypad);

// The sentences a screen reader announces, each for one step of the
// lesson, about the line of an equation as saidEquation() gives it.
// After "グラフ": "y = −3/2 χ のグラフをかきました。右下がり、赤。", and
// with the lattice points shown, "原点と点 (2, −3) を通ります。" after it.
std::string drawn(const std::string& said, double slope, bool pointsShown);
// After "消す".
std::string erased();
// After taking the last line back, and after drawing it again.
std::string takenBack(const std::string& said);
std::string drawnAgain(const std::string& said);

}  // namespace speech
