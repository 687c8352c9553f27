// What the window offers around the keypad for the classroom, the same in
// both editions: the context menu, what the keyboard's keys do, the
// one-line messages and the name a saved graph gets. Each shell builds its
// menu from the table here and asks commandFor() what a key does; it
// decides nothing itself.
#pragma once

#include "equation.h"
#include "lesson.h"

#include <span>
#include <string>
#include <string_view>

namespace classroom {

enum class Action { TakeBack, DrawAgain, Copy, Save, FullScreen, LineLabels, Points };

struct MenuItem {
    Action action;
    const char* name;  // object name (desktop), element id "menu-NAME" (page)
    const char* caption;
    const char* shortcut;  // shown beside the caption, as a keyboard names it; or ""
    bool checkable;        // shows whether it is on
};

// In the order the menu shows them.
std::span<const MenuItem> menu();
const MenuItem& menuItem(Action action);

// Whether an item can be chosen now: taking back needs a line to take
// back, drawing again a line taken back.
bool enabled(Action action, const lesson::Lesson& lesson);

// The one-line messages, over the foot of the plot area.
inline constexpr const char* copyFailed = "グラフをコピーできませんでした。";
inline constexpr const char* saveFailed = "グラフを保存できませんでした。";
inline constexpr const char* fullScreenFailed = "画面いっぱいに表示できませんでした。";
// The page's, when its program cannot run: lost on the way, a browser
// without WebAssembly, a school's security policy that stops it.
inline constexpr const char* notLoaded = "読み込めませんでした。再読み込みしてください。";
inline constexpr const char* noWebAssembly = "このブラウザでは動きません。";
inline constexpr const char* blocked = "セキュリティの設定でプログラムが止められています。";

// The modifier keys held with a keyboard key. `command` is Ctrl, or ⌘ on a
// Mac's (or an iPad's) keyboard.
struct Modifiers {
    bool shift = false, control = false, alt = false, meta = false;
};

// What a keyboard key does.
struct Command {
    enum class Kind { Nothing, Press, Run, LeaveFullScreen };
    Kind kind = Kind::Nothing;
    equation::Key key{};  // for Press
    Action action{};      // for Run
    bool operator==(const Command&) const = default;
};

// The key named as a browser names it (KeyboardEvent.key: "1", "x", "=",
// "Enter", "F11", "Escape", …) with the modifiers held, in the window or
// in the full-screen view. Ctrl (or ⌘) with C or S copies or saves the
// graph, with Z takes back the last line, with Y (or Shift and Z) draws it
// again; F11 fills the screen or leaves it, Esc leaves it. A keypad key
// is pressed with Shift ("X", "Y", "=") or AltGr (Ctrl and Alt together,
// as some keyboards type "=" or "/"), never with Ctrl, Alt or ⌘ alone:
// those belong to the browser and the desktop. Esc and Backspace press
// nothing, so a slip never wipes the lesson's lines.
Command commandFor(std::string_view key, Modifiers modifiers, bool fullScreen);

// The name a saved graph is offered under, e.g.
// "グラフ 2026-12-13 09.41.07.png".
std::string savedFileName(int year, int month, int day, int hour, int minute, int second);

}  // namespace classroom
