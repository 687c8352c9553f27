#include "speech.h"

#include "graph.h"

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

// The name of a line's colour, as a pupil says it.
const char* colourName(plot::Rgb colour)
{
    switch (colour) {
    case plot::positiveColor: return "青";
    case plot::negativeColor: return "赤";
    default: return "黒";
    }
}

// A whole number with a minus sign (U+2212), as the equations are read.
std::string number(int value)
{
    return (value < 0 ? "−" : "") + std::to_string(value < 0 ? -value : value);
}

}  // namespace

std::string equationText(const equation::Keypad& keypad)
{
    if (keypad.state().step != 6)
        return {};
    return "y = " + coefficient(keypad, "-") + "χ";
}

std::string spokenForm(const equation::Keypad& keypad)
{
    auto shown = [&](CellId id) { return keypad.cell(id).visible; };
    auto text = [&](CellId id) { return keypad.cell(id).text; };
    std::string spoken;
    auto say = [&](const std::string& word) { spoken += (spoken.empty() ? "" : " ") + word; };

    if (shown(CellId::Head))
        say("ワイ イコール");
    if (shown(CellId::Sign))
        say("マイナス");
    if (shown(CellId::Denominator)) {
        say(text(CellId::Denominator));
        say("分の");
    } else if (shown(CellId::Coefficient)) {
        say(text(CellId::Coefficient));
    }
    if (shown(CellId::Numerator))
        say(text(CellId::Numerator));
    if (shown(CellId::Variable))
        say("エックス");
    return spoken;
}

std::string panelName(const equation::Keypad& keypad)
{
    const std::string spoken = spokenForm(keypad);
    return spoken.empty() ? "式" : "式 " + spoken;
}

std::string saidEquation(const equation::Keypad& keypad)
{
    if (keypad.state().step != 6)
        return {};
    const std::string factor = coefficient(keypad, "−");  // U+2212, read as minus
    return "y = " + factor + (factor.empty() ? "" : " ") + "χ";
}

std::string drawn(const std::string& said, double a, bool pointsShown)
{
    const char* direction = a > 0 ? "右上がり" : a < 0 ? "右下がり" : "水平";
    std::string sentence = said + " のグラフをかきました。" + direction + "、" + colourName(graph::colourOf(a)) + "。";
    if (const auto point = pointsShown ? graph::pointToName(a) : std::nullopt)
        sentence += "原点と点 (" + number(point->x) + ", " + number(point->y) + ") を通ります。";
    return sentence;
}

std::string erased()
{
    return "グラフを消しました。";
}

std::string takenBack(const std::string& said)
{
    return said + " のグラフをとり消しました。";
}

std::string drawnAgain(const std::string& said)
{
    return said + " のグラフをもう一度かきました。";
}

}  // namespace speech
