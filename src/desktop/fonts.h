// The program asks for its Japanese fonts by name. Where they are not
// installed (any stock Linux machine), a substitution list maps them to the
// nearest Japanese fonts Debian ships, so captions keep Japanese glyphs.
#pragma once

#include <QFont>
#include <QLabel>
#include <QString>
#include <QStringList>

#include "core/textfit.h"

#include <optional>

namespace fonts {

inline const QString uiGothic = QStringLiteral("MS UI Gothic");  // proportional
inline const QString gothic = QStringLiteral("ＭＳ ゴシック");   // fixed pitch

// The named family, normal weight, at a size in points at 96 dots per inch:
// the family itself when it is installed, else its nearest installed
// substitute. The size is set in pixels (points × 96 / 72), as the layout
// is, so text keeps its place in the layout whatever the font DPI.
QFont font(const QString& family, qreal pointSize);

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
