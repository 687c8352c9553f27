// What the window offers around the keypad, for the classroom: keyboard keys
// that press the keypad's keys, where a saved graph goes, and announcements
// for screen readers.
#pragma once

#include "core/equation.h"

#include <QDateTime>
#include <QString>

#include <optional>

class QKeyEvent;
class QWidget;

namespace desktop {

// The keypad key a keyboard key presses, from the control table; nothing
// for keys with a modifier other than Shift or the number pad's.
std::optional<equation::Key> keypadKeyOf(const QKeyEvent& event);

// Where "グラフを保存" proposes to save: the Pictures folder, named with the
// date and time, e.g. "グラフ 2026-12-13 09.41.07.png".
QString defaultSavePath(const QDateTime& when);

// Tells screen readers a sentence once, through a notification that lives
// in the window: it takes the sentence as its name and is shown anew.
class Announcer {
public:
    explicit Announcer(QWidget* window);
    void say(const QString& sentence);
    QString lastSaid() const;

private:
    QWidget* region_;
};

}  // namespace desktop
