// A window as a pupil meets it: its keys, clicked by caption, and its six
// equation cells, "text" when shown, "(text)" when hidden.
#pragma once

#include "desktop/mainwindow.h"
#include "keysequence.h"

#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTest>

namespace testing {

inline QPushButton* keyOf(const desktop::MainWindow& form, equation::Key key)
{
    return form.findChild<QPushButton*>(controlName(key));
}

// Clicks the keys of a sequence such as "ｙ= ３ χ グラフ".
inline void click(desktop::MainWindow& form, const QString& sequence)
{
    for (auto key : keys(sequence))
        QTest::mouseClick(keyOf(form, key), Qt::LeftButton);
}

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
