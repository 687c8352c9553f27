// The six equation cells of a window as a pupil sees them: "text" when
// shown, "(text)" when hidden.
#pragma once

#include "desktop/mainwindow.h"

#include <QLabel>
#include <QStringList>

namespace testing {

inline QStringList cells(const desktop::MainWindow& form)
{
    QStringList result;
    for (int i = 1; i <= 6; ++i) {
        auto* label = form.findChild<QLabel*>(QString("Label%1").arg(i));
        result << (label->isVisibleTo(&form) ? label->text() : "(" + label->text() + ")");
    }
    return result;
}

}  // namespace testing
