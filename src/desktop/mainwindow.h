// The program's one window `Form1`: the plot area, the orange equation panel
// and the fifteen-key keypad. It builds itself from the core's control table,
// hands every click to the lesson, and shows what the lesson says changed.
#pragma once

#include "core/lesson.h"

#include <QWidget>

#include <array>

class QLabel;

namespace desktop {

class PlotArea;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    // Builds the controls; the lesson has drawn the grid and started the keypad.
    explicit MainWindow(QWidget* parent = nullptr);

    PlotArea& plotArea() const { return *picture_; }
    const lesson::Lesson& lesson() const { return lesson_; }

    // One click on a key, handled to its end.
    void press(equation::Key key);

protected:
    bool event(QEvent* event) override;

private:
    void buildControls();
    void showCells();

    lesson::Lesson lesson_;  // drawn at the primary screen's ratio until shown
    PlotArea* picture_ = nullptr;
    QLabel* panel_ = nullptr;
    QLabel* status_ = nullptr;
    std::array<QLabel*, equation::cellCount> cells_{};
};

}  // namespace desktop
