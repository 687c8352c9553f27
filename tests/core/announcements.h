// What a screen reader is told after "グラフ", "消す" and the menu's steps, written
// once for the C++ tests: the core's sentences, the headless window's
// announcement object and Orca reading the real program. The page's tests
// read the same cases from tests/web/announcements.py.
#pragma once

#include <QString>

namespace testing {

// An equation's keys, and the sentence "グラフ" after them announces: one
// line of each direction and colour, a fraction either way and y = χ.
struct Drawn {
    const char* name;
    const char* equation;
    const char* said;
};

inline constexpr Drawn drawnLines[] = {
    {"rising", "ｙ= ３ χ", "y = 3 χ のグラフをかきました。右上がり、青。"},
    {"rising fraction", "ｙ= ２ 分の ３ χ", "y = 3/2 χ のグラフをかきました。右上がり、青。"},
    {"falling fraction", "ｙ= － ２ 分の ３ χ", "y = −3/2 χ のグラフをかきました。右下がり、赤。"},
    {"flat: no numerator", "ｙ= ３ 分の χ", "y = 0/3 χ のグラフをかきました。水平、黒。"},
    {"y = χ", "ｙ= χ", "y = χ のグラフをかきました。右上がり、青。"},
};

// What "消す" announces, whether or not there were lines.
inline const QString clearedSentence = "グラフを消しました。";

// The falling fraction's line (drawnLines above) taken back with
// ひとつ戻す, drawn again with やり直す, and what "グラフ" announces for it
// with 点を打つ on: the lattice point nearest the origin, after the rest.
inline const QString takenBackFalling = "y = −3/2 χ のグラフをとり消しました。";
inline const QString drawnAgainFalling = "y = −3/2 χ のグラフをもう一度かきました。";
inline const QString fallingWithPoint = "y = −3/2 χ のグラフをかきました。右下がり、赤。原点と点 (2, −3) を通ります。";

}  // namespace testing
