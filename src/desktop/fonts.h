// The program asks for its Japanese fonts by name. Where they are not
// installed (any stock Linux machine), a substitution list maps them to the
// nearest Japanese fonts Debian ships, so captions keep Japanese glyphs.
#pragma once

#include <QFont>
#include <QLabel>
#include <QString>
#include <QStringList>

namespace fonts {

inline const QString uiGothic = QStringLiteral("MS UI Gothic");  // proportional
inline const QString gothic = QStringLiteral("ＭＳ ゴシック");   // fixed pitch

// The named family, normal weight, at a size in points at 96 dots per inch:
// the family itself when it is installed, else its nearest installed
// substitute. The size is set in pixels (points × 96 / 72), as the layout
// is, so text keeps its place in the layout whatever the font DPI.
QFont font(const QString& family, qreal pointSize);

// A top-aligned label that places its text so that the ink lies wholly
// inside it. Down the label, the text sits at the font's ascent, as QLabel
// puts it, unless a font's tall line metrics or deep descenders would take
// the ink of any of the texts it may show past an edge; then they all move
// by the same amount, just enough to keep a pixel clear of the edges, so
// texts shown in turn (or in cells side by side) keep one baseline. Across,
// the text on show moves in from an edge it would cross.
class FittedLabel : public QLabel {
public:
    FittedLabel(const QString& text, const QStringList& mayShow, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int lift();         // down, for every text it may show
    int nudge() const;  // across, for the text on show

    QStringList mayShow_;
    int lift_ = 0;
    bool lifted_ = false;
};

}  // namespace fonts
