"""What a screen reader is told after "グラフ" and after "消す", written once
for the page's tests; the C++ tests have the same cases in
tests/core/announcements.h."""

# An equation's keys, and the sentence "グラフ" after them announces: one
# line of each direction and colour, a fraction either way and y = χ.
DRAWN = [
    ("rising", "ｙ= ３ χ", "y = 3 χ のグラフをかきました。右上がり、青。"),
    ("rising fraction", "ｙ= ２ 分の ３ χ", "y = 3/2 χ のグラフをかきました。右上がり、青。"),
    ("falling fraction", "ｙ= － ２ 分の ３ χ", "y = −3/2 χ のグラフをかきました。右下がり、赤。"),
    ("flat: no numerator", "ｙ= ３ 分の χ", "y = 0/3 χ のグラフをかきました。水平、黒。"),
    ("y = χ", "ｙ= χ", "y = χ のグラフをかきました。右上がり、青。"),
]

# What "消す" announces, whether or not there were lines.
CLEARED = "グラフを消しました。"

# The falling fraction's line taken back with ひとつ戻す, drawn again with
# やり直す, and what "グラフ" announces for it with 点を打つ on: the lattice
# point nearest the origin, after the rest.
TAKEN_BACK_FALLING = "y = −3/2 χ のグラフをとり消しました。"
DRAWN_AGAIN_FALLING = "y = −3/2 χ のグラフをもう一度かきました。"
FALLING_WITH_POINT = "y = −3/2 χ のグラフをかきました。右下がり、赤。原点と点 (2, −3) を通ります。"

# The sentence of a line by its name above.
SAID = {name: said for name, _, said in DRAWN}
