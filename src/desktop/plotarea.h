// The plot area `Picture1` on screen: shows the lesson's picture, the core's
// pixels as they are, at the screen's device pixel ratio, with the three
// axis labels above it.
#pragma once

#include "core/lesson.h"

#include <QImage>
#include <QList>
#include <QWidget>

class QLabel;

namespace desktop {

class PlotArea : public QWidget {
    Q_OBJECT
public:
    PlotArea(lesson::Lesson& lesson, QWidget* parent = nullptr);

    // The picture as shown, at the ratio it was rendered for.
    QImage picture() const;

    // Renders the picture again at another ratio, every line kept.
    void renderAt(qreal devicePixelRatio);

    // Repaints the device pixels a click changed, and the lines' equations.
    void showChanges(const plot::PixelRect& dirty);

    // The plot area at `scale` times its size (the full-screen view): its
    // labels laid out again and its picture rendered again, crisp.
    void setScale(double scale);
    double scale() const { return scale_; }

    // Each line's equation written beside it, in its colour.
    void setLabelsShown(bool shown);
    bool labelsShown() const { return labelsShown_; }

    // One line on the plot area that says something went wrong, until the
    // next key; empty hides it.
    void showMessage(const QString& message);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void followDevicePixelRatio();
    void layOutLabels();
    void showLineLabels();

    lesson::Lesson& lesson_;
    double scale_ = 1;
    bool labelsShown_ = false;
    QList<QLabel*> lineLabels_;
    QLabel* message_ = nullptr;
    mutable QImage shown_;  // picture(): a copy, kept while the raster is unchanged
    mutable std::uint64_t shownGeneration_ = 0;
};

}  // namespace desktop
