// The program's one window `Form1`: the plot area, the orange equation panel
// and the fifteen-key keypad. It builds itself from the core's control table,
// hands every click to the lesson, and shows what the lesson says changed.
#pragma once

#include "announcer.h"
#include "core/classroom.h"
#include "core/lesson.h"

#include <QDateTime>
#include <QHash>
#include <QWidget>

#include <array>

class QLabel;
class QMenu;
class QPushButton;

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

    // The full-screen view: the whole window scaled to fill the screen and
    // centred on the window colour, laid out again at that scale (F11, and
    // Esc to leave). The lines drawn so far are kept.
    void setFullScreenView(bool on);
    bool fullScreenView() const { return fullScreenView_; }

    // The plot area as the class sees it at its own size, grid, lines and
    // labels, at the screen's device pixel ratio: what is copied and saved.
    QImage graphImage();
    void copyGraph();
    void saveGraph();  // asks where, proposing proposedSavePath()
    // The Pictures folder (or the home folder), the graph named for the moment.
    static QString proposedSavePath(const QDateTime& when);
    bool saveGraphTo(const QString& path);

    // Each line's equation written beside it; remembered on this computer.
    void setLineLabels(bool on);

    // Each line's lattice points as dots; remembered on this computer.
    void setPoints(bool on);

    // A menu item's action, or its shortcut's.
    void run(classroom::Action action);

    // The menu of the right click and the long press.
    QMenu* contextMenu() const { return menu_; }

    // What screen readers were last told.
    QString announced() const { return announcer_.lastSaid(); }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    void buildMenu();
    bool isOn(classroom::Action action) const;
    void showChanges(const lesson::Changes& changes);
    void showCells();
    void layOut();
    void letGoHeldKeys();

    lesson::Lesson lesson_;  // drawn at the primary screen's ratio until shown
    PlotArea* picture_ = nullptr;
    QLabel* panel_ = nullptr;
    QLabel* status_ = nullptr;
    std::array<QLabel*, equation::cellCount> cells_{};
    std::array<QPushButton*, 16> keys_{};    // Command1..Command15 by key
    QHash<quint64, QPushButton*> heldKeys_;  // shown pressed while a keyboard key is down
    Announcer announcer_;
    QMenu* menu_ = nullptr;
    bool fullScreenView_ = false;
    double scale_ = 1;
    QPoint origin_;
};

}  // namespace desktop
