// The plot area `Picture1` on screen: shows the lesson's picture, the core's
// pixels as they are, at the screen's device pixel ratio, with the three
// axis labels above it.
#pragma once

#include "core/lesson.h"

#include <QImage>
#include <QWidget>

namespace desktop {

class PlotArea : public QWidget {
    Q_OBJECT
public:
    PlotArea(lesson::Lesson& lesson, QWidget* parent = nullptr);

    // The picture as shown, at the ratio it was rendered for.
    QImage picture() const;

    // Renders the picture again at another ratio, every line kept.
    void renderAt(qreal devicePixelRatio);

    // Repaints the device pixels a click changed.
    void showChanges(const plot::PixelRect& dirty);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void followDevicePixelRatio();

    lesson::Lesson& lesson_;
    mutable QImage shown_;  // picture(): a copy, kept while the raster is unchanged
    mutable std::uint64_t shownGeneration_ = 0;
};

}  // namespace desktop
