#include "layout.h"

namespace layout {

namespace {

using equation::Key;

constexpr int keyWidth = 1095, keyHeight = 855;
constexpr int left = 7440, middle = 8640, right = 9840;
constexpr int row1 = 2400, row2 = 3360, row3 = 4320, row4 = 5280, row5 = 6240;

// The cells overlap: the numerator covers the coefficient cell's upper part
// and the denominator its lower part, leaving the bar the coefficient cell
// shows after "分の" visible between them. Hence the stacking, bottom to top:
// Label7, Label1, Label2, Label3, Label5, Label6, Label4.
// clang-format off
constexpr Control table[] = {
    {"Picture1", Kind::PlotArea, "", 120, 120, 7020, 7020, Font::Gothic, 9, Look::Plot, {}, "座標平面"},

    {"Label7", Kind::Label, "", 7440, 120, 3495, 2175, Font::UiGothic, 36, Look::Panel},
    {"Label1", Kind::Label, "", 7680, 960, 1335, 735, Font::UiGothic, 36, Look::CellLeft},
    {"Label2", Kind::Label, "", 9000, 960, 495, 735, Font::UiGothic, 36, Look::Cell},
    {"Label3", Kind::Label, "", 9480, 960, 615, 735, Font::UiGothic, 36, Look::Cell},
    {"Label5", Kind::Label, "", 9480, 480, 615, 735, Font::UiGothic, 36, Look::Cell},
    {"Label6", Kind::Label, "", 10080, 860, 495, 735, Font::UiGothic, 36, Look::Cell},
    {"Label4", Kind::Label, "", 9480, 1440, 615, 735, Font::UiGothic, 36, Look::Cell},

    {"Command11", Kind::Key, "－", left, row1, keyWidth, keyHeight, Font::UiGothic, 18, Look::Key, Key::Minus, "マイナス", "-"},
    {"Command12", Kind::Key, "分の", middle, row1, keyWidth, keyHeight, Font::UiGothic, 18, Look::Key, Key::Bunno, "分の", "/"},
    {"Command13", Kind::Key, "消す", right, row1, keyWidth, keyHeight, Font::UiGothic, 18, Look::Key, Key::Clear, "消す", "Delete"},
    {"Command7", Kind::Key, "７", left, row2, keyWidth, keyHeight, Font::UiGothic, 20.25, Look::Key, Key::Digit7, "7", "7"},
    {"Command8", Kind::Key, "８", middle, row2, keyWidth, keyHeight, Font::UiGothic, 20.25, Look::Key, Key::Digit8, "8", "8"},
    {"Command9", Kind::Key, "９", right, row2, keyWidth, keyHeight, Font::UiGothic, 20.25, Look::Key, Key::Digit9, "9", "9"},
    {"Command4", Kind::Key, "４", left, row3, keyWidth, keyHeight, Font::UiGothic, 20.25, Look::Key, Key::Digit4, "4", "4"},
    {"Command5", Kind::Key, "５", middle, row3, keyWidth, keyHeight, Font::UiGothic, 20.25, Look::Key, Key::Digit5, "5", "5"},
    {"Command6", Kind::Key, "６", right, row3, keyWidth, keyHeight, Font::UiGothic, 20.25, Look::Key, Key::Digit6, "6", "6"},
    {"Command1", Kind::Key, "１", left, row4, keyWidth, keyHeight, Font::UiGothic, 20.25, Look::Key, Key::Digit1, "1", "1"},
    {"Command2", Kind::Key, "２", middle, row4, keyWidth, keyHeight, Font::UiGothic, 20.25, Look::Key, Key::Digit2, "2", "2"},
    {"Command3", Kind::Key, "３", right, row4, keyWidth, keyHeight, Font::UiGothic, 20.25, Look::Key, Key::Digit3, "3", "3"},
    {"Command10", Kind::Key, "ｙ=", left, row5, keyWidth, keyHeight, Font::UiGothic, 20.25, Look::Key, Key::YEquals, "ワイ イコール", "y Y ="},
    {"Command14", Kind::Key, "χ", middle, row5, keyWidth, keyHeight, Font::UiGothic, 18, Look::Key, Key::Chi, "エックス", "x X"},
    {"Command15", Kind::Key, "グラフ", right, row5, keyWidth, keyHeight, Font::UiGothic, 18, Look::Key, Key::Graph, "グラフ", "Enter"},

    // Below the client area's bottom edge (7275): written after every key,
    // out of the pupils' sight.
    {"Label11", Kind::Label, "", 120, 7320, 10815, 495, Font::Default, 0, Look::Status},
};
// clang-format on

constexpr AxisLabel axisTable[] = {
    {"Label9", "ｙ", 3187, 35, 255, 280},
    {"Label8", "χ", 6720, 3600, 255, 255},
    {"Label10", "Ｏ", 3222, 3537, 245, 285},
};

// "MS UI Gothic" is proportional, "ＭＳ ゴシック" ("MS Gothic") fixed pitch.
constexpr const char* uiGothicFamilies[] = {
    "MS UI Gothic", "IPAPGothic", "Noto Sans CJK JP", "IPAGothic", "Hiragino Sans", "Hiragino Kaku Gothic ProN",
    "Yu Gothic UI", "Meiryo UI",  "Noto Sans JP",
};
constexpr const char* gothicFamilies[] = {
    "MS Gothic",        "ＭＳ ゴシック", "IPAGothic",     "Noto Sans Mono CJK JP",
    "Noto Sans CJK JP", "Osaka-Mono",    "Hiragino Sans", "Noto Sans JP",
};

}  // namespace

std::span<const char* const> families(Font font)
{
    switch (font) {
    case Font::UiGothic: return uiGothicFamilies;
    case Font::Gothic: return gothicFamilies;
    case Font::Default: break;
    }
    return {};
}

std::span<const Control> controls()
{
    return table;
}

std::span<const AxisLabel> axisLabels()
{
    return axisTable;
}

std::optional<equation::Key> keyForKeyboard(std::string_view name)
{
    for (const Control& control : table) {
        if (control.kind != Kind::Key)
            continue;
        std::string_view names = control.keyboard;
        while (!names.empty()) {
            const auto space = names.find(' ');
            if (names.substr(0, space) == name)
                return control.key;
            names = space == std::string_view::npos ? std::string_view{} : names.substr(space + 1);
        }
    }
    return std::nullopt;
}

const Control& controlOf(equation::Key key)
{
    for (const Control& control : table)
        if (control.kind == Kind::Key && control.key == key)
            return control;
    return table[0];  // unreachable: every key has its control
}

std::vector<const Control*> focusOrder()
{
    std::vector<const Control*> order{&table[0]};
    for (int key = 1; key <= 15; ++key)
        order.push_back(&controlOf(static_cast<equation::Key>(key)));
    return order;
}

}  // namespace layout
