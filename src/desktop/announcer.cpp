#include "announcer.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace desktop {

namespace {

// A text that draws nothing and takes no clicks: not seen, but in the
// accessibility tree as the window's notification.
class LiveRegion : public QWidget {
public:
    explicit LiveRegion(QWidget* parent) : QWidget(parent)
    {
        setObjectName("announcement");
        setGeometry(0, 0, 1, 1);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();  // until there is something to say: shown empty, it would be read as such
    }
};

// Screen readers read a notification when it appears, wherever the focus
// is; a name change alone they read only on the focused control, and Qt's
// bridge sends no alert.
QAccessibleInterface* notificationRole(const QString&, QObject* object)
{
    if (auto* region = dynamic_cast<LiveRegion*>(object))
        return new QAccessibleWidget(region, QAccessible::Notification);
    return nullptr;
}

}  // namespace

Announcer::Announcer(QWidget* window)
{
    QAccessible::installFactory(notificationRole);  // once: Qt keeps a factory only once
    region_ = new LiveRegion(window);
}

void Announcer::say(const QString& sentence)
{
    if (sentence.isEmpty())
        return;
    // Shown anew for every sentence, also the one said last (the same line
    // drawn again), so that it is read every time.
    region_->hide();
    region_->setAccessibleName(sentence);
    region_->show();
}

QString Announcer::lastSaid() const
{
    return region_->accessibleName();
}

}  // namespace desktop
