#include "speech.h"

namespace speech {

using equation::CellId;

namespace {

// The coefficient as the panel shows it, with `minus` for the sign:
// "-3/2", "2", or "" for y = x.
std::string coefficient(const equation::Keypad& keypad, const std::string& minus)
{
    auto shown = [&](CellId id) { return keypad.cell(id).visible; };
    auto text = [&](CellId id) { return keypad.cell(id).text; };
    std::string result = shown(CellId::Sign) ? minus : "";
    if (shown(CellId::Denominator)) {
        // A numerator nobody can see is read as 0, as the line is drawn.
        result += (shown(CellId::Numerator) ? text(CellId::Numerator) : "0") + "/" + text(CellId::Denominator);
    } else if (shown(CellId::Coefficient)) {
        result += text(CellId::Coefficient);
    }
    return result;
}

}  // namespace

std::string equationText(const equation::Keypad& keypad)
{
    if (keypad.state().step != 6)
        return {};
    return "y = " + coefficient(keypad, "-") + "χ";
}

std::string announcement(const lesson::Changes& changes, const equation::Keypad& keypad)
{
    if (changes.erased)
        return "グラフを消しました。";
    if (!changes.slope)
        return {};
    const double a = *changes.slope;
    const char* direction = a > 0 ? "右上がり" : a < 0 ? "右下がり" : "水平";
    const char* colour = a > 0 ? "青" : a < 0 ? "赤" : "黒";
    const std::string factor = coefficient(keypad, "−");  // U+2212, read as minus
    return "y = " + factor + (factor.empty() ? "" : " ") + "χ のグラフをかきました。" + direction + "、" + colour +
           "。";
}

}  // namespace speech
