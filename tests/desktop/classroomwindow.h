// What the headless classroom tests (test_classroom_*) share: the window on
// a projector's 1920 × 1080 screen with its settings in a private folder,
// what a key can change, the full-screen view's scale and place, pictures
// compared pixel for pixel, and the context menu opened as a teacher opens
// it.
#pragma once

#include "core/layout.h"
#include "desktop/mainwindow.h"
#include "desktop/plotarea.h"
#include "keysequence.h"
#include "plotfixture.h"
#include "windowcells.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace testing {

// What a key can change: the cells, the status line, the picture, and
// what a screen reader was told.
struct Seen {
    QStringList cells;
    QString status;
    QImage picture;
    QString announced;
    bool operator==(const Seen&) const = default;
};

inline Seen seen(const desktop::MainWindow& form)
{
    return {testing::cells(form), form.findChild<QLabel*>("Label11")->text(), form.plotArea().picture(),
            form.announced()};
}

inline char* toString(const Seen& s)
{
    return QTest::toString(
        QString("cells %1, status \"%2\", announced \"%3\"").arg(s.cells.join('|'), s.status, s.announced));
}

inline bool showAndActivate(desktop::MainWindow& form)
{
    form.show();
    form.activateWindow();
    return QTest::qWaitForWindowActive(&form);
}

// A lesson fed the same clicks, at a ratio: the picture the window must show.
inline QImage lessonPicture(const QString& sequence, double ratio)
{
    lesson::Lesson lesson(ratio);
    for (auto key : keys(sequence))
        lesson.press(key);
    return imageOf(lesson.picture().raster());
}

// The screen, in logical pixels, and its device pixel ratio; the scale of
// the full-screen view on it, the window's left edge there and the plot
// area's side.
inline QSize screenSize()
{
    return QGuiApplication::primaryScreen()->geometry().size();
}

inline qreal screenRatio()
{
    return QGuiApplication::primaryScreen()->devicePixelRatio();
}

inline double fullScale()
{
    return std::min(screenSize().width() / 735.0, screenSize().height() / 485.0);
}

inline int fullLeft()
{
    return static_cast<int>(std::lround((screenSize().width() - 735 * fullScale()) / 2));
}

inline int fullSide()
{
    return static_cast<int>(std::lround(468 * fullScale()));
}

// A rectangle of logical pixels in device pixels.
inline QRect onDevice(const QRect& r)
{
    const qreal ratio = screenRatio();
    return {QPoint(qRound(r.x() * ratio), qRound(r.y() * ratio)),
            QSize(qRound(r.width() * ratio), qRound(r.height() * ratio))};
}

inline QImage grabOf(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Pixels only: the ratio an image was made for aside.
inline bool samePixels(QImage a, QImage b)
{
    a = a.convertToFormat(QImage::Format_RGB32);
    b = b.convertToFormat(QImage::Format_RGB32);
    a.setDevicePixelRatio(1);
    b.setDevicePixelRatio(1);
    return a == b;
}

inline QList<QRect> axisLabelRects(const desktop::PlotArea& area)
{
    QList<QRect> rects;
    for (const auto& axis : layout::axisLabels())
        rects << onDevice(area.findChild<QLabel*>(axis.name)->geometry());
    return rects;
}

// The first pixel of `shown` that differs from `picture` outside some
// rectangles (device pixels), as text; empty when none does.
inline QString firstDifference(const QImage& shown, const QImage& picture, const QList<QRect>& skip)
{
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            bool skipped = false;
            for (const QRect& r : skip)
                skipped = skipped || r.contains(x, y);
            if (!skipped && (shown.pixel(x, y) & 0xffffff) != (picture.pixel(x, y) & 0xffffff))
                return QString("(%1, %2): #%3 shown, #%4 drawn")
                    .arg(x)
                    .arg(y)
                    .arg(shown.pixel(x, y) & 0xffffff, 6, 16, QChar('0'))
                    .arg(picture.pixel(x, y) & 0xffffff, 6, 16, QChar('0'));
        }
    return {};
}

inline QAction* menuAction(const desktop::MainWindow& form, const char* name)
{
    for (QAction* action : form.contextMenu()->actions())
        if (action->objectName() == name)
            return action;
    return nullptr;
}

// A right click on the window where a teacher would make it, then a click
// on the menu's item. A greyed-out item leaves the menu open, as a teacher
// finds it; Esc closes it then.
inline void chooseFromMenu(desktop::MainWindow& form, const char* name, QPoint at = {240, 240})
{
    QTest::mouseClick(form.windowHandle(), Qt::RightButton, {}, at);
    QMenu* menu = form.contextMenu();
    QVERIFY(QTest::qWaitFor([&] { return menu->isVisible(); }));
    QAction* action = menuAction(form, name);
    QVERIFY2(action, name);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    if (!action->isEnabled())
        QTest::keyClick(menu, Qt::Key_Escape);
    QTRY_VERIFY(!menu->isVisible());
}

inline QSettings storedSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "velmora", "velmora");
}

// For each test program's initTestCase(): the settings file lies in the
// private folder classroomMain() gave it, on the projector's screen.
inline void checkClassroomSetUp()
{
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    QVERIFY(!config.isEmpty());
    QVERIFY2(storedSettings().fileName().startsWith(config + "/"), qPrintable(storedSettings().fileName()));
    QCOMPARE(screenSize() * screenRatio(), QSize(1920, 1080));
}

// For each test's init(): the window starts with no stored choice.
inline void forgetSettings()
{
    QFile::remove(storedSettings().fileName());
}

// The tests' settings go to a folder of their own, with a Pictures folder
// of its own, and the screen is a projector's 1920 × 1080.
template <class Test> int classroomMain(int argc, char* argv[])
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QDir(config.path()).mkpath("Pictures");
    QFile userDirs(config.filePath("user-dirs.dirs"));
    if (!userDirs.open(QIODevice::WriteOnly) ||
        userDirs.write("XDG_PICTURES_DIR=\"" + config.filePath("Pictures").toUtf8() + "\"\n") < 0)
        return 1;
    userDirs.close();
    QFile screens(config.filePath("screens.json"));
    if (!screens.open(QIODevice::WriteOnly) ||
        screens.write(R"({"screens": [{"name": "projector", "x": 0, "y": 0, "width": 1920, "height": 1080,
                          "logicalDpi": 96, "logicalBaseDpi": 96}]})") < 0)
        return 1;
    screens.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screens.fileName()).toLocal8Bit());
    QApplication app(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace testing

// A classroom test program's main(), for its test class.
#define CLASSROOM_TEST_MAIN(Test)                                                                                      \
    int main(int argc, char* argv[])                                                                                   \
    {                                                                                                                  \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return testing::classroomMain<Test>(argc, argv);                                                               \
    }
