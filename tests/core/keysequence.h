// Key sequences written the way a pupil reads the keys: captions separated
// by spaces, e.g. "ｙ= － ２ 分の ３ χ グラフ".
#pragma once

#include "core/equation.h"

#include <QString>
#include <QStringList>
#include <QTest>

#include <vector>

namespace testing {

// The captions of the digit keys Command1..Command9: digitCaptions[d - 1]
// is d's.
inline const QStringList digitCaptions{"１", "２", "３", "４", "５", "６", "７", "８", "９"};

inline equation::Key keyFromCaption(const QString& caption)
{
    using equation::Key;
    if (const auto i = digitCaptions.indexOf(caption); i >= 0)
        return static_cast<Key>(i + 1);
    // clang-format off
    if (caption == "ｙ=") return Key::YEquals;
    if (caption == "－") return Key::Minus;
    if (caption == "分の") return Key::Bunno;
    if (caption == "消す") return Key::Clear;
    if (caption == "χ") return Key::Chi;
    if (caption == "グラフ") return Key::Graph;
    // clang-format on
    qFatal("unknown key caption '%s' in a test sequence", qPrintable(caption));
}

inline std::vector<equation::Key> keys(const QString& sequence)
{
    std::vector<equation::Key> result;
    for (const auto& caption : sequence.split(' ', Qt::SkipEmptyParts))
        result.push_back(keyFromCaption(caption));
    return result;
}

// Object name of the key's control: Command1..Command15.
inline QString controlName(equation::Key key)
{
    return QStringLiteral("Command%1").arg(static_cast<int>(key));
}

}  // namespace testing
