// The program asks for its Japanese fonts by name, from the core's list
// for each (layout::families): the Windows font the window was drawn for,
// then the nearest Japanese fonts of each platform, so captions keep
// Japanese glyphs on any stock Linux machine too.
#pragma once

#include "core/layout.h"
#include "core/textfit.h"

#include <QFont>
#include <QLabel>
#include <QString>

#include <optional>

namespace fonts {

// The font at a size in points at 96 dots per inch, normal weight: the
// first family of its list that is installed. The size is set in pixels
// (points × 96 / 72), as the layout is, so text keeps its place in the
// layout whatever the font DPI. Font::Default is the platform's.
QFont font(layout::Font font, qreal pointSize);

// A label that places its text where the core's rule (textfit) puts it for
// the font it is drawn in: its ink wholly inside the label, and one
// baseline for every text it may show.
class FittedLabel : public QLabel {
public:
    FittedLabel(const QString& text, textfit::Fitting fitting, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    textfit::Pen pen();

    textfit::Fitting fitting_;
    std::optional<textfit::Ink> shared_;  // of the texts it may show, in its font
};

}  // namespace fonts
