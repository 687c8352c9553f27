#include "fonts.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace fonts {

namespace {

struct Resolved {
    QString family;
    bool complete;  // the family has every glyph the window shows
};

// Looked up once per font: asking fontconfig again for every control and
// every script is most of what a window like this spends at start-up.
Resolved resolve(layout::Font font)
{
    static QHash<int, Resolved> cache;
    if (auto it = cache.constFind(static_cast<int>(font)); it != cache.constEnd())
        return *it;
    // By the font's own name, whatever the locale: QFontDatabase::families()
    // lists each font under its name in the user's language ("IPA Pゴシック"
    // under ja_JP), while hasFamily() also knows its other names.
    const auto families = layout::families(font);
    Resolved resolved{QString::fromUtf8(families.front()), false};
    for (const char* family : families) {
        if (QFontDatabase::hasFamily(QString::fromUtf8(family))) {
            resolved = {QString::fromUtf8(family), true};
            break;
        }
    }
    cache.insert(static_cast<int>(font), resolved);
    return resolved;
}

}  // namespace

QFont font(layout::Font font, qreal pointSize)
{
    if (font == layout::Font::Default)
        return {};
    const Resolved resolved = resolve(font);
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

// The ink of a text drawn with its baseline's left end at (0, 0): the
// outlines' bounds, blank glyphs (spaces) left out.
textfit::Ink inkOf(const QFont& font, const QString& text)
{
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF ink = path.boundingRect();
    return {ink.left(), ink.top(), ink.right(), ink.bottom()};
}

}  // namespace

FittedLabel::FittedLabel(const QString& text, textfit::Fitting fitting, QWidget* parent)
    : QLabel(text, parent), fitting_(std::move(fitting))
{
}

textfit::Pen FittedLabel::pen()
{
    if (!shared_) {
        shared_ = textfit::Ink{};
        for (const std::string& text : fitting_.texts)
            *shared_ = textfit::unite(*shared_, inkOf(font(), QString::fromStdString(text)));
    }
    const QFontMetricsF metrics(font());
    return textfit::place(
        fitting_.alignment, width(), height(),
        {metrics.ascent(), metrics.descent(), metrics.horizontalAdvance(text()), inkOf(font(), text()), *shared_});
}

void FittedLabel::paintEvent(QPaintEvent*)
{
    // The background is the widget's; the label's own edges clip.
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    const textfit::Pen at = pen();
    painter.drawText(QPointF(at.x, at.baseline), text());
}

void FittedLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        shared_.reset();
    QLabel::changeEvent(event);
}

}  // namespace fonts
