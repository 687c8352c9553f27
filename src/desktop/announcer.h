// Announcements for screen readers: the sentence the lesson gives after
// "グラフ" and "消す", said once per click.
#pragma once

#include <QString>

class QWidget;

namespace desktop {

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
