// The equation keypad: the state a pupil builds key by key, the six cells
// that show it, and the status line that spells the state out.
//
// Plain C++ on purpose: the window only mirrors this model into labels, so
// every transition can be fed and read back without a display.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <variant>

namespace equation {

// The fifteen keys, in the order of their controls Command1 to Command15.
// clang-format off
enum class Key {
    Digit1 = 1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    YEquals,   // "ｙ=": starts a new equation
    Minus,     // "－": the sign, only right after "ｙ="
    Bunno,     // "分の": the digit keyed so far becomes the denominator
    Clear,     // "消す"
    Chi,       // "χ": finishes the equation
    Graph,     // "グラフ": the lesson draws the line; here it only refreshes the status
};
// clang-format on

// Denominator as the status line shows it: the whole number 1, or the text
// the coefficient cell held when "分の" was pressed.
using Bunbo = std::variant<std::int16_t, std::string>;

struct State {
    std::int16_t step = 0;    // entry stage 0..6
    std::int16_t flag = 0;    // 1 once the coefficient is a fraction
    std::int16_t bunshi = 1;  // the digit keyed last, as coefficient or numerator
    Bunbo bunbo = std::int16_t{1};
};

// A hidden cell keeps its text; showing it again shows that text.
struct Cell {
    std::string text;  // UTF-8
    bool visible = false;
};

// Cell numbers match the labels Label1..Label6 that show them.
enum class CellId { Head = 1, Sign, Coefficient, Denominator, Numerator, Variable };

inline constexpr int cellCount = 6;

// Texts the cells are given.
inline constexpr const char* headText = " ｙ = ";
inline constexpr const char* signText = "-";      // U+002D
inline constexpr const char* fractionBar = "－";  // U+FF0D
inline constexpr const char* variableText = "χ";  // U+03C7

class Keypad {
public:
    Keypad();

    // Run once as a lesson starts, after its picture's grid is drawn.
    void startUp();

    // One click. Keys that mean nothing at the current stage change nothing
    // but the status text, which every key writes again.
    void press(Key key);

    const State& state() const { return state_; }
    const Cell& cell(CellId id) const { return cells_[index(id)]; }
    const std::string& status() const { return status_; }

    // The status text for a state, with "clear" after it for the clear key.
    static std::string statusText(const State& state, bool cleared = false);

private:
    static std::size_t index(CellId id) { return static_cast<std::size_t>(id) - 1; }
    Cell& cellRef(CellId id) { return cells_[index(id)]; }
    void refreshStatus(bool cleared = false);

    void startEquation();
    void minus();
    void digit(int value);
    void bunno();
    void chi();
    void clear();

    State state_;
    std::array<Cell, cellCount> cells_;
    std::string status_;
};

}  // namespace equation
