#include "plotarea.h"

#include "core/graph.h"
#include "core/layout.h"
#include "core/units.h"
#include "fonts.h"

#include <QLabel>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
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

void paintText(QLabel* label, QColor colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setAttribute(Qt::WA_TranslucentBackground);
}

}  // namespace

PlotArea::PlotArea(lesson::Lesson& lesson, QWidget* parent) : QWidget(parent), lesson_(lesson)
{
    setObjectName("Picture1");
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::TabFocus);

    for (const auto& axis : layout::axisLabels()) {
        auto* label = new fonts::FittedLabel(QString::fromUtf8(axis.text), textfit::fittingOf(axis), this);
        label->setObjectName(axis.name);
        paintText(label, Qt::black);
    }
    message_ = new QLabel(this);
    message_->setObjectName("message");
    paintText(message_, Qt::black);
    message_->setAutoFillBackground(true);
    message_->setAttribute(Qt::WA_TranslucentBackground, false);
    message_->hide();
    layOutLabels();
}

void PlotArea::layOutLabels()
{
    const auto scaled = [&](int left, int top, int width, int height) {
        return toQRect(units::scaledRect(units::pixelRect(left, top, width, height), scale_));
    };
    const int side = static_cast<int>(std::lround(units::pixels(plot::sideTwips) * scale_));
    setFixedSize(side, side);
    for (const auto& axis : layout::axisLabels()) {
        auto* label = findChild<QLabel*>(axis.name, Qt::FindDirectChildrenOnly);
        label->setGeometry(scaled(axis.left, axis.top, axis.width, axis.height));
        label->setFont(fonts::font(layout::axisFont, layout::axisPoints * scale_));
    }
    message_->setFont(fonts::font(layout::Font::UiGothic, layout::axisPoints * scale_));
    if (!message_->text().isEmpty())
        showMessage(message_->text());  // its size and place at this scale
    showLineLabels();
}

void PlotArea::showLineLabels()
{
    qDeleteAll(lineLabels_);
    lineLabels_.clear();
    if (!labelsShown_)
        return;
    const double unit = plot::pixelsPerUnit * scale_;
    for (const lesson::LineLabel& line : lesson_.labels()) {
        auto* label = new QLabel(QString::fromStdString(line.text), this);
        label->setObjectName("lineLabel");
        paintText(label, QColor::fromRgb(line.colour));
        label->setFont(fonts::font(layout::axisFont, layout::axisPoints * scale_));
        label->adjustSize();
        const graph::Point at = graph::labelTopLeft(line.anchor, unit, label->width(), label->height(), width());
        label->move(static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y)));
        label->show();
        lineLabels_ << label;
    }
    message_->raise();
}

void PlotArea::setScale(double scale)
{
    scale_ = scale;
    layOutLabels();
    followDevicePixelRatio();
    update();
}

void PlotArea::setLabelsShown(bool shown)
{
    labelsShown_ = shown;
    showLineLabels();
}

void PlotArea::showMessage(const QString& message)
{
    message_->setText(message);
    message_->adjustSize();
    message_->move(4, height() - message_->height() - 4);
    message_->setVisible(!message.isEmpty());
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
    if (labelsShown_)
        showLineLabels();
    if (dirty.empty())
        return;
    // Device pixels to logical ones, widened to whole logical pixels.
    const double ratio = lesson_.picture().raster().ratio() / scale_;
    const int left = static_cast<int>(std::floor(dirty.x / ratio));
    const int top = static_cast<int>(std::floor(dirty.y / ratio));
    const int right = static_cast<int>(std::ceil((dirty.x + dirty.width) / ratio));
    const int bottom = static_cast<int>(std::ceil((dirty.y + dirty.height) / ratio));
    update(QRect(left, top, right - left, bottom - top));
}

void PlotArea::followDevicePixelRatio()
{
    const double ratio = devicePixelRatioF() * scale_;
    if (!qFuzzyCompare(lesson_.picture().raster().ratio(), ratio))
        renderAt(ratio);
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
    QImage image = wrap(lesson_.picture().raster());
    image.setDevicePixelRatio(image.devicePixelRatio() / scale_);
    painter.drawImage(0, 0, image);
}

}  // namespace desktop
