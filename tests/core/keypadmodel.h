// A model of the keypad written from the rules of the keys, not from the
// program's code, for the randomized tests of both editions: the stage, the
// status line, which cells show and what they say, and the slope of the
// finished equation. Also the random key sequences both editions are fed.
#pragma once

#include "core/equation.h"

#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <optional>

namespace testing {

// What the pupil should see, from the rules of the keys.
struct KeypadModel {
    using Key = equation::Key;

    int step = 0;
    bool sign = false;
    std::optional<int> coefficient;  // a digit keyed after "ｙ="
    std::optional<int> denominator;  // set by "分の"
    std::optional<int> numerator;    // keyed after "分の"
    int lastDigit = 1;               // bunshi
    // Texts the denominator and numerator cells keep while hidden.
    QString denominatorText = "－", numeratorText = "－";

    void press(Key key)
    {
        const int k = static_cast<int>(key);
        if (key == Key::YEquals) {
            *this = KeypadModel{1, false, {}, {}, {}, 1, denominatorText, numeratorText};
        } else if (key == Key::Clear) {
            *this = KeypadModel{0, false, {}, {}, {}, 1, denominatorText, numeratorText};
        } else if (key == Key::Minus && step == 1) {
            sign = true;
            step = 2;
        } else if (k >= 2 && k <= 9 && (step == 1 || step == 2)) {
            coefficient = lastDigit = k;
            step = 3;
        } else if (k >= 1 && k <= 9 && step == 4) {
            numerator = lastDigit = k;
            numeratorText = QString::number(k);
            step = 5;
        } else if (key == Key::Bunno && step == 3) {
            denominator = coefficient;
            denominatorText = QString::number(*coefficient);
            lastDigit = 1;
            step = 4;
        } else if (key == Key::Chi && step >= 1) {
            step = 6;
        }
    }

    QString status() const
    {
        return QString("step:%1  flag:%2  bunshi:%3  bunbo:%4")
            .arg(step)
            .arg(denominator ? 1 : 0)
            .arg(lastDigit)
            .arg(denominator ? *denominator : 1);
    }

    // "text" when shown, "(text)" when hidden; hidden texts not checked
    // except where the rules say what they keep.
    QStringList cells() const
    {
        auto shown = [](bool visible, const QString& text) { return visible ? text : "(" + text + ")"; };
        const QString coefficientText = denominator ? "－" : coefficient ? QString::number(*coefficient) : "";
        return {shown(step >= 1, " ｙ = "),
                shown(sign, "-"),
                shown(coefficient.has_value(), coefficientText),
                shown(denominator.has_value(), denominatorText),
                shown(numerator.has_value(), numeratorText),
                shown(step == 6, "χ")};
    }

    // The slope of the finished equation: a numerator nobody can see is 0.
    double slope() const
    {
        double a = 1;
        if (denominator)
            a = (numerator ? *numerator : 0) / static_cast<double>(*denominator);
        else if (coefficient)
            a = *coefficient;
        return sign ? -a : a;
    }
};

// The next key of a random sequence: "消す" and "ｙ=" less often, so
// equations get finished and lines pile up on the grid.
inline equation::Key randomKey(QRandomGenerator& random)
{
    int k = random.bounded(1, 16);
    if ((k == 13 || k == 10) && random.bounded(4) != 0)
        k = 14 + random.bounded(2);
    return static_cast<equation::Key>(k);
}

}  // namespace testing
