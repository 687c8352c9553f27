#include "classroom.h"

#include "layout.h"

namespace classroom {

namespace {

// clang-format off
constexpr MenuItem table[] = {
    {Action::TakeBack, "undo", "ひとつ戻す", "Ctrl+Z", false},
    {Action::DrawAgain, "redo", "やり直す", "Ctrl+Y", false},
    {Action::Copy, "copy", "グラフをコピー", "Ctrl+C", false},
    {Action::Save, "save", "グラフを保存", "Ctrl+S", false},
    {Action::FullScreen, "fullscreen", "画面いっぱいに表示", "F11", true},
    {Action::LineLabels, "labels", "線に式を書く", "", true},
    {Action::Points, "points", "点を打つ", "", true},
};
// clang-format on

Command run(Action action)
{
    return {Command::Kind::Run, {}, action};
}

}  // namespace

std::span<const MenuItem> menu()
{
    return table;
}

const MenuItem& menuItem(Action action)
{
    for (const MenuItem& item : table)
        if (item.action == action)
            return item;
    return table[0];  // unreachable: every action has its item
}

bool enabled(Action action, const lesson::Lesson& lesson)
{
    switch (action) {
    case Action::TakeBack: return lesson.canTakeBack();
    case Action::DrawAgain: return lesson.canDrawAgain();
    default: return true;
    }
}

Command commandFor(std::string_view key, Modifiers modifiers, bool fullScreen)
{
    const bool command = modifiers.control || modifiers.meta;
    if (command && !modifiers.alt && !modifiers.shift) {
        if (key == "c" || key == "C")
            return run(Action::Copy);
        if (key == "s" || key == "S")
            return run(Action::Save);
        if (key == "z" || key == "Z")
            return run(Action::TakeBack);
        if (key == "y" || key == "Y")
            return run(Action::DrawAgain);
    }
    if (command && !modifiers.alt && modifiers.shift && (key == "z" || key == "Z"))
        return run(Action::DrawAgain);
    const bool plain = !command && !modifiers.alt && !modifiers.shift;
    if (key == "F11" && plain)
        return run(Action::FullScreen);
    if (key == "Escape" && plain && fullScreen)
        return {Command::Kind::LeaveFullScreen};
    if (modifiers.meta || modifiers.control != modifiers.alt)
        return {};
    if (const auto pressed = layout::keyForKeyboard(key))
        return {Command::Kind::Press, *pressed};
    return {};
}

std::string savedFileName(int year, int month, int day, int hour, int minute, int second)
{
    // Written by hand: printf would weigh more than the rest of the page's
    // WebAssembly.
    const auto digits = [](int value, int width) {
        std::string text = std::to_string(value);
        return std::string(text.size() < static_cast<size_t>(width) ? width - text.size() : 0, '0') + text;
    };
    return "グラフ " + digits(year, 4) + '-' + digits(month, 2) + '-' + digits(day, 2) + ' ' + digits(hour, 2) + '.' +
           digits(minute, 2) + '.' + digits(second, 2) + ".png";
}

}  // namespace classroom
