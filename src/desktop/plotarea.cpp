#include "plotarea.h"

#include "core/controls.h"
#include "core/units.h"
#include "fonts.h"

#include <QLabel>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace desktop {

namespace {

// The core's pixels without a copy; valid until the picture changes.
QImage wrap(const plot::Raster& raster)
{
    QImage image(raster.data(), raster.side(), raster.side(), raster.side() * 4, QImage::Format_RGBA8888);
    image.setDevicePixelRatio(raster.ratio());
    return image;
}

QRect toQRect(const units::Rect& r)
{
    return {r.left, r.top, r.width, r.height};
}

}  // namespace

PlotArea::PlotArea(lesson::Lesson& lesson, QWidget* parent) : QWidget(parent), lesson_(lesson)
{
    setObjectName("Picture1");
    const int side = units::pixels(plot::sideTwips);
    setFixedSize(side, side);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::TabFocus);

    for (const auto& axis : layout::axisLabels()) {
        const QString text = QString::fromUtf8(axis.text);
        auto* label = new fonts::FittedLabel(text, {text}, this);
        label->setObjectName(axis.name);
        label->setGeometry(toQRect(units::pixelRect(axis.left, axis.top, axis.width, axis.height)));
        label->setFont(fonts::font(fonts::gothic, layout::axisPoints));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(palette);
        label->setAttribute(Qt::WA_TranslucentBackground);
    }
}

QImage PlotArea::picture() const
{
    const plot::Raster& raster = lesson_.picture().raster();
    if (shown_.isNull() || shownGeneration_ != raster.generation()) {
        shown_ = wrap(raster).convertToFormat(QImage::Format_RGB32);
        shownGeneration_ = raster.generation();
    }
    return shown_;
}

void PlotArea::renderAt(qreal ratio)
{
    lesson_.setRatio(ratio);
    update();
}

void PlotArea::showChanges(const plot::PixelRect& dirty)
{
    if (dirty.empty())
        return;
    // Device pixels to logical ones, widened to whole logical pixels.
    const double ratio = lesson_.picture().raster().ratio();
    const int left = static_cast<int>(std::floor(dirty.x / ratio));
    const int top = static_cast<int>(std::floor(dirty.y / ratio));
    const int right = static_cast<int>(std::ceil((dirty.x + dirty.width) / ratio));
    const int bottom = static_cast<int>(std::ceil((dirty.y + dirty.height) / ratio));
    update(QRect(left, top, right - left, bottom - top));
}

void PlotArea::followDevicePixelRatio()
{
    if (!qFuzzyCompare(lesson_.picture().raster().ratio(), devicePixelRatioF()))
        renderAt(devicePixelRatioF());
}

bool PlotArea::event(QEvent* event)
{
    // Moved to a screen of another scale, e.g. from the desk to a projector.
    if (event->type() == QEvent::ScreenChangeInternal || event->type() == QEvent::Show)
        followDevicePixelRatio();
    return QWidget::event(event);
}

void PlotArea::paintEvent(QPaintEvent* event)
{
    // Some platforms change the scale without a screen change; the check is
    // one comparison and re-renders only when the ratio really changed.
    followDevicePixelRatio();
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.drawImage(0, 0, wrap(lesson_.picture().raster()));
}

}  // namespace desktop
