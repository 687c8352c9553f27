// The plot area: a square on which the grid and the graphs are drawn.
//
// Everything drawn goes into a stored picture and painting only copies it,
// so lines accumulate until the picture is erased, and a repaint costs the
// same after one line or after ten thousand. The picture is kept at the
// screen's device pixel ratio so lines stay crisp on scaled displays; when
// the ratio changes, the strokes drawn since the last erase are rendered
// again at the new ratio.
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <span>
#include <vector>

namespace plot {

// Drawing coordinates: (0, 0) at the top-left corner, u across, v down, one
// unit 350.247 twips. The grid spans 0..20; u = 20 lands on the last pixel.
inline constexpr float unitTwips = 350.247f;
inline constexpr int sideTwips = 7020;
inline constexpr QRgb background = qRgb(255, 255, 128);

class PlotArea : public QWidget {
    Q_OBJECT
public:
    explicit PlotArea(QWidget* parent = nullptr);

    // The pen: whole pixels and a colour. Lines take the pen as it is when
    // they are drawn.
    void setPenWidth(int pixels) { penWidth_ = pixels; }
    void setPenColor(QRgb color) { penColor_ = color; }
    int penWidth() const { return penWidth_; }
    QRgb penColor() const { return penColor_; }

    // A solid line in drawing coordinates, clipped at the square's edges.
    void drawLine(float u1, float v1, float u2, float v2);

    // Fills the picture with the background colour.
    void erase();

    // Axes, the ±5 lines and the unit lattice; leaves the pen width at 1.
    void drawGrid();

    // What "消す" does to the plot area: pen width 5, erase, grid.
    void reset();

    // The stored picture, at the device pixel ratio it was rendered for.
    const QImage& picture() const { return picture_; }

    // Renders the strokes since the last erase again at another ratio.
    void renderAt(qreal devicePixelRatio);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Stroke {
        float u1, v1, u2, v2;
        int width;
        QRgb color;
        bool operator==(const Stroke&) const = default;
    };

    void addStrokes(std::span<const Stroke> strokes);
    void renderStrokes(std::span<const Stroke> strokes);
    void followDevicePixelRatio();

    QImage picture_;
    std::vector<Stroke> strokes_;  // since the last erase, each distinct stroke once
    int penWidth_ = 1;
    QRgb penColor_ = qRgb(0, 0, 0);
};

}  // namespace plot
