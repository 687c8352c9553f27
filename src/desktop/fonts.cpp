#include "fonts.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <cmath>

namespace fonts {

namespace {

// The nearest Japanese fonts Debian ships, best first.
const QHash<QString, QStringList>& substitutes()
{
    static const QHash<QString, QStringList> table{
        {uiGothic, {"IPAPGothic", "Noto Sans CJK JP", "IPAGothic"}},
        {gothic, {"IPAGothic", "Noto Sans Mono CJK JP", "Noto Sans CJK JP"}},
    };
    return table;
}

struct Resolved {
    QString family;
    bool complete;  // the family has every glyph the window shows
};

// Looked up once per family: asking fontconfig again for every control
// and every script is most of what a window like this spends at start-up.
Resolved resolve(const QString& family)
{
    static QHash<QString, Resolved> cache;
    if (auto it = cache.constFind(family); it != cache.constEnd())
        return *it;
    // By the font's own name, whatever the locale: QFontDatabase::families()
    // lists each font under its name in the user's language ("IPA Pゴシック"
    // under ja_JP), while hasFamily() also knows its other names.
    Resolved resolved{family, false};
    QStringList candidates{family};
    candidates += substitutes().value(family);
    for (const QString& candidate : candidates) {
        if (QFontDatabase::hasFamily(candidate)) {
            resolved = {candidate, true};
            break;
        }
    }
    cache.insert(family, resolved);
    return resolved;
}

}  // namespace

QFont font(const QString& family, qreal pointSize)
{
    const Resolved resolved = resolve(family);
    QFont result(resolved.family);
    result.setPixelSize(static_cast<int>(std::lround(pointSize * 96.0 / 72.0)));
    result.setWeight(QFont::Normal);
    // A Japanese font has the kana, kanji, full-width forms and "χ": merging
    // in fallback fonts would only cost a fontconfig search per script, and
    // bring Latin glyphs of another design. With none installed, merging
    // stays on so any font with the glyphs serves.
    if (resolved.complete)
        result.setStyleStrategy(QFont::NoFontMerging);
    return result;
}

namespace {

// How far to move ink that spans `from` to `to` so that it keeps a pixel
// clear of both ends of 0..extent: nothing when it already does; else
// whole pixels, rounded away from the edge it would cross, or centred when
// it has too little room for that.
int moveInside(qreal from, qreal to, int extent)
{
    const qreal clear = 1;
    if (from >= clear && to <= extent - clear)
        return 0;
    const qreal room = extent - (to - from);
    if (room < 2 * clear + 1)
        return static_cast<int>(std::lround(room / 2 - from));
    if (to > extent - clear)
        return static_cast<int>(std::floor(extent - clear - to));
    return static_cast<int>(std::ceil(clear - from));
}

// The ink of a text drawn with its baseline's left end at (0, 0): the
// outlines' bounds, blank glyphs (spaces) left out.
QRectF inkOf(const QFont& font, const QString& text)
{
    QPainterPath path;
    path.addText(0, 0, font, text);
    return path.boundingRect();
}

}  // namespace

FittedLabel::FittedLabel(const QString& text, const QStringList& mayShow, QWidget* parent)
    : QLabel(text, parent), mayShow_(mayShow)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

int FittedLabel::lift()
{
    if (lifted_)
        return lift_;
    const QFontMetricsF metrics(font());
    qreal inkTop = 0, inkBottom = 0;  // from the baseline, down is positive
    for (const QString& text : mayShow_) {
        const QRectF ink = inkOf(font(), text);
        inkTop = std::min(inkTop, ink.top());
        inkBottom = std::max(inkBottom, ink.bottom());
    }
    lift_ = moveInside(metrics.ascent() + inkTop, metrics.ascent() + inkBottom, height());
    lifted_ = true;
    return lift_;
}

int FittedLabel::nudge() const
{
    // Across, only the text on show counts: a wide text in a narrow cell
    // is centred on its own.
    const QFontMetricsF metrics(font());
    const QRectF ink = inkOf(font(), text());
    const qreal pen = alignment() & Qt::AlignHCenter ? (width() - metrics.horizontalAdvance(text())) / 2 : 0;
    return moveInside(pen + ink.left(), pen + ink.right(), width());
}

void FittedLabel::paintEvent(QPaintEvent*)
{
    // What QLabel paints for plain text (the background is the widget's),
    // moved into place. The label's own edges clip; a rectangle moved with
    // the text must not clip it again.
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect().translated(nudge(), lift()), int(alignment()) | Qt::TextDontClip,
                          palette(), isEnabled(), text(), foregroundRole());
}

void FittedLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        lifted_ = false;
    QLabel::changeEvent(event);
}

void FittedLabel::resizeEvent(QResizeEvent* event)
{
    lifted_ = false;
    QLabel::resizeEvent(event);
}

}  // namespace fonts
