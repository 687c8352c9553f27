#include "equation.h"

namespace equation {

Keypad::Keypad()
    : cells_{{
          {headText, false},
          {signText, false},
          {"", false},
          {fractionBar, false},
          {fractionBar, false},
          {variableText, false},
      }}
{
}

void Keypad::startUp()
{
    // flag is not assigned here: the record starts zeroed.
    state_.step = 0;
    state_.bunbo = std::int16_t{1};
    state_.bunshi = 1;
    refreshStatus();
}

void Keypad::press(Key key)
{
    switch (key) {
    case Key::YEquals: startEquation(); break;
    case Key::Minus: minus(); break;
    case Key::Bunno: bunno(); break;
    case Key::Chi: chi(); break;
    case Key::Clear: clear(); return;  // writes its own clear variant
    case Key::Graph: break;
    default: digit(static_cast<int>(key)); break;
    }
    refreshStatus();
}

void Keypad::startEquation()
{
    cellRef(CellId::Head).visible = true;
    for (auto id : {CellId::Sign, CellId::Coefficient, CellId::Denominator, CellId::Numerator, CellId::Variable})
        cellRef(id).visible = false;
    cellRef(CellId::Coefficient).text.clear();
    state_.flag = 0;
    state_.bunbo = std::int16_t{1};
    state_.bunshi = 1;
    state_.step = 1;
}

void Keypad::minus()
{
    if (state_.step != 1)
        return;
    cellRef(CellId::Sign).visible = true;
    state_.step = 2;
}

void Keypad::digit(int value)
{
    const std::string text(1, static_cast<char>('0' + value));
    // 1 is only a numerator: a coefficient or denominator of 1 is keyed by
    // keying no coefficient at all.
    if (value >= 2 && (state_.step == 1 || state_.step == 2)) {
        state_.bunshi = static_cast<std::int16_t>(value);
        cellRef(CellId::Coefficient) = {text, true};
        state_.step = 3;
    }
    if (state_.step == 4) {
        state_.bunshi = static_cast<std::int16_t>(value);
        cellRef(CellId::Numerator) = {text, true};
        state_.step = 5;
    }
}

void Keypad::bunno()
{
    if (state_.step != 3)
        return;
    Cell& coefficient = cellRef(CellId::Coefficient);
    state_.bunbo = coefficient.text;
    state_.bunshi = 1;
    cellRef(CellId::Denominator).text = coefficient.text;
    coefficient.text = fractionBar;  // stays visible: now the bar
    cellRef(CellId::Denominator).visible = true;
    state_.flag = 1;
    state_.step = 4;
}

void Keypad::chi()
{
    // Accepted from stage 1 on, also before a numerator was keyed.
    if (state_.step == 0)
        return;
    cellRef(CellId::Variable).visible = true;
    state_.step = 6;
}

void Keypad::clear()
{
    state_.step = 0;
    state_.flag = 0;
    state_.bunbo = std::int16_t{1};
    state_.bunshi = 1;
    refreshStatus(true);
    for (auto& cell : cells_)
        cell.visible = false;
    cellRef(CellId::Coefficient).text.clear();
}

void Keypad::refreshStatus(bool cleared)
{
    status_ = statusText(state_, cleared);
}

std::string Keypad::statusText(const State& state, bool cleared)
{
    const std::string bunbo = std::holds_alternative<std::string>(state.bunbo)
                                  ? std::get<std::string>(state.bunbo)
                                  : std::to_string(std::get<std::int16_t>(state.bunbo));
    std::string text = "step:" + std::to_string(state.step) + "  flag:" + std::to_string(state.flag) +
                       "  bunshi:" + std::to_string(state.bunshi) + "  bunbo:" + bunbo;
    if (cleared)
        text += "clear";
    return text;
}

}  // namespace equation
