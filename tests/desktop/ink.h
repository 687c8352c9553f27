// Reading text off a picture of the window the way a pupil reads it: dark
// pixels ("ink") on the light keys, the orange panel or the yellow plot.
#pragma once

#include <QImage>
#include <QList>
#include <QPair>
#include <QRect>

namespace testing {

inline bool isInk(QRgb pixel)
{
    return qGray(pixel) < 96;
}

inline bool hasInk(const QImage& image, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (isInk(image.pixel(x, y)))
                return true;
    return false;
}

// The smallest rectangle around the ink in an area; null when none.
inline QRect inkBounds(const QImage& image, const QRect& area)
{
    QRect bounds;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (isInk(image.pixel(x, y)))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// The runs of rows (Qt::Vertical) or columns (Qt::Horizontal) of an area
// that hold ink, as first and last: "ｙ =" has two runs of columns, a
// fraction three runs of rows.
inline QList<QPair<int, int>> inkRuns(const QImage& image, const QRect& area, Qt::Orientation across)
{
    QList<QPair<int, int>> runs;
    const bool rows = across == Qt::Vertical;
    const int first = rows ? area.top() : area.left(), last = rows ? area.bottom() : area.right();
    for (int i = first; i <= last; ++i) {
        const QRect line = rows ? QRect(area.left(), i, area.width(), 1) : QRect(i, area.top(), 1, area.height());
        if (!hasInk(image, line))
            continue;
        if (!runs.isEmpty() && runs.last().second == i - 1)
            runs.last().second = i;
        else
            runs.append({i, i});
    }
    return runs;
}

// The pixels along the inside of a rectangle's edges that hold ink: text
// cut off at an edge leaves its ink there. Edge pixels inside a rectangle
// of `above` (the controls stacked over this one) are not counted.
inline int inkOnEdges(const QImage& image, const QRect& r, const QList<QRect>& above = {})
{
    int count = 0;
    auto check = [&](int x, int y) {
        for (const QRect& cover : above)
            if (cover.contains(x, y))
                return;
        count += isInk(image.pixel(x, y));
    };
    for (int x = r.left(); x <= r.right(); ++x) {
        check(x, r.top());
        check(x, r.bottom());
    }
    for (int y = r.top() + 1; y < r.bottom(); ++y) {
        check(r.left(), y);
        check(r.right(), y);
    }
    return count;
}

}  // namespace testing
