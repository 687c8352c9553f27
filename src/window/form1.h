// The program's one window: the plot area, the orange equation panel and
// the fifteen-key keypad. It builds itself from the control table and only
// mirrors the keypad's model into its labels.
#pragma once

#include "equation/keypad.h"

#include <QWidget>

#include <array>

class QLabel;

namespace plot {
class PlotArea;
}

namespace window {

inline constexpr const char* title = "「Velmora」　（Quindel）";
inline constexpr QRgb windowColor = qRgb(128, 255, 128);
inline constexpr QRgb panelColor = qRgb(255, 128, 0);

class Form1 : public QWidget {
    Q_OBJECT
public:
    // Builds the controls, draws the grid, then starts the keypad.
    explicit Form1(QWidget* parent = nullptr);

    plot::PlotArea& plotArea() const { return *picture_; }

    // One click on a key, handled to its end.
    void press(equation::Key key);

private:
    void buildControls();
    void mirrorModel();

    equation::Keypad keypad_;
    plot::PlotArea* picture_ = nullptr;
    QLabel* panel_ = nullptr;
    QLabel* status_ = nullptr;
    std::array<QLabel*, equation::cellCount> cells_{};
};

}  // namespace window
