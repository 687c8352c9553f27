#include "plotarea.h"

#include "fonts.h"
#include "units.h"

#include <QLabel>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace plot {

namespace {

constexpr double pixelsPerUnit = unitTwips / units::twipsPerPixel;

struct AxisLabel {
    const char* name;
    const char* text;
    int left, top, width, height;  // twips from the plot area's corner
};

// The ends of the axes and the origin.
constexpr AxisLabel axisLabels[] = {
    {"Label9", "ｙ", 3187, 35, 255, 280},
    {"Label8", "χ", 6720, 3600, 255, 255},
    {"Label10", "Ｏ", 3222, 3537, 245, 285},
};

int deviceWidth(int width, qreal ratio)
{
    return std::max(1, static_cast<int>(std::lround(width * ratio)));
}

// Snaps a coordinate to the pixel it lands on, and for odd widths onto that
// pixel's centre, so a one-pixel line fills exactly one column or row.
double devicePosition(float units, int devicePenWidth, qreal ratio)
{
    const double pixel = std::round(units * pixelsPerUnit * ratio);
    return devicePenWidth % 2 ? pixel + 0.5 : pixel;
}

}  // namespace

PlotArea::PlotArea(QWidget* parent) : QWidget(parent)
{
    setObjectName("Picture1");
    const int side = units::pixels(sideTwips);
    setFixedSize(side, side);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::TabFocus);

    for (const auto& axis : axisLabels) {
        auto* label = new QLabel(QString::fromUtf8(axis.text), this);
        label->setObjectName(axis.name);
        label->setGeometry(units::pixelRect(axis.left, axis.top, axis.width, axis.height));
        label->setFont(fonts::font(fonts::gothic, 12));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(palette);
        label->setAttribute(Qt::WA_TranslucentBackground);
    }

    renderAt(devicePixelRatioF());
}

void PlotArea::drawLine(float u1, float v1, float u2, float v2)
{
    const Stroke stroke{u1, v1, u2, v2, penWidth_, penColor_};
    addStrokes({&stroke, 1});
}

void PlotArea::addStrokes(std::span<const Stroke> strokes)
{
    renderStrokes(strokes);
    // A stroke drawn again covers every pixel of its earlier copy, so only
    // the latest copy needs keeping: the history stays as small as the set of
    // distinct lines, however long the lesson.
    for (const Stroke& stroke : strokes) {
        std::erase(strokes_, stroke);
        strokes_.push_back(stroke);
    }
}

void PlotArea::erase()
{
    picture_.fill(background);
    strokes_.clear();
    update();
}

void PlotArea::drawGrid()
{
    // The axes, then the lines at ±5, then every unit, in the pen's colour.
    std::vector<Stroke> grid{
        {10, 0, 10, 20, 5, penColor_}, {0, 10, 20, 10, 5, penColor_},
        {0, 5, 20, 5, 2, penColor_},   {0, 15, 20, 15, 2, penColor_},
        {5, 0, 5, 20, 2, penColor_},   {15, 0, 15, 20, 2, penColor_},
    };
    for (int i = -10; i <= 10; ++i) {
        const auto at = static_cast<float>(i + 10);
        grid.push_back({at, 0, at, 20, 1, penColor_});
        grid.push_back({0, at, 20, at, 1, penColor_});
    }
    addStrokes(grid);
    setPenWidth(1);
}

void PlotArea::reset()
{
    setPenWidth(5);
    erase();
    drawGrid();
}

void PlotArea::renderAt(qreal ratio)
{
    const int side = static_cast<int>(std::ceil(width() * ratio));
    picture_ = QImage(side, side, QImage::Format_RGB32);
    picture_.setDevicePixelRatio(ratio);
    picture_.fill(background);
    renderStrokes(strokes_);
    update();
}

void PlotArea::renderStrokes(std::span<const Stroke> strokes)
{
    const qreal ratio = picture_.devicePixelRatio();
    QPainter painter(&picture_);
    // Device pixels, not logical ones: the snapping above decides which.
    painter.scale(1 / ratio, 1 / ratio);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const Stroke& stroke : strokes) {
        const int width = deviceWidth(stroke.width, ratio);
        painter.setPen(QPen(QColor(stroke.color), width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.drawLine(QPointF(devicePosition(stroke.u1, width, ratio), devicePosition(stroke.v1, width, ratio)),
                         QPointF(devicePosition(stroke.u2, width, ratio), devicePosition(stroke.v2, width, ratio)));
    }
    update();
}

void PlotArea::followDevicePixelRatio()
{
    if (!qFuzzyCompare(picture_.devicePixelRatio(), devicePixelRatioF()))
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
    painter.drawImage(0, 0, picture_);
}

}  // namespace plot
